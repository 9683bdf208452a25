#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <qcorotask.h>

#include "core/utils/time_of_day.h"
#include "shared/controls/super_time_picker/super_time_helper.h"

class QVariantAnimation;
class QToolButton;

namespace velmora {

// A painted wheel of two-digit entries; all movement goes through whole steps.
class TimeWheel : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kEntryHeight = 50;

  explicit TimeWheel(QWidget* parent = nullptr);

  void setEntries(const QList<SuperTimeHelper>& entries, int index);
  void setSelectedValue(int value);
  // Animates to `index` (120 ms, ease-out).
  void animateTo(int index);
  int index() const { return index_; }

  QSize sizeHint() const override { return {80, 200}; }

 signals:
  void stepRequested(int delta);
  void dragStarted();
  void dragged(double deltaY);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QList<SuperTimeHelper> entries_;
  int index_ = 0;
  double position_ = 0;  // fractional index shown in the middle
  int selectedValue_ = -1;
  double lastDragY_ = 0;
  QVariantAnimation* animation_ = nullptr;
};

// The time picker page: title, hour and minute wheels, arrow buttons on wide screens and a
// check button that reports the selected time. The keyboard works it too: Up and Down turn the
// wheel with the focus, Left and Right move between the wheels, a typed time ("0930", "9:30")
// turns both wheels to it, and Enter reports the selected time (what was typed, once complete).
class SuperTimePicker : public QWidget {
  Q_OBJECT
 public:
  SuperTimePicker(int interval, TimeOfDay initial, std::function<void(TimeOfDay)> onConfirm, const QString& title,
                  QWidget* parent = nullptr);

  const SuperTimePickerState& state() const { return state_; }
  TimeWheel* hourWheel() const { return hourWheel_; }
  TimeWheel* minuteWheel() const { return minuteWheel_; }
  QToolButton* confirmButton() const { return confirm_; }

  void scrollHourBy(int delta);
  void scrollMinuteBy(int delta);
  // What was typed and not yet taken by Enter.
  QString typedText() const { return typed_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // The confirm button's distance from the right and bottom edges.
  static constexpr int kConfirmMargin = 16;

  void syncWheels();
  // Turns both wheels to `time`, which becomes the selected time.
  void showTime(TimeOfDay time);
  void confirm();

  SuperTimePickerState state_;
  QString typed_;
  std::function<void(TimeOfDay)> onConfirm_;
  TimeWheel* hourWheel_ = nullptr;
  TimeWheel* minuteWheel_ = nullptr;
  QToolButton* confirm_ = nullptr;
};

// Opens the picker in a modal dialog; `callback` runs only when the user confirms.
QCoro::Task<void> showCustomTimePicker(QWidget* context, const QString& title, int interval, TimeOfDay initial,
                                       std::function<void(TimeOfDay)> callback);

}  // namespace velmora
