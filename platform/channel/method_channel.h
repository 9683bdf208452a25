#pragma once

#include "platform/channel/method_messenger.h"

#include <functional>

namespace velmora::platform {

// A named channel on a messenger: one side installs a handler, the other invokes methods.
//
//   MethodChannel channel("velmora/updater", messenger);
//   channel.setMethodCallHandler([](const MethodCall& call) {
//     return call.method == "ping" ? MethodResult::success("pong") : MethodResult::notImplemented();
//   });
//   QVariant answer = co_await MethodChannel("velmora/updater", messenger).invokeMethod("ping");
class MethodChannel {
 public:
  using AsyncHandler = MethodMessenger::Handler;
  using SyncHandler = std::function<MethodResult(const MethodCall&)>;

  MethodChannel(QString name, MethodMessenger& messenger)
      : name_(std::move(name)), messenger_(&messenger) {}

  const QString& name() const { return name_; }
  void setMethodCallHandler(SyncHandler handler);
  void setAsyncMethodCallHandler(AsyncHandler handler);
  void removeMethodCallHandler() { messenger_->setHandler(name_, {}); }

  // The answer as it came.
  QCoro::Task<MethodResult> invoke(QString method, QVariant arguments = {});
  // The success value; throws PlatformException or MissingPluginException otherwise.
  QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {});

 private:
  QString name_;
  MethodMessenger* messenger_;
};

}  // namespace velmora::platform
