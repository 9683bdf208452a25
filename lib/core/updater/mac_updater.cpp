#include "core/updater/mac_updater.h"

#include "platform/channel/method_channel.h"

namespace velmora {
namespace {
platform::MethodMessenger*& messengerSlot() {
  static platform::MethodMessenger* messenger = nullptr;
  return messenger;
}
}  // namespace

void MacUpdater::setMessenger(platform::MethodMessenger* messenger) { messengerSlot() = messenger; }

platform::MethodMessenger& MacUpdater::messenger() {
  return messengerSlot() ? *messengerSlot() : platform::MethodMessenger::instance();
}

QCoro::Task<void> MacUpdater::checkForUpdates() {
  platform::MethodChannel channel(QString::fromLatin1(kChannel), messenger());
  co_await channel.invokeMethod(QStringLiteral("checkForUpdates"));
}

}  // namespace velmora
