/*
 * Shows the time picker. Two TimeWheel widgets paint the hour and minute entries and report wheel
 * turns, drags and arrow clicks as signals. SuperTimePicker forwards these to a
 * SuperTimePickerState, animates the wheel to the new index, and marks the selected values with
 * syncWheels. Typed digits collect in typed_, and once TimeField::parseTime reads a time, showTime
 * rebuilds the whole state around it. Confirming calls onConfirm_ with the selected time.
 * showCustomTimePicker wraps the picker in an app dialog that pops the time as minutes since
 * midnight and converts it back for the caller.
 */
#include "shared/controls/super_time_picker/super_time_picker.h"

#include <QEasingCurve>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

#include "shared/components/app_buttons.h"
#include "shared/components/date_time_fields.h"
#include "shared/components/elided_label.h"
#include "shared/dialogs/app_dialog.h"
#include "shared/extensions/text_style_extensions.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {

TimeWheel::TimeWheel(QWidget* parent) : QWidget(parent) {
  setFixedSize(80, 200);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::SizeVerCursor);
  // The animation moves position_, the fractional index drawn in the middle, toward the target,
  // while index_ changes at once. Its cubic curve with the inner point (0.58, 1) starts fast and
  // slows at the end.
  animation_ = new QVariantAnimation(this);
  animation_->setDuration(120);
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
  animation_->setEasingCurve(curve);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    position_ = v.toDouble();
    update();
  });
}

// Sets the position with no animation; used at build time and when a typed time rebuilds the
// lists.
void TimeWheel::setEntries(const QList<SuperTimeHelper>& entries, int index) {
  entries_ = entries;
  index_ = index;
  position_ = index;
  update();
}

void TimeWheel::setSelectedValue(int value) {
  selectedValue_ = value;
  update();
}

void TimeWheel::animateTo(int index) {
  index_ = index;
  // Restarting from the current position_ means a step taken mid-animation continues from where
  // the wheel is drawn, with no jump.
  animation_->stop();
  animation_->setStartValue(position_);
  animation_->setEndValue(static_cast<double>(index));
  animation_->start();
}

void TimeWheel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setClipRect(rect());
  const bool dark = currentTheme().isDark();
  const double centerY = height() / 2.0;
  // Only entries within half the height, plus one extra on each side, are painted. A height of 200
  // gives centerY 100, two entries, so at position 200 indexes 197 to 203 are drawn.
  const int first = static_cast<int>(std::floor(position_ - (centerY / kEntryHeight) - 1));
  const int last = static_cast<int>(std::ceil(position_ + (centerY / kEntryHeight) + 1));
  for (int i = std::max(0, first); i <= std::min<int>(static_cast<int>(entries_.size()) - 1, last); ++i) {
    const double offset = (i - position_) * kEntryHeight;
    // A light cylinder look: entries shrink and fade away from the middle.
    const double angle = std::clamp(offset / (height() * 1.0), -1.0, 1.0);
    const double scale = std::cos(angle * 1.2);
    // Selection is decided by value, not by index.
    const bool selected = entries_.at(i).value == selectedValue_;
    TextStyle style;
    style.fontSize = selected ? 30 : 24;
    style.weight = selected ? 700 : 400;
    QColor color = selected ? (dark ? QColor(Qt::white) : QColor(0, 0, 0, static_cast<int>(255 * 0.54)))
                            : QColor(0x9E, 0x9E, 0x9E);
    // The alpha is scaled by the same cosine, never below 20 %.
    color.setAlphaF(color.alphaF() * static_cast<float>(std::clamp(scale, 0.2, 1.0)));
    p.save();
    p.translate(width() / 2.0, centerY + std::sin(angle * 1.2) * height() / 2.4);
    p.scale(1.0, std::max(0.3, scale));
    p.setFont(style.toFont());
    p.setPen(color);
    p.drawText(QRectF(-width() / 2.0, -kEntryHeight / 2.0, width(), kEntryHeight), Qt::AlignCenter,
               QStringLiteral("%1").arg(entries_.at(i).value, 2, 10, QLatin1Char('0')));
    p.restore();
  }
  if (hasFocus()) {
    // The wheel the arrow keys turn: a ring in the primary colour around the middle entry.
    p.setClipping(false);
    p.setPen(QPen(currentTheme().colorScheme.primary, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(2, centerY - kEntryHeight / 2.0, width() - 4, kEntryHeight), 8, 8);
  }
}

void TimeWheel::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void TimeWheel::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

void TimeWheel::wheelEvent(QWheelEvent* event) {
  // Qt reports a positive angle when the wheel turns away from the user (scrolling up); that
  // moves one entry back, the other direction one entry forward.
  const int dy = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->pixelDelta().y();
  if (dy != 0) emit stepRequested(dy > 0 ? -1 : 1);
  event->accept();
}

void TimeWheel::mousePressEvent(QMouseEvent* event) {
  // A press only records y; each move reports the change since the previous event, and the state's
  // accumulator adds them up. Without mouse tracking, Qt sends moves only while a button is held.
  lastDragY_ = event->position().y();
  emit dragStarted();
  event->accept();
}

