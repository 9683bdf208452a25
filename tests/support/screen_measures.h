#pragma once
// Measures of what a screen shows, taken from a rendered image or from the widgets' geometry:
// contrast of ink against its background, and whether a widget lies wholly inside an area.

#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QStringList>
#include <QRect>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "support/painted_colours.h"

namespace velmora::test {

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
  const QColor background = mostCommonColour(imageOfTop, area);
  return contrastRatio(inkIn(imageOfTop, area, background), background);
}

// What a part of a rendering shows against the colour covering most of it (or against `background`
// when given): the contrast that at least `inkPixels` of its pixels reach (so one stray pixel of an
// edge decides nothing), and how many pixels stand out from the background at all (none: nothing
// is drawn there).
struct ShownInk {
  QColor background;
  QColor ink;
  double contrast = 1;
  int standingOut = 0;
};

inline ShownInk shownInk(const QImage& image, const QRect& area, QColor background = {}, int inkPixels = 4) {
  ShownInk shown;
  const QRect inside = area.intersected(image.rect());
  if (inside.isEmpty()) return shown;
  shown.background = background.isValid() ? background : mostCommonColour(image, inside);
  shown.ink = shown.background;
  std::vector<std::pair<double, QRgb>> contrasts;
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QRgb pixel = image.pixel(x, y) | 0xFF000000u;
      const double ratio = contrastRatio(QColor::fromRgb(pixel), shown.background);
      if (ratio > 1.1) contrasts.emplace_back(ratio, pixel);
    }
  shown.standingOut = static_cast<int>(contrasts.size());
  if (contrasts.empty()) return shown;
  const auto kth = contrasts.begin() + std::min<std::ptrdiff_t>(inkPixels, std::ssize(contrasts)) - 1;
  std::nth_element(contrasts.begin(), kth, contrasts.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  shown.contrast = kth->first;
  shown.ink = QColor::fromRgb(kth->second);
  return shown;
}

// `widget`'s rectangle in the coordinates of `ancestor`.
inline QRect rectIn(const QWidget* widget, const QWidget* ancestor) {
  return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

// The shown labels under `top` whose text does not fit their height: a wrapping label shorter than
// its text needs at its width, or a one-line label lower than a line of its font (its descenders
// cut off). Each as "class#name \"text\": h of needed".
inline QStringList textsCutAtTheirFoot(const QWidget* top) {
  QStringList cut;
  for (const QLabel* label : top->findChildren<QLabel*>()) {
    if (!label->isVisible() || label->text().trimmed().isEmpty() || !label->pixmap().isNull()) continue;
    if (label->visibleRegion().isEmpty()) continue;
    // Heights with the label's frame and margins for a wrapping label, of its text area otherwise.
    const int have = label->wordWrap() ? label->height() : label->contentsRect().height();
    const int needed = label->wordWrap() ? label->heightForWidth(label->width())
                                         : QFontMetrics(label->font()).height();
    if (have + 1 >= needed) continue;
    cut << QStringLiteral("%1#%2 \"%3\": %4 of %5")
               .arg(QString::fromLatin1(label->metaObject()->className()), label->objectName(),
                    label->text().left(50))
               .arg(have)
               .arg(needed);
  }
  return cut;
}

}  // namespace velmora::test
