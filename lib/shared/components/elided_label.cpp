/*
 * Lays text out and draws it in one place, so the painted lines and the height reported to layouts
 * always agree. The label computes its lines with visibleLines: one elided line, or lines wrapped
 * by QTextLayout where the last allowed line takes all remaining text. heightForWidth and sizeHint
 * count those same lines and multiply by lineHeight, and paintEvent draws them one line height
 * apart. The theme connection recolours the text only while themeInk_ is set by setTextStyle.
 */
#include "shared/components/elided_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

#include "shared/theme/app_theme.h"

namespace velmora {

ElidedLabel::ElidedLabel(const QString& text, int maxLines, QWidget* parent)
    : QWidget(parent), text_(text), maxLines_(std::max(1, maxLines)) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  setFont(style_.toFont());
  connect(&AppThemeManager::instance(), &AppThemeManager::themeChanged, this, [this] {
    // Only a style whose colour equalled the theme's text colour follows a theme switch; any other
    // colour stays fixed.
    if (!themeInk_) return;
    style_.color = currentTheme().colorScheme.onSurface;
    update();
  });
}

void ElidedLabel::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  updateGeometry();
  update();
}

void ElidedLabel::setMaxLines(int lines) {
  maxLines_ = std::max(1, lines);
  updateGeometry();
  update();
}

void ElidedLabel::setTextStyle(const TextStyle& style) {
  style_ = style;
  // Compared at the time the style is set: a style without a colour never follows the theme, and
  // draws the palette's window text instead.
  themeInk_ = style.color && *style.color == currentTheme().colorScheme.onSurface;
  setFont(style.toFont());
  updateGeometry();
  update();
}

void ElidedLabel::setColor(const QColor& color) {
  // An invalid colour (the default) leaves paintEvent to use the style's colour or the palette.
  color_ = color;
  update();
}

double ElidedLabel::lineHeight() const {
  const QFontMetricsF fm(font());
  // With a height factor, the line is fontSize × factor, but never less than the font's own
  // height; for example 14 × 1.5 = 21 wins over a font height of 17.
  return style_.height ? std::max(style_.fontSize * *style_.height, fm.height()) : fm.lineSpacing();
}

QStringList ElidedLabel::visibleLines() const { return visibleLines(width()); }

QStringList ElidedLabel::visibleLines(int width) const {
  QStringList lines;
  // Empty text or a zero width gives no lines, and heightForWidth still reserves one line.
  if (text_.isEmpty() || width <= 0) return lines;
  const QFontMetricsF fm(font());
  QString flat = text_;
  if (maxLines_ == 1) {
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    lines << fm.elidedText(flat, Qt::ElideRight, width);
    return lines;
  }
  // QTextLayout breaks only at a line separator: a "\n" would vanish and glue the paragraphs.
  flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(flat, font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    // The line about to be made is the last one allowed, so all the text from its start goes on it
    // and is elided; with maxLines 3, lines one and two wrap normally and the third holds the
    // rest.
    if (lines.size() == maxLines_ - 1) {
      QString rest = flat.mid(line.textStart());
      rest.replace(QChar::LineSeparator, QLatin1Char(' '));
      lines << fm.elidedText(rest, Qt::ElideRight, width);
      break;
    }
    lines << flat.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return lines;
}

int ElidedLabel::heightForWidth(int width) const {
  // For example, 3 lines of 18.4 px give 55.2, rounded up to 56.
  const int n = std::max<qsizetype>(1, visibleLines(width).size());
  return static_cast<int>(std::ceil(n * lineHeight()));
}

QSize ElidedLabel::sizeHint() const {
  const QFontMetricsF fm(font());
  double widest = 0;
  if (maxLines_ == 1) {
    QString flat = text_;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    widest = fm.horizontalAdvance(flat);
  } else {
    // Paragraphs stand on lines of their own: the widest of them.
    for (const QString& paragraph : text_.split(QLatin1Char('\n')))
      widest = std::max(widest, fm.horizontalAdvance(paragraph));
  }
  const int w = static_cast<int>(std::ceil(widest));
  // The height is measured at the unwrapped width, so each paragraph counts as one line, up to
  // maxLines.
  return {w, heightForWidth(std::max(1, w))};
}

QSize ElidedLabel::minimumSizeHint() const {
  // A width of 0 lets layouts shrink the label freely, because eliding handles any width.
  return {0, static_cast<int>(std::ceil(lineHeight()))};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setFont(font());
  p.setPen(color_.isValid() ? color_ : (style_.color ? *style_.color : palette().color(QPalette::WindowText)));
  const double lh = lineHeight();
  const QFontMetricsF fm(font());
  // The first baseline centres the font's height inside the taller line height.
  double y = (lh - fm.height()) / 2 + fm.ascent();
  for (const QString& line : visibleLines()) {
    p.drawText(QPointF(0, y), line);
    y += lh;
  }
}

}  // namespace velmora
