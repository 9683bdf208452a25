/*
 * Derives extra small title, body and label styles from the small theme entries by setting a fixed
 * size and a tighter line height.
 */
#pragma once

#include "shared/theme/typography.h"

namespace velmora {

// Extra small sizes derived from the text theme.
struct VelmoraTextThemeX {
  static TextStyle titleXs(const AppTextTheme& t) { return t.titleSmall.withSize(12).withHeight(1.15); }
  static TextStyle bodyXs(const AppTextTheme& t) { return t.bodySmall.withSize(11).withHeight(1.15); }
  static TextStyle labelXs(const AppTextTheme& t) { return t.labelSmall.withSize(10).withHeight(1.15); }
  static TextStyle labelXxs(const AppTextTheme& t) { return t.labelSmall.withSize(8).withHeight(1.1); }
};

}  // namespace velmora
