/*
 * Forwards a parameterless "checkForUpdates" call on the updater channel to the host messenger and
 * waits for its answer.
 */
#include "core/updater/mac_updater.h"

#include "core/services/system/host_messenger.h"

namespace velmora {

QCoro::Task<void> MacUpdater::checkForUpdates() {
  co_await HostMessenger::invokeMethod(QString::fromLatin1(kChannel), QStringLiteral("checkForUpdates"));
}

}  // namespace velmora
