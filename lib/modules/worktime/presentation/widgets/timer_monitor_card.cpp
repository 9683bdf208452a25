/*
 * Paints the work-time progress rings and wraps them in a card with a title and an optional child.
 * setValues turns the actual and target durations into two fractions, a balance sign and three
 * texts, and repaints only when one of them changed. setLanguage rewrites the accessible texts and
 * reruns setValues so the cached texts follow the language. paintEvent copies the faint tracks
 * from a cached pixmap, then draws the two arcs, the target marker and four centred lines of text;
 * the card only forwards durations and language to its rings.
 */
#include "modules/worktime/presentation/widgets/timer_monitor_card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "modules/worktime/domain/worktime_date_labels.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace {

// Sizes are in pixels and fit the 214 by 214 size hint: the outer ring's painted edge spans 210,
// leaving 2 pixels on each side.
constexpr double kOuterDiameter = 210;
constexpr double kOuterStroke = 12;
constexpr double kInnerDiameter = 176;
constexpr double kInnerStroke = 8;
const QColor kDarkGreen(0x2E, 0x7D, 0x32);

// duration_cast truncates toward zero, so fractions of a second never move the rings or the
// balance sign's magnitude.
double ringWholeSeconds(Duration d) {
  return static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(d).count());
}

// Box of a ring's centre line, centred in the area; the pen straddles that line, so the side is
// the diameter less one stroke and the painted outer edge reaches the full diameter. For 210 and
// 12 the box is 198 square with 6 pixels of stroke on each side.
QRectF ringBox(const QRectF& area, double diameter, double stroke) {
  const double side = diameter - stroke;
  return QRectF(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
}

}  // namespace

// language_ already defaults to German, yet this call still writes the accessible texts, because
// setLanguage only returns early once the accessible name is set.
WorktimeProgressRings::WorktimeProgressRings(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("worktimeProgressRings"));
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setLanguage(AppLanguage::de);
}

QString WorktimeProgressRings::text(const char* de, const char* en, const char* fr, const char* it) const {
  return localizedText(language_, de, en, fr, it);
}

QString WorktimeProgressRings::actualLabel() const {
  return text("Ist-Stunden", "Worked hours", "Heures travaillées", "Ore lavorate");
}

void WorktimeProgressRings::setLanguage(AppLanguage language) {
  // Skips only when the language is unchanged and the texts were already written.
  if (language == language_ && !accessibleName().isEmpty()) return;
  language_ = language;
  setAccessibleName(text("Fortschritt Ist-Stunden", "Progress of worked hours", "Progression des heures travaillées",
                         "Avanzamento ore lavorate"));
  setAccessibleDescription(
      text("Arbeitszeitsaldo", "Working time balance", "Solde du temps de travail", "Saldo ore lavorative"));
  // The texts are written anew in the language; the rings themselves stay.
  actualText_.clear();
  // With the cached text cleared, setValues' equality check fails, so every text is stored anew in
  // the new language even if the durations are the same.
  setValues(actual_, target_);
  update();
}

// Both fractions are clamped to 0..1 and are 0 when the target is under one second. Example: 6 h
// of 8 h gives 0.75 outside and a balance of −2 h, so 0.25 inside with sign −1; 10 h of 8 h gives
// 1.0 outside and 0.25 inside with sign +1.
void WorktimeProgressRings::setValues(Duration actual, Duration target) {
  actual_ = actual;
  target_ = target;
  const double targetSeconds = ringWholeSeconds(target);
  const double actualSeconds = ringWholeSeconds(actual);
  const Duration balance = actual - target;
  const double newProgress = targetSeconds < 1 ? 0.0 : std::clamp(actualSeconds / targetSeconds, 0.0, 1.0);
  const double newBalanceProgress =
      targetSeconds < 1 ? 0.0 : std::clamp(std::abs(ringWholeSeconds(balance)) / targetSeconds, 0.0, 1.0);
  const int sign = balance < Duration::zero() ? -1 : (balance > Duration::zero() ? 1 : 0);
  const QString actualText = WorktimeDurationText::hours(actual, language_);
  const QString balanceText = WorktimeDurationText::balance(balance, language_);
  const QString label = sign < 0    ? text("Minus-Stunden", "Minus hours", "Heures en moins", "Ore in meno")
                        : sign == 0 ? text("Plus-/Minus-Stunden", "Plus/minus hours",
                                           "Heures en plus/en moins", "Ore in più/in meno")
                                    : text("Plus-Stunden", "Plus hours", "Heures en plus", "Ore in più");
  // Identical derived values return without update(), so repeated calls with unchanged durations
  // cost no paint.
  if (newProgress == progress_ && newBalanceProgress == balanceProgress_ && sign == balanceSign_ &&
      actualText == actualText_ && balanceText == balanceText_ && label == balanceLabel_)
    return;
  progress_ = newProgress;
  balanceProgress_ = newBalanceProgress;
  balanceSign_ = sign;
  actualText_ = actualText;
  balanceText_ = balanceText;
  balanceLabel_ = label;
  update();
}

