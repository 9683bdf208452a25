/*
 * Wraps JumpAndRunGame in a widget. Left clicks in the play area and the space key call jump. A
 * repeating timer from the clock calls onTick, which feeds game_.frame the milliseconds since
 * startTicker. paintEvent draws the score line, ground, figure, obstacle and a start invitation
 * from the game's public fields. painted_ holds the values drawn last, so a jump or a tick
 * repaints only when one of them changed. A collision stops the timer and always repaints once.
 */
#include "core/widgets/jump_and_run_mini_game.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "platform/time/clock.h"

namespace velmora {

JumpAndRunMiniGame::JumpAndRunMiniGame(platform::Clock* clock, std::function<double()> random,
                                       QWidget* parent)
    : QWidget(parent), clock_(clock ? clock : &platform::Clock::system()), game_(std::move(random)) {
  setObjectName(QStringLiteral("jumpAndRunMiniGame"));
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  // The height is the header line, a 12 px gap and the play area, the same offset that playArea
  // uses.
  setFixedSize(kPlayWidth, headerHeight() + 12 + kPlayHeight);
  ticker_ = clock_->createTimer();
  ticker_->setSingleShot(false);
  ticker_->setCallback([this] { onTick(); });
  // The starting values count as drawn, so the first jump or tick repaints only if something
  // changed.
  painted_ = snapshot();
}

JumpAndRunMiniGame::~JumpAndRunMiniGame() {
  // Stopped first, because the timer's callback holds this widget.
  if (ticker_) ticker_->stop();
}

bool JumpAndRunMiniGame::tickerActive() const {
  return ticker_ && ticker_->isActive();
}

int JumpAndRunMiniGame::headerHeight() const {
  return QFontMetrics(font()).height();
}

QRect JumpAndRunMiniGame::playArea() const {
  return QRect(0, headerHeight() + 12, kPlayWidth, kPlayHeight);
}

QString JumpAndRunMiniGame::scoreLine() const {
  return QStringLiteral("Score: %1   ·   Best: %2").arg(game_.score).arg(game_.bestScore);
}

void JumpAndRunMiniGame::jump() {
  // The timer starts only when this jump began a run; a jump during a run just changes the
  // figure's velocity.
  if (game_.jump()) startTicker();
  redrawIfChanged();
}

void JumpAndRunMiniGame::startTicker() {
  // The start time lets frames receive milliseconds since the run began, the time base that
  // JumpAndRunGame::frame expects.
  tickerStartMs_ = clock_->nowMs();
  ticker_->start(kFrameMs);
}

void JumpAndRunMiniGame::onTick() {
  const auto result = game_.frame(clock_->nowMs() - tickerStartMs_);
  // After a hit the timer stops and the widget repaints unconditionally, showing the final
  // positions and the start invitation.
  if (result == JumpAndRunGame::FrameResult::collided) {
    ticker_->stop();
    painted_ = snapshot();
    update();
    return;
  }
  redrawIfChanged();
}

JumpAndRunMiniGame::Painted JumpAndRunMiniGame::snapshot() const {
  return Painted{game_.playerY,       game_.obstacleX,   game_.obstacleHeight,
                 game_.obstacleWidth, game_.groundPhase, game_.obstacleActive,
                 game_.isRunning,     game_.score,       game_.bestScore};
}

void JumpAndRunMiniGame::redrawIfChanged() {
  const Painted now = snapshot();
  // Skips the repaint when none of the drawn values moved, for example in the first frame, which
  // only records the time.
  if (now == painted_) return;
  painted_ = now;
  update();
}

void JumpAndRunMiniGame::mousePressEvent(QMouseEvent* event) {
  // Only left clicks inside the play area jump; clicks on the score line go to QWidget.
  if (event->button() == Qt::LeftButton && playArea().contains(event->position().toPoint())) {
    setFocus(Qt::MouseFocusReason);
    jump();
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void JumpAndRunMiniGame::keyPressEvent(QKeyEvent* event) {
  // Auto-repeat is ignored, so holding space gives one jump and does not restart a run straight
  // after a hit.
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
    jump();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void JumpAndRunMiniGame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);

  // Score line.
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(QRect(0, 0, width(), headerHeight()), Qt::AlignHCenter | Qt::AlignVCenter, scoreLine());

  const QRectF area = playArea();
  const double w = area.width();
  const double h = area.height();
  // From here on, coordinates are relative to the play area, and the rounded clip hides tiles and
  // the obstacle beyond its corners.
  p.translate(area.topLeft());
  QPainterPath clip;
  clip.addRoundedRect(QRectF(0, 0, w, h), 12, 12);
  p.setClipPath(clip);

  // Background.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, int(std::lround(0.05 * 255))));
  p.drawRoundedRect(QRectF(0, 0, w, h), 12, 12);

  // Ground: dashes that scroll with the tiles.
  const double g = h - 0.08 * h;
  QPen white(Qt::white, 4);
  QPen dark(QColor::fromRgba(0xDD000000), 4);
  for (const double t : game_.groundTileX) {
    // Each tile spans one play-area width, drawn in 40 px steps of a 20 px white dash and a 20 px
    // dark dash, so the pattern moves with the tiles.
    for (double x = t * w; x < (t + 1) * w; x += 40) {
      p.setPen(white);
      p.drawLine(QPointF(x, g), QPointF(x + 20, g));
      p.setPen(dark);
      p.drawLine(QPointF(x + 20, g), QPointF(x + 40, g));
    }
  }

  // Figure: body, head, wheel and a turning spoke.
  const double fw = 0.02 * w;
  const double fh = 0.12 * h;
  const double r = 0.3 * fh;
  // The jump height maps onto 0.6 of the area's height: a playerY of 0.5 lifts the figure by 0.3
  // of the area's height.
  const double lift = game_.playerY * h * 0.6;
  // The wheel's centre sits its radius plus 3 px above the ground line, raised by the lift.
  const QPointF c(0.18 * w + fw / 2, g - 3 - r - lift);
  const double bodyTop = c.y() - 0.9 * r - fh;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x44, 0x8A, 0xFF));
  p.drawRect(QRectF(0.18 * w, bodyTop, fw, fh));
  p.setBrush(QColor(0x82, 0xB1, 0xFF));
  p.drawRect(QRectF(0.18 * w - 0.1 * fw, bodyTop - 0.65 * fh, 1.2 * fw, 0.85 * fh));
  QPen wheel(QColor(0x44, 0x8A, 0xFF), 5);
  p.setPen(wheel);
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, r, r);
  // The spoke's angle is groundPhase, so the wheel turns as the ground scrolls.
  p.drawLine(c, c + QPointF(0.8 * r * std::cos(game_.groundPhase), 0.8 * r * std::sin(game_.groundPhase)));

  // Obstacle.
  if (game_.obstacleActive) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x40, 0xC4, 0xFF));
    // The obstacle stands on the ground line; its top is its height above the line, both scaled to
    // the area.
    p.drawRect(QRectF(game_.obstacleX * w, g - game_.obstacleHeight * h, game_.obstacleWidth * w,
                      game_.obstacleHeight * h));
  }

  // Invitation while no run is under way.
  if (!game_.isRunning) {
    // The invitation uses an 18 px font, whatever the widget's own size is.
    QFont f = font();
    f.setPixelSize(18);
    p.setFont(f);
    p.setPen(QColor(255, 255, 255, int(std::lround(0.7 * 255))));
    const QFontMetrics metrics(f);
    p.drawText(QRectF(0, 0.35 * h, w, metrics.height()), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("Klick to Start"));
  }
}

}  // namespace velmora
