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
  // The failure that found it is told by its caller (a card of its own): no second card for it.
  bool toldByCaller = false;

  bool operator==(const ConnectionOutage&) const = default;
};

// The outage now under way, if any. It begins with the first failure that finds the backend
// unreachable (a call, or the live stream failing to connect) and is over when the backend answers
// again; further failures while it lasts change nothing, so listeners hear of one outage once.
class ConnectionOutageNotifier : public platform::Notifier<std::optional<ConnectionOutage>> {
 public:
  std::optional<ConnectionOutage> build() override { return std::nullopt; }
  void lost(int64_t tenantId, const QString& error);
  // The caller of a failed call tells its failure itself: the outage under way shows no card of
  // its own (the status bar still shows the connection lost).
  void toldByCaller();
  void back();
};

extern const platform::NotifierProvider<ConnectionOutageNotifier> connectionOutageProvider;

}  // namespace velmora
