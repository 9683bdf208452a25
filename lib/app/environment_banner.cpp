/*
 * Wraps a child widget and, on every track except stable, lays a transparent overlay over it that
 * paints a rotated coloured band with the track's name across the top-end corner. The overlay
 * covers the whole wrapper and is resized and raised again on each resize, so it stays above the
 * child and matches its size. The band's soft shadow is painted once into a square image (an alpha
 * mask of the band, box-blurred) and reused until the layout direction changes. The band's
 * distance from the corner, its thickness and the shadow blur come from EnvironmentBannerGeometry.
 */
#include "app/environment_banner.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <vector>

#include "shared/layout/environment_banner_geometry.h"

namespace velmora {

namespace {

constexpr double kDistance = EnvironmentBannerGeometry::kDistance;
constexpr double kThickness = EnvironmentBannerGeometry::kThickness;
constexpr int kShadowBlur = EnvironmentBannerGeometry::kShadowBlur;
constexpr int kShadowAlpha = 128;  // black at 50 %

// Box blur of an alpha buffer, three passes each way (close to a Gaussian of the same radius).
// Each pass keeps a running sum over the window (pixels beyond an edge repeat the edge's).
void blurAlpha(std::vector<int>& alpha, int width, int height, int radius) {
  // Each pass writes into tmp and then swaps it in, so after a pass alpha holds the result and the
  // next pass reads it.
  std::vector<int> tmp(alpha.size());
  // taps is the window width: radius 2 averages 5 samples, and the sum is divided with integer
  // truncation.
  const int taps = 2 * radius + 1;
  const auto pass = [&](bool horizontal) {
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    // A horizontal line walks adjacent pixels from the row start; a vertical line starts at the
    // column index and steps one row (width entries) at a time.
    const size_t step = horizontal ? 1 : static_cast<size_t>(width);
    for (int line = 0; line < lines; ++line) {
      const size_t first = horizontal ? static_cast<size_t>(line) * width : static_cast<size_t>(line);
      const int* in = alpha.data() + first;
      int* out = tmp.data() + first;
      // Clamping repeats the edge pixel: with length 10 and radius 2, at(-2) and at(-1) both read
      // index 0, and at(11) reads index 9.
      const auto at = [&](int i) { return in[static_cast<size_t>(std::clamp(i, 0, length - 1)) * step]; };
      int sum = 0;
      for (int k = -radius; k <= radius; ++k) sum += at(k);
      for (int i = 0; i < length; ++i) {
        out[static_cast<size_t>(i) * step] = sum / taps;
        // Slides the window one step: adds the sample entering on the right and drops the one
        // leaving on the left.
        sum += at(i + radius + 1) - at(i - radius);
      }
    }
    alpha.swap(tmp);
  };
  for (int i = 0; i < 3; ++i) {
    pass(true);
    pass(false);
  }
}

}  // namespace

// Paints the banner above the child; lets every mouse event through to it.
class EnvironmentBanner::Overlay : public QWidget {
 public:
  Overlay(Style style, QWidget* parent) : QWidget(parent), style_(std::move(style)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // The square holds the rotated band plus a blur margin on every edge; for example, distance
    // 20, thickness 10 and blur 8 give ceil(40 + 20) + 16 = 76.
    const int side = static_cast<int>(std::ceil(2 * kDistance + 2 * kThickness)) + 2 * kShadowBlur;
    // In right-to-left layouts the square sits at the top left, otherwise at the top right.
    const QPoint origin(rightToLeft ? 0 : width() - side, 0);

    // side depends only on constants, so a resize reuses the cached shadow; only a missing image
    // or a changed direction rebuilds it.
    if (shadow_.isNull() || shadowRightToLeft_ != rightToLeft) {
      shadow_ = makeShadow(side, rightToLeft);
      shadowRightToLeft_ = rightToLeft;
    }
    painter.drawImage(origin, shadow_);

    // The shadow was painted with the same transform inside its own square, so moving to origin
    // and applying it again puts the band exactly over its shadow.
    painter.translate(origin);
    applyBandTransform(painter, side, rightToLeft);
    const QRectF band = bandRect();
    painter.fillRect(band, style_.color);
    QFont font = this->font();
    font.setBold(true);
    font.setPointSizeF(10);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(band, Qt::AlignCenter, style_.text);
  }