void TimeWheel::mouseMoveEvent(QMouseEvent* event) {
  const double y = event->position().y();
  emit dragged(y - lastDragY_);
  lastDragY_ = y;
  event->accept();
}

SuperTimePicker::SuperTimePicker(int interval, TimeOfDay initial, std::function<void(TimeOfDay)> onConfirm,
                                 const QString& title, QWidget* parent)
    : QWidget(parent), state_(interval, initial), onConfirm_(std::move(onConfirm)) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* header = new ElidedLabel(title, 1, this);
  header->setObjectName(QStringLiteral("timePickerTitle"));
  header->setTextStyle(currentTheme().textTheme.titleLarge);
  outer->addWidget(header);

  auto* body = new QHBoxLayout();
  body->setContentsMargins(16, 16, 16, 16);
  body->addStretch(1);
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Arrow buttons appear only when the primary screen is at least 800 px wide; without a primary
  // screen there are none.
  const bool wide = screen && screen->availableGeometry().width() >= 800;
  // step is a member pointer to scrollHourBy or scrollMinuteBy, so the same code wires the up
  // button (-1), the down button (+1) and the wheel's stepRequested for either column.
  auto column = [&](TimeWheel*& wheel, const QString& key, auto step) {
    auto* col = new QVBoxLayout();
    col->setSpacing(0);
    wheel = new TimeWheel(this);
    wheel->setObjectName(key);
    if (wide) {
      QToolButton* up = createIconButton(0xE356, QString(), this, 24);
      connect(up, &QToolButton::clicked, this, [this, step] { (this->*step)(-1); });
      col->addWidget(up, 0, Qt::AlignHCenter);
    }
    col->addWidget(wheel, 0, Qt::AlignHCenter);
    if (wide) {
      QToolButton* down = createIconButton(0xE353, QString(), this, 24);
      connect(down, &QToolButton::clicked, this, [this, step] { (this->*step)(1); });
      col->addWidget(down, 0, Qt::AlignHCenter);
    }
    connect(wheel, &TimeWheel::stepRequested, this, [this, step](int delta) { (this->*step)(delta); });
    return col;
  };
  body->addLayout(column(hourWheel_, QStringLiteral("hours-wheel"), &SuperTimePicker::scrollHourBy));
  body->addSpacing(20);
  body->addLayout(column(minuteWheel_, QStringLiteral("minutes-wheel"), &SuperTimePicker::scrollMinuteBy));
  body->addStretch(1);
  outer->addLayout(body, 1);

  connect(hourWheel_, &TimeWheel::dragStarted, this, [this] { state_.startHourDrag(); });
  connect(minuteWheel_, &TimeWheel::dragStarted, this, [this] { state_.startMinuteDrag(); });
  connect(hourWheel_, &TimeWheel::dragged, this, [this](double dy) {
    const int before = state_.currentHourIndex();
    state_.dragHour(dy);
    // A drag may move the index several steps or none; the wheel animates only when the index
    // actually changed.
    if (before != state_.currentHourIndex()) hourWheel_->animateTo(state_.currentHourIndex());
    syncWheels();
  });
  connect(minuteWheel_, &TimeWheel::dragged, this, [this](double dy) {
    const int before = state_.currentMinuteIndex();
    state_.dragMinute(dy);
    if (before != state_.currentMinuteIndex()) minuteWheel_->animateTo(state_.currentMinuteIndex());
    syncWheels();
  });

  confirm_ = new QToolButton(this);
  confirm_->setObjectName(QStringLiteral("timePickerConfirm"));
  confirm_->setProperty("variant", QStringLiteral("fab"));
  confirm_->setIcon(AppIcons::icon(0xE156, currentTheme().colorScheme.onPrimaryContainer));
  confirm_->setIconSize(QSize(24, 24));
  confirm_->setFixedSize(56, 56);
  confirm_->setStyleSheet(QStringLiteral("QToolButton { background-color: %1; border: none; border-radius: 16px; }")
                              .arg(currentTheme().colorScheme.primaryContainer.name()));
  confirm_->setCursor(Qt::PointingHandCursor);
  // A floating button over the body's lower right corner (placed in resizeEvent): it takes no
  // height of its own, so title, wheels and button all fit the dialog's 400.
  confirm_->raise();
  connect(confirm_, &QToolButton::clicked, this, [this] { confirm(); });
  // Focusing the picker focuses the hour wheel.
  setFocusProxy(hourWheel_);

  // Both wheels start at their list's startIndex, the initial time, with no animation.
  hourWheel_->setEntries(state_.hours().validTimes, state_.currentHourIndex());
  minuteWheel_->setEntries(state_.minutes().validTimes, state_.currentMinuteIndex());
  syncWheels();
}

void SuperTimePicker::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Keeps the floating button kConfirmMargin from the right and bottom edges at every size.
  confirm_->move(width() - confirm_->width() - kConfirmMargin, height() - confirm_->height() - kConfirmMargin);
}

