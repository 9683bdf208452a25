/*
 * Keeps the host's messenger as an unowned pointer in a function-local static, which set replaces
 * and invokeMethod reads on every call. Each call wraps the pointer in a new MethodChannel for the
 * given channel name, so set must run before any call.
 */
#include "core/services/system/host_messenger.h"

#include "platform/channel/method_channel.h"

namespace velmora {
namespace {

platform::MethodMessenger*& messengerSlot() {
  static platform::MethodMessenger* messenger = nullptr;
  return messenger;
}

}  // namespace

void HostMessenger::set(platform::MethodMessenger* messenger) {
  messengerSlot() = messenger;
}

platform::MethodMessenger* HostMessenger::get() {
  return messengerSlot();
}

QCoro::Task<QVariant> HostMessenger::invokeMethod(QString channel, QString method, QVariant arguments) {
  platform::MethodMessenger* messenger = messengerSlot();
  if (!messenger)
    throw platform::MissingPluginException(
        QStringLiteral("no host messenger for %1 on channel %2").arg(method, channel));
  platform::MethodChannel target(std::move(channel), *messenger);
  co_return co_await target.invokeMethod(std::move(method), std::move(arguments));
}

}  // namespace velmora
