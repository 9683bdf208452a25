/*
 * Draws a horizontal gauge for a value from 0 to 100 as a rounded bar over a rounded track.
 * setValue clamps and stores the target, then runs a 400 ms eased animation of shown_, or jumps
 * straight there when hidden; paintEvent draws from shown_ only.
 */
#include "modules/worktime/presentation/widgets/worktime_linear_gauge.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <algorithm>

#include "shared/theme/app_theme.h"

namespace velmora {

namespace {
constexpr double kThickness = 14;
}

WorktimeLinearGauge::WorktimeLinearGauge(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("worktimeLinearGauge"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(40);
  animation_ = new QVariantAnimation(this);
  animation_->setDuration(400);
  animation_->setEasingCurve(QEasingCurve::OutCubic);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    shown_ = v.toDouble();
    update();
  });
  connect(&AppThemeManager::instance(), &AppThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
}

void WorktimeLinearGauge::setValue(double value) {
  value = std::clamp(value, 0.0, 100.0);
  // Equal after clamping returns early, so an animation already heading to this value keeps
  // running.
  if (value == value_) return;
  value_ = value;
  setAccessibleDescription(QString::number(value_, 'f', 0));
  animation_->stop();
  if (!isVisible()) {
    shown_ = value_;
    update();
    return;
  }
  // Starting from shown_ continues from where the bar stands: going 20 to 80, interrupted at 50 by
  // a new 30, animates 50 to 30.
  animation_->setStartValue(shown_);
  animation_->setEndValue(value_);
  animation_->start();
}

void WorktimeLinearGauge::paintEvent(QPaintEvent*) {
  const ColorScheme& scheme = currentTheme().colorScheme;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const QRectF track(0, (height() - kThickness) / 2.0, width(), kThickness);
  painter.setBrush(scheme.surfaceContainerHighest);
  painter.drawRoundedRect(track, kThickness / 2, kThickness / 2);
  // Pixels of bar: width 200 at 37.5 gives 75; zero leaves only the track.
  const double length = track.width() * shown_ / 100.0;
  if (length <= 0.0) return;
  QRectF bar = track;
  // The pill is at least one thickness wide so its rounded ends keep their shape; for a length of
  // 5, a 14 pixel pill is drawn and the clip cuts it to 5.
  bar.setWidth(std::max(length, kThickness));
  // Below one thickness the rounded bar is cut to the length it stands for.
  painter.setClipRect(QRectF(track.left(), track.top(), length, track.height()));
  painter.setBrush(scheme.primary);
  painter.drawRoundedRect(bar, kThickness / 2, kThickness / 2);
}

}  // namespace velmora
