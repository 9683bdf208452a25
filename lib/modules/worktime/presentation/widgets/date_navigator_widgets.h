#pragma once

#include <functional>

#include <QWidget>

#include "core/utils/zone_time.h"

class QLabel;
class QToolButton;

namespace velmora {

// A navigation row: back, a label that opens a chooser, forward. The three navigators of the
// tabs differ only in their label.
class DateNavigatorRow : public QWidget {
  Q_OBJECT
 public:
  struct Callbacks {
    std::function<void()> previous;
    std::function<void()> next;
    std::function<void()> labelTapped;
  };
  DateNavigatorRow(Callbacks callbacks, QWidget* parent = nullptr);

  void setDate(const ZoneTime& date);
  // The language of the text table ("de", "en", "fr", "it") and the ICU locale of the dates; the
  // default locale until set.
  void setLanguage(const QString& language, const QString& localeName);
  ZoneTime date() const { return date_; }
  QString labelText() const;
  QToolButton* backButton() const { return back_; }
  QToolButton* forwardButton() const { return forward_; }
  QWidget* labelButton() const { return labelButton_; }

 protected:
  virtual QString labelFor(const ZoneTime& date) const = 0;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The text table's language of the widget tree ("de", "en", "fr", "it").
  QString language() const;
  QString localeName() const;
  void relabel();

 private:
  Callbacks callbacks_;
  ZoneTime date_;
  QString language_;
  QString localeName_;
  QToolButton* back_ = nullptr;
  QToolButton* forward_ = nullptr;
  QWidget* labelButton_ = nullptr;
  QLabel* label_ = nullptr;
};

// "Heute, 3.12.2025" on today, else "Mittwoch, 3. Dezember 2025".
class DayDateNavigatorWidget : public DateNavigatorRow {
  Q_OBJECT
 public:
  using DateNavigatorRow::DateNavigatorRow;

 protected:
  QString labelFor(const ZoneTime& date) const override;
};

// "Woche 01.12 - 07.12.2025".
class WeekDateNavigatorWidget : public DateNavigatorRow {
  Q_OBJECT
 public:
  using DateNavigatorRow::DateNavigatorRow;

 protected:
  QString labelFor(const ZoneTime& date) const override;
};

// "2025".
class YearDateNavigatorWidget : public DateNavigatorRow {
  Q_OBJECT
 public:
  using DateNavigatorRow::DateNavigatorRow;

 protected:
  QString labelFor(const ZoneTime& date) const override;
};

}  // namespace velmora
