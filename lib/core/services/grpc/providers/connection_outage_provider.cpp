/*
 * Keeps at most one outage. lost starts one only when none is under way, toldByCaller marks it
 * once, and back clears it. Each step does nothing once the notifier is unmounted.
 */
#include "core/services/grpc/providers/connection_outage_provider.h"

namespace velmora {

void ConnectionOutageNotifier::lost(int64_t tenantId, const QString& error) {
  if (!mounted() || state()) return;
  setState(ConnectionOutage{tenantId, error});
}

void ConnectionOutageNotifier::toldByCaller() {
  if (!mounted() || !state() || state()->toldByCaller) return;
  ConnectionOutage told = *state();
  told.toldByCaller = true;
  setState(told);
}

void ConnectionOutageNotifier::back() {
  if (!mounted() || !state()) return;
  setState(std::nullopt);
}

const platform::NotifierProvider<ConnectionOutageNotifier> connectionOutageProvider(platform::ProviderOptions{
    .name = "connectionOutageProvider", .keepAlive = true});

}  // namespace velmora