void SuperTimePicker::scrollHourBy(int delta) {
  if (state_.scrollHourBy(delta)) hourWheel_->animateTo(state_.currentHourIndex());
  syncWheels();
}

void SuperTimePicker::scrollMinuteBy(int delta) {
  if (state_.scrollMinuteBy(delta)) minuteWheel_->animateTo(state_.currentMinuteIndex());
  syncWheels();
}

void SuperTimePicker::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Keyboard control starts on the hour wheel unless one of the wheels already has focus.
  if (!hourWheel_->hasFocus() && !minuteWheel_->hasFocus()) hourWheel_->setFocus(Qt::OtherFocusReason);
}

void SuperTimePicker::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // TimeWheel does not handle keys, so the wheels' key presses propagate up to here; which wheel
  // has focus decides what Up and Down turn.
  const bool onMinutes = minuteWheel_->hasFocus();
  switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
      // Turning a wheel by arrow drops any half-typed time.
      typed_.clear();
      const int delta = key == Qt::Key_Up ? -1 : 1;
      if (onMinutes)
        scrollMinuteBy(delta);
      else
        scrollHourBy(delta);
      event->accept();
      return;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
      (key == Qt::Key_Left ? hourWheel_ : minuteWheel_)->setFocus(Qt::OtherFocusReason);
      event->accept();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!typed_.isEmpty()) {
        const std::optional<QTime> time = TimeField::parseTime(typed_, true);
        typed_.clear();
        // A text that names no time confirms nothing: the wheels still show the time before.
        if (!time) {
          event->accept();
          return;
        }
        // The typed time is shown first, so confirm reports it rather than the time the wheels
        // held before.
        showTime(TimeOfDay{time->hour(), time->minute()});
      }
      event->accept();
      confirm();
      return;
    case Qt::Key_Backspace:
      // On an empty buffer this does nothing.
      typed_.chop(1);
      event->accept();
      return;
    default:
      break;
  }
  const QString text = event->text();
  // Only digits, ':' and '.' are collected; any other key goes to QWidget.
  if (text.size() == 1 &&
      (text.at(0).isDigit() || text.at(0) == QLatin1Char(':') || text.at(0) == QLatin1Char('.'))) {
    typed_ += text;
    // A text that already names one time turns the wheels at once; "9" waits for more.
    if (const std::optional<QTime> time = TimeField::parseTime(typed_, false))
      showTime(TimeOfDay{time->hour(), time->minute()});
    // The buffer keeps only its last five characters: typing "093045" leaves "93045".
    if (typed_.size() > 5) typed_ = typed_.right(5);
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void SuperTimePicker::showTime(TimeOfDay time) {
  // The state is rebuilt from scratch with the same interval. The lists are centred on the new
  // time, and both drag accumulators start at 0.
  state_ = SuperTimePickerState(state_.interval(), time);
  hourWheel_->setEntries(state_.hours().validTimes, state_.currentHourIndex());
  minuteWheel_->setEntries(state_.minutes().validTimes, state_.currentMinuteIndex());
  syncWheels();
}

void SuperTimePicker::confirm() {
  // Without a callback, confirming does nothing.
  if (onConfirm_) onConfirm_(state_.selectedTime());
}

void SuperTimePicker::syncWheels() {
  // Marks the selected hour and minute; called after every change to the state.
  hourWheel_->setSelectedValue(state_.selectedTime().hour);
  minuteWheel_->setSelectedValue(state_.selectedTime().minute);
}

namespace {
// Built outside the coroutine: g++ 12 mishandles lambdas that capture coroutine locals.
DialogContentBuilder pickerContent(const QString& title, int interval, TimeOfDay initial) {
  // The dialog is captured by reference and the picker is its child. Confirming pops minutes since
  // midnight: 9:30 gives 9·60 + 30 = 570.
  return [title, interval, initial](AppDialog& dialog) -> QWidget* {
    return new SuperTimePicker(
        interval, initial, [&dialog](TimeOfDay t) { dialog.pop(QVariant::fromValue(t.hour * 60 + t.minute)); },
        title, &dialog);
  };
}
AppDialogOptions pickerOptions() {
  AppDialogOptions options;
  // The picker's content is capped at 300 by 400.
  options.maxContentSize = QSize(300, 400);
  return options;
}
}  // namespace

QCoro::Task<void> showCustomTimePicker(QWidget* context, const QString& title, int interval, TimeOfDay initial,
                                       std::function<void(TimeOfDay)> callback) {
  const QVariant picked = co_await showAppDialog(context, pickerContent(title, interval, initial), pickerOptions());
  // An invalid result means no time was popped, so the callback is skipped.
  if (!picked.isValid() || !callback) co_return;
  const int minutes = picked.toInt();
  // Splits the popped minutes back up: 570 gives hour 9, minute 30.
  callback(TimeOfDay{minutes / 60, minutes % 60});
}

}  // namespace velmora
