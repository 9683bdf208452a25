#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "platform/state/notifier.h"
#include "platform/state/notifier_provider.h"

namespace velmora {

// A time the backend could not be reached: the tenant of the call that found out first and the
// transport's error text.
struct ConnectionOutage {
  int64_t tenantId = 0;
  QString error;

  bool operator==(const ConnectionOutage&) const = default;
};

// The outage now under way, if any. It begins with the first failure that finds the backend
// unreachable (a call, or the live stream failing to connect) and is over when the backend answers
// again; further failures while it lasts change nothing, so listeners hear of one outage once.
class ConnectionOutageNotifier : public platform::Notifier<std::optional<ConnectionOutage>> {
 public:
  std::optional<ConnectionOutage> build() override { return std::nullopt; }
  void lost(int64_t tenantId, const QString& error);
  void back();
};

extern const platform::NotifierProvider<ConnectionOutageNotifier> connectionOutageProvider;

}  // namespace velmora
