#pragma once

#include <QRect>

#include <cmath>

namespace velmora {

// Where the banner of a non-stable build lies over the window's top-end corner: a band at 45°
// whose middle is kDistance from the corner (along the diagonal), kThickness thick, with a shadow
// blurred over kShadowBlur pixels. The band and its shadow lie within the points whose distances
// to the top edge and to the end edge add up to less than reach(); what must stay visible (the
// account avatar of the title bar) keeps at least that far from the corner.
struct EnvironmentBannerGeometry {
  static constexpr double kDistance = 40.0;
  static constexpr double kThickness = 16.0;
  static constexpr int kShadowBlur = 6;

  // x + y from the top-end corner up to which the band and its shadow reach.
  static int reach() {
    return static_cast<int>(std::ceil((kDistance + kThickness / 2) * std::sqrt(2.0))) + kShadowBlur;
  }

  // Whether `rect` reaches into the band's corner (so the band or its shadow may cover part of
  // it), given in the coordinates of a widget `width` wide whose top-end corner carries the banner.
  static bool covers(const QRect& rect, int width, bool rightToLeft = false) {
    if (rect.isEmpty()) return false;
    // The rectangle's point nearest to the corner decides.
    const int fromEnd = rightToLeft ? rect.left() : width - 1 - rect.right();
    const int fromTop = rect.top();
    return fromEnd + fromTop < reach();
  }
};

}  // namespace velmora
