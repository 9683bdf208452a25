#include "core/providers/error_bus.h"

#include "core/utils/server_text.h"

namespace velmora {

void ErrorBus::show(const QString& message) {
  // Error texts often carry a server's message: never more than a message can show.
  setState(ErrorEvent{shownServerText(message), counter_++});
}

void ErrorBus::record(const QString& message) {
  setState(ErrorEvent{shownServerText(message), counter_++, false});
}

void ErrorLogNotifier::add(const ErrorEvent& event) {
  std::vector<ErrorEvent> next = mounted() ? state() : std::vector<ErrorEvent>{};
  next.push_back(event);
  if (next.size() > kCapacity) next.erase(next.begin(), next.begin() + static_cast<long>(next.size() - kCapacity));
  setState(std::move(next));
}

}  // namespace velmora
