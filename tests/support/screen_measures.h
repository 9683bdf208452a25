#pragma once
// Measures of what a screen shows, taken from a rendered image or from the widgets' geometry:
// contrast of ink against its background, and whether a widget lies wholly inside an area.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <cmath>
#include <map>

namespace velmora::test {

// WCAG contrast ratio of two colours (1 to 21).
inline double contrastRatio(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& c) {
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a) + 0.05;
  const double lb = luminance(b) + 0.05;
  return la > lb ? la / lb : lb / la;
}

// The colour covering most of `area`: the background of what is drawn there.
inline QColor dominantColour(const QImage& image, const QRect& area) {
  std::map<QRgb, int> counts;
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) ++counts[image.pixel(x, y) | 0xFF000000u];
  QRgb best = 0;
  int most = -1;
  for (const auto& [rgb, count] : counts)
    if (count > most) best = rgb, most = count;
  return QColor::fromRgb(best);
}

// The pixel of `area` that stands out most from `background`: the ink of the text or icon there.
inline QColor inkIn(const QImage& image, const QRect& area, const QColor& background) {
  QColor ink = background;
  double best = 1.0;
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QColor c = QColor::fromRgb(image.pixel(x, y) | 0xFF000000u);
      if (const double ratio = contrastRatio(c, background); ratio > best) {
        best = ratio;
        ink = c;
      }
    }
  return ink;
}

// Where `widget` (or its part `part`, in its own coordinates) lies in the image of `top`, which
// may be drawn at a device pixel ratio.
inline QRect areaInImage(const QWidget* widget, const QWidget* top, qreal ratio, QRect part = {}) {
  if (part.isNull()) part = widget->rect();
  const QRect r(widget->mapTo(top, part.topLeft()), part.size());
  return QRect(qRound(r.x() * ratio), qRound(r.y() * ratio), qRound(r.width() * ratio), qRound(r.height() * ratio));
}

// The contrast of the ink in `part` of `widget` against the colour covering most of it, measured
// on the image of `top` as it is drawn now.
inline double shownContrast(const QImage& imageOfTop, const QWidget* widget, const QWidget* top, QRect part = {}) {
  const QRect area = areaInImage(widget, top, imageOfTop.devicePixelRatio(), part);
  const QColor background = dominantColour(imageOfTop, area);
  return contrastRatio(inkIn(imageOfTop, area, background), background);
}

// `widget`'s rectangle in the coordinates of `ancestor`.
inline QRect rectIn(const QWidget* widget, const QWidget* ancestor) {
  return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

}  // namespace velmora::test
