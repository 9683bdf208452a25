/*
 * Holds each module's drawer state for the shell: a collapse flag, a width and an activation
 * counter. Every setter goes through copyWith, so each one changes exactly one field and keeps the
 * others.
 */
#pragma once

#include <QString>

#include "platform/state/notifier_provider.h"

namespace velmora {

// A module's drawer state in the shell.
struct ShellState {
  bool isCollapsed = false;
  double drawerWidth = 260;
  // markActivated adds one each time, so listeners see a new state even when nothing else changed.
  int activationTick = 0;

  // An empty optional keeps the current field, so copyWith(true, nullopt, nullopt) only collapses
  // the drawer.
  ShellState copyWith(std::optional<bool> collapsed, std::optional<double> width, std::optional<int> tick) const {
    return {collapsed.value_or(isCollapsed), width.value_or(drawerWidth), tick.value_or(activationTick)};
  }
  bool operator==(const ShellState&) const = default;
};

// One per module key, kept for the life of the scope.
class ShellController : public platform::Notifier<ShellState> {
 public:
  static constexpr double kMinDrawerWidth = 180;
  static constexpr double kMaxDrawerWidth = 600;

  // The module key is only stored and returned by moduleKey(); it has no effect on the state.
  explicit ShellController(const QString& moduleKey = {}) : moduleKey_(moduleKey) {}
  ShellState build() override { return {}; }

  void setDrawerWidth(double width);
  void expandDrawer() { setState(state().copyWith(false, std::nullopt, std::nullopt)); }
  void collapseDrawer() { setState(state().copyWith(true, std::nullopt, std::nullopt)); }
  void toggleDrawer() { setState(state().copyWith(!state().isCollapsed, std::nullopt, std::nullopt)); }
  void markActivated() { setState(state().copyWith(std::nullopt, std::nullopt, state().activationTick + 1)); }

  const QString& moduleKey() const { return moduleKey_; }

 private:
  QString moduleKey_;
};

inline const platform::NotifierProviderFamily<ShellController, QString> shellControllerProvider(
    platform::ProviderOptions{.name = "shellControllerProvider", .keepAlive = true});

}  // namespace velmora
