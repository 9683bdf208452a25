#pragma once

#include <QPixmap>
#include <QWidget>

#include "core/utils/localized_text.h"
#include "core/utils/zone_time.h"

class QLabel;
class QVBoxLayout;

namespace velmora {

// Two concentric progress rings painted in one pass: the outer one for the actual against the
// target hours, the inner one for the balance, and a marker where the target is reached; the
// centre holds the actual hours and the balance, written in the language set (German at first).
class WorktimeProgressRings : public QWidget {
  Q_OBJECT
 public:
  explicit WorktimeProgressRings(QWidget* parent = nullptr);
  void setValues(Duration actual, Duration target);
  void setLanguage(AppLanguage language);

  double progress() const { return progress_; }
  double balanceProgress() const { return balanceProgress_; }
  QString actualText() const { return actualText_; }
  QString balanceText() const { return balanceText_; }
  QString balanceLabel() const { return balanceLabel_; }
  // The word above the actual hours ("Ist-Stunden").
  QString actualLabel() const;
  QColor balanceColor() const;

  QSize sizeHint() const override { return {214, 214}; }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QString text(const char* de, const char* en, const char* fr, const char* it) const;

  AppLanguage language_ = AppLanguage::de;
  Duration actual_ = Duration::zero();
  Duration target_ = Duration::zero();
  double progress_ = 0;
  double balanceProgress_ = 0;
  int balanceSign_ = 0;
  QString actualText_;
  QString balanceText_;
  QString balanceLabel_;
  QPixmap tracks_;
  QColor tracksRing_;
  QColor tracksBalance_;
};

// The card around the rings: the title and a child beside the rings.
class TimerMonitorCard : public QWidget {
  Q_OBJECT
 public:
  TimerMonitorCard(const QString& title, QWidget* child, QWidget* parent = nullptr);
  void setDurations(Duration actual, Duration target);
  void setTitle(const QString& title);
  // The language of the rings' texts.
  void setLanguage(AppLanguage language);
  WorktimeProgressRings* rings() const { return rings_; }
  QString title() const;

 private:
  QLabel* title_ = nullptr;
  WorktimeProgressRings* rings_ = nullptr;
};

}  // namespace velmora
