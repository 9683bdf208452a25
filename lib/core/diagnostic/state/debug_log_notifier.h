#pragma once

#include <QKeyCombination>
#include <vector>

#include "core/diagnostic/debug_log_model.h"
#include "platform/state/notifier_provider.h"

namespace velmora {

// The debug console's records, newest first, at most 300. Receives every log record while it
// lives; the logout reset empties it with the scope.
class DebugLogNotifier : public platform::Notifier<std::vector<DebugLogEntry>> {
 public:
  static constexpr size_t kMaxEntries = 300;

  std::vector<DebugLogEntry> build() override;
  void add(const DebugLogEntry& entry);
  void clear();
};

inline const platform::NotifierProvider<DebugLogNotifier> debugLogProvider(platform::ProviderOptions{
    .name = "debugLogProvider", .keepAlive = true});

// The levels the console shows; all four at start.
inline const platform::StateProvider<DebugLogFilter> debugLogFilterProvider(
    [](platform::Ref&) { return allDebugLogLevels(); },
    platform::ProviderOptions{.name = "debugLogFilterProvider", .keepAlive = true});

// Cmd+D (Qt maps Cmd to Ctrl on macOS) or Ctrl+D: toggles the console.
bool isDebugConsoleShortcut(QKeyCombination key);
// Flips debugConsoleVisibleProvider; returns the new visibility.
bool toggleDebugConsole(platform::ProviderContainer& container);

// Adds or removes one level of the filter.
DebugLogFilter toggledLevel(const DebugLogFilter& filter, LogLevel level);

}  // namespace velmora
