#pragma once
// Colours as widgets paint them: the contrast ratio of two colours (relative luminance as the web's
// accessibility guidelines define it), the fill of a rendering, and what changed between two
// renderings of the same place.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>
#include <algorithm>
#include <cmath>

namespace velmora::test {

inline double relativeLuminance(const QColor& colour) {
  const auto linear = [](double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// From 1 (the same) to 21 (black on white).
inline double contrastRatio(const QColor& a, const QColor& b) {
  const double la = relativeLuminance(a);
  const double lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most pixels of the rectangle have (the whole image when it is empty).
inline QColor mostCommonColour(const QImage& image, QRect rect = {}) {
  rect = rect.isEmpty() ? image.rect() : rect & image.rect();
  QHash<QRgb, int> counts;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) ++counts[image.pixel(x, y) | 0xFF000000u];
  QRgb best = 0;
  int most = -1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > most) {
      most = it.value();
      best = it.key();
    }
  return QColor::fromRgb(best);
}

// Where two renderings of the same place differ: how many pixels changed so that the two colours
// there are at least `ratio` apart, and the pixel that changed most (its colour in each).
struct PaintedChange {
  int pixels = 0;
  double strongest = 1;
  QColor with;
  QColor without;
};

inline PaintedChange paintedChange(const QImage& withImage, const QImage& withoutImage, double ratio) {
  PaintedChange change;
  const QImage with = withImage.convertToFormat(QImage::Format_RGB32);
  const QImage without = withoutImage.convertToFormat(QImage::Format_RGB32);
  if (with.size() != without.size()) return change;
  for (int y = 0; y < with.height(); ++y)
    for (int x = 0; x < with.width(); ++x) {
      const QColor a = QColor::fromRgb(with.pixel(x, y));
      const QColor b = QColor::fromRgb(without.pixel(x, y));
      if (a == b) continue;
      const double here = contrastRatio(a, b);
      if (here >= ratio) ++change.pixels;
      if (here > change.strongest) {
        change.strongest = here;
        change.with = a;
        change.without = b;
      }
    }
  return change;
}

}  // namespace velmora::test
