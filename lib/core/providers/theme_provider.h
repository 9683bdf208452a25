#pragma once

#include "platform/state/notifier_provider.h"

namespace velmora {

enum class ThemeMode { system, light, dark };

// The theme mode of the application: system at start, memory only (a logout reset returns to it).
class ThemeController : public platform::Notifier<ThemeMode> {
 public:
  ThemeMode build() override { return ThemeMode::system; }
  void setLight() { setState(ThemeMode::light); }
  void setDark() { setState(ThemeMode::dark); }
  void setMode(ThemeMode mode) { setState(mode); }
};

inline const platform::NotifierProvider<ThemeController> themeControllerProvider(
    platform::ProviderOptions{.name = "themeControllerProvider", .keepAlive = true});

// Whether the mode shows dark, given whether the platform itself is dark.
inline bool themeModeIsDark(ThemeMode mode, bool platformDark) {
  return mode == ThemeMode::dark || (mode == ThemeMode::system && platformDark);
}

}  // namespace velmora