// Read from the current theme on each call, so a theme switch shows up on the next paint.
QColor WorktimeProgressRings::balanceColor() const {
  const ColorScheme& colors = currentTheme().colorScheme;
  if (balanceSign_ < 0) return colors.error;
  if (balanceSign_ == 0) return colors.onSurfaceVariant;
  return currentTheme().isDark() ? kDarkGreen.lighter(150) : kDarkGreen;
}

bool WorktimeProgressRings::event(QEvent* event) {
  // Tooltips are handled here and the event is consumed either way: the text shows only within one
  // outer stroke width (12 pixels) of the marker at the top of the outer ring, and any tooltip
  // elsewhere is hidden.
  if (event->type() == QEvent::ToolTip) {
    // The marker at the end of the target.
    auto* help = static_cast<QHelpEvent*>(event);
    const QRectF outer = ringBox(rect(), kOuterDiameter, kOuterStroke);
    const QPointF marker(outer.center().x(), outer.top());
    if (QLineF(help->pos(), marker).length() <= kOuterStroke) {
      QToolTip::showText(help->globalPos(),
                         text("Sollzeit erreicht", "Target time reached", "Temps prévu atteint",
                              "Tempo previsto raggiunto"),
                         this);
    } else {
      QToolTip::hideText();
    }
    return true;
  }
  return QWidget::event(event);
}

