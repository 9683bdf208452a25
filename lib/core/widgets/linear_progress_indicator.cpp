/*
 * Runs the indeterminate bar. While the widget is shown, a QTimer calls advance() every kFrameMs;
 * advance() moves the step on modulo kStepsPerSweep and asks for a repaint. paintEvent fills the
 * pale track and then the segment from segmentRect().
 */
#include "core/widgets/linear_progress_indicator.h"

#include <QPainter>

#include <algorithm>

#include "shared/theme/app_theme.h"

namespace velmora {

LinearProgressIndicator::LinearProgressIndicator(int height, QWidget* parent) : QWidget(parent) {
  setFixedHeight(height);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Mouse events go to the widgets beneath, so the bar never takes a click.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  frames_.setInterval(kFrameMs);
  connect(&frames_, &QTimer::timeout, this, &LinearProgressIndicator::advance);
}

void LinearProgressIndicator::advance() {
  step_ = (step_ + 1) % kStepsPerSweep;
  update();
}

QRect LinearProgressIndicator::segmentRect() const {
  // A third of the bar, entering at the left and leaving at the right over one sweep.
  const int segment = std::max(1, width() / 3);
  const int travel = width() + segment;
  // Example with width 300: segment 100 and travel 400. At step 0, left is -100, which clips to
  // nothing. At step 20, left is 100. At step 39, left is -100 + 390 = 290, which clips to a
  // 10-pixel sliver at the right edge.
  const int left = -segment + travel * step_ / kStepsPerSweep;
  return QRect(left, 0, segment, height()).intersected(rect());
}

void LinearProgressIndicator::showEvent(QShowEvent* event) {
  frames_.start();
  QWidget::showEvent(event);
}

void LinearProgressIndicator::hideEvent(QHideEvent* event) {
  frames_.stop();
  QWidget::hideEvent(event);
}

void LinearProgressIndicator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QColor track = currentTheme().colorScheme.primary;
  track.setAlphaF(0.24f);
  p.fillRect(rect(), track);
  p.fillRect(segmentRect(), currentTheme().colorScheme.primary);
}

}  // namespace velmora