 private:
  static QRectF bandRect() {
    // The band reaches from -half to +half along the rotated x axis, long enough to cross the
    // corner, and is centred at y = kDistance.
    const double half = kDistance + kThickness;
    return QRectF(-half, kDistance - kThickness / 2, 2 * half, kThickness);
  }

  // Moves the origin to the corner and turns the axes so the band lies along x at distance
  // kDistance from the corner.
  static void applyBandTransform(QPainter& painter, int side, bool rightToLeft) {
    // Right-to-left rotates about the top-left corner by -45°; left-to-right first moves to the
    // top-right corner and rotates by +45°, mirroring the band.
    if (rightToLeft) {
      painter.rotate(-45);
    } else {
      painter.translate(side, 0);
      painter.rotate(45);
    }
  }

  QImage makeShadow(int side, bool rightToLeft) const {
    QImage mask(side, side, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
      QPainter p(&mask);
      p.setRenderHint(QPainter::Antialiasing);
      applyBandTransform(p, side, rightToLeft);
      p.fillRect(bandRect(), QColor(0, 0, 0, kShadowAlpha));
    }
    std::vector<int> alpha(static_cast<size_t>(side) * side);
    for (int y = 0; y < side; ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
      for (int x = 0; x < side; ++x) alpha[static_cast<size_t>(y) * side + x] = qAlpha(line[x]);
    }
    blurAlpha(alpha, side, side, kShadowBlur / 2);
    QImage shadow(side, side, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < side; ++y) {
      auto* line = reinterpret_cast<QRgb*>(shadow.scanLine(y));
      // The colour channels are zero, so each pixel is valid in the premultiplied format whatever
      // its blurred alpha.
      for (int x = 0; x < side; ++x) line[x] = qRgba(0, 0, 0, alpha[static_cast<size_t>(y) * side + x]);
    }
    return shadow;
  }

  Style style_;
  QImage shadow_;
  bool shadowRightToLeft_ = false;
};

std::optional<EnvironmentBanner::Style> EnvironmentBanner::styleFor(AppEnvironment track) {
  switch (track) {
    case AppEnvironment::dev:
      return Style{QStringLiteral("DEV"), QColor(0xFF, 0x98, 0x00)};
    case AppEnvironment::local:
      return Style{QStringLiteral("LOCAL"), QColor(0x4C, 0xAF, 0x50)};
    case AppEnvironment::staging:
      return Style{QStringLiteral("STAGING"), QColor(0x9C, 0x27, 0xB0)};
    case AppEnvironment::beta:
      return Style{QStringLiteral("BETA"), QColor(0x21, 0x96, 0xF3)};
    case AppEnvironment::stable:
      // Stable gets no style, so the constructor creates no overlay and the child shows unchanged.
      break;
  }
  return std::nullopt;
}

EnvironmentBanner::EnvironmentBanner(QWidget* child, AppEnvironment track, QWidget* parent)
    : QWidget(parent), child_(child), track_(track) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // A null child leaves the wrapper empty, but an overlay is still created on non-stable tracks.
  if (child) layout->addWidget(child);
  if (auto style = styleFor(track)) {
    overlay_ = new Overlay(std::move(*style), this);
    // The overlay is sized to the wrapper at once and raised above the child added before it;
    // resizeEvent keeps both true afterwards.
    overlay_->setGeometry(rect());
    overlay_->raise();
  }
}

void EnvironmentBanner::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (overlay_) {
    overlay_->setGeometry(rect());
    overlay_->raise();
  }
}

}  // namespace velmora