void WorktimeProgressRings::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const AppTheme& theme = currentTheme();
  const QColor ring = theme.colorScheme.primary;
  const QColor balance = balanceColor();

  // The faint full tracks change only with the size and the colours: they are stroked once into a
  // pixmap and copied on every later paint (a thick antialiased circle is costly to stroke).
  const double ratio = devicePixelRatioF();
  // The pixmap is sized in device pixels and tagged with the ratio so it stays sharp on dense
  // screens; a change of ratio rebuilds it as well, as does a theme change through the two stored
  // colours.
  if (tracks_.isNull() || tracks_.deviceIndependentSize() != QSizeF(size()) ||
      tracks_.devicePixelRatio() != ratio || tracksRing_ != ring || tracksBalance_ != balance) {
    tracks_ = QPixmap((QSizeF(size()) * ratio).toSize());
    tracks_.setDevicePixelRatio(ratio);
    tracks_.fill(Qt::transparent);
    QPainter trackPainter(&tracks_);
    trackPainter.setRenderHint(QPainter::Antialiasing);
    const auto drawTrack = [&](double diameter, double stroke, QColor color, double opacity) {
      color.setAlphaF(static_cast<float>(opacity));
      trackPainter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::FlatCap));
      trackPainter.drawEllipse(ringBox(rect(), diameter, stroke));
    };
    // Outer track in the ring colour at 15 % opacity, inner track in the balance colour at 8 %;
    // the lambda takes the colour by value, so setAlphaF leaves ring and balance untouched.
    drawTrack(kOuterDiameter, kOuterStroke, ring, 0.15);
    drawTrack(kInnerDiameter, kInnerStroke, balance, 0.08);
    tracksRing_ = ring;
    tracksBalance_ = balance;
  }
  painter.drawPixmap(QPointF(0, 0), tracks_);

  const auto drawRing = [&](double diameter, double stroke, double value, QColor color) {
    const QRectF box = ringBox(rect(), diameter, stroke);
    if (value <= 0) return;
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles in sixteenths of a degree, starting at 3 o'clock; 90*16 starts the arc at
    // 12 o'clock and the negative span runs it clockwise. Example: 0.75 gives a span of −4320,
    // three quarters of a turn.
    painter.drawArc(box, 90 * 16, -static_cast<int>(std::lround(value * 360 * 16)));
  };
  drawRing(kOuterDiameter, kOuterStroke, progress_, ring);
  drawRing(kInnerDiameter, kInnerStroke, balanceProgress_, balance);

  // The marker at the top: the target is reached where the outer ring closes.
  const QRectF outer = ringBox(rect(), kOuterDiameter, kOuterStroke);
  painter.setPen(Qt::NoPen);
  painter.setBrush(progress_ >= 1.0 ? ring : theme.colorScheme.outline);
  painter.drawEllipse(QPointF(outer.center().x(), outer.top()), 3.5, 3.5);

  // The centre: the word for the actual hours, the hours, the balance and its label.
  const QRectF inner = ringBox(rect(), kInnerDiameter - 2 * kInnerStroke, 0);
  QFont small = font();
  small.setPixelSize(11);
  QFont big = font();
  big.setPixelSize(18);
  big.setBold(true);
  QFont mid = font();
  mid.setPixelSize(13);
  mid.setBold(true);
  const double lineSmall = QFontMetricsF(small).height();
  const double lineBig = QFontMetricsF(big).height();
  const double lineMid = QFontMetricsF(mid).height();
  // Starts the block so the four lines (two small, one big, one medium) sit centred vertically;
  // each line call then moves y down by its height.
  double y = inner.center().y() - (lineSmall * 2 + lineBig + lineMid) / 2;
  const auto line = [&](const QString& text, const QFont& f, double height, const QColor& color) {
    painter.setFont(f);
    painter.setPen(color);
    painter.drawText(QRectF(inner.left(), y, inner.width(), height), Qt::AlignCenter,
                     QFontMetricsF(f).elidedText(text, Qt::ElideRight, inner.width()));
    y += height;
  };
  line(actualLabel(), small, lineSmall, theme.colorScheme.onSurfaceVariant);
  line(actualText_, big, lineBig, theme.colorScheme.onSurface);
  line(balanceText_, mid, lineMid, balance);
  line(balanceLabel_, small, lineSmall, balance);

  // The dashed focus frame is drawn one pixel in so its right and bottom edges stay inside the
  // widget.
  if (hasFocus()) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(theme.colorScheme.primary, 1, Qt::DashLine));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

// The rings sit left and vertically centred; the column of title and child takes all extra width,
// and its stretch keeps them at the top. A null child leaves only the title.
TimerMonitorCard::TimerMonitorCard(const QString& title, QWidget* child, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("timerMonitorCard"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 12, 16, 12);
  row->setSpacing(24);
  rings_ = new WorktimeProgressRings(this);
  row->addWidget(rings_, 0, Qt::AlignVCenter);
  auto* column = new QVBoxLayout;
  column->setSpacing(12);
  title_ = new QLabel(title, this);
  title_->setObjectName(QStringLiteral("timerMonitorTitle"));
  title_->setTextFormat(Qt::PlainText);
  QFont titleFont = title_->font();
  titleFont.setPixelSize(18);
  titleFont.setBold(true);
  title_->setFont(titleFont);
  column->addWidget(title_);
  if (child) column->addWidget(child);
  column->addStretch(1);
  row->addLayout(column, 1);
}

void TimerMonitorCard::setDurations(Duration actual, Duration target) {
  rings_->setValues(actual, target);
}

void TimerMonitorCard::setLanguage(AppLanguage language) {
  rings_->setLanguage(language);
}

void TimerMonitorCard::setTitle(const QString& title) {
  title_->setText(title);
}

QString TimerMonitorCard::title() const {
  return title_->text();
}

}  // namespace velmora
