/*
 * Holds the debug console's records as provider state fed by AppLogger's single debug sink, plus
 * the console's shortcut and toggle helpers. build attaches the sink for this notifier and
 * detaches it when the provider is disposed.
 */
#include "core/diagnostic/state/debug_log_notifier.h"

#include "core/logging/app_logger.h"
#include "core/providers/super_global_provider.h"
#include "platform/state/provider_container.h"

namespace velmora {

std::vector<DebugLogEntry> DebugLogNotifier::build() {
  const void* owner = this;
  std::weak_ptr<platform::Notifier<std::vector<DebugLogEntry>>> weak = keepSelf();
  // The sink holds only a weak pointer, so a record logged after the notifier is gone is dropped;
  // the owner key lets detach leave a newer sink in place.
  AppLogger::attachDebugSink(owner, [weak](const DebugLogEntry& entry) {
    if (auto self = weak.lock()) static_cast<DebugLogNotifier*>(self.get())->add(entry);
  });
  ref().onDispose([owner] { AppLogger::detachDebugSink(owner); });
  return {};
}

void DebugLogNotifier::add(const DebugLogEntry& entry) {
  if (!mounted()) return;
  std::vector<DebugLogEntry> next;
  // Records are kept newest first and capped: with 300 held, the new record goes in front and the
  // oldest falls off.
  next.reserve(std::min(state().size() + 1, kMaxEntries));
  next.push_back(entry);
  for (const auto& e : state()) {
    if (next.size() >= kMaxEntries) break;
    next.push_back(e);
  }
  setState(std::move(next));
}

void DebugLogNotifier::clear() {
  if (mounted()) setState({});
}

bool isDebugConsoleShortcut(QKeyCombination key) {
  // The keypad flag is ignored; otherwise only Ctrl or Meta alone matches, so Ctrl+Shift+D does
  // not.
  const auto mods = key.keyboardModifiers() & ~Qt::KeypadModifier;
  return key.key() == Qt::Key_D && (mods == Qt::ControlModifier || mods == Qt::MetaModifier);
}

bool toggleDebugConsole(platform::ProviderContainer& container) {
  auto& controller = container.notifier(debugConsoleVisibleProvider);
  const bool next = !controller.state();
  controller.setState(next);
  return next;
}

DebugLogFilter toggledLevel(const DebugLogFilter& filter, LogLevel level) {
  DebugLogFilter next = filter;
  if (!next.erase(level)) next.insert(level);
  return next;
}

}  // namespace velmora
