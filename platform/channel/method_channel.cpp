/*
 * Routes method calls by channel name through a messenger's table of coroutine handlers, and gives
 * callers a named channel over it. send looks up the handler for the name, awaits it and turns a
 * thrown exception into an "error" result; MethodChannel wraps synchronous handlers as coroutines
 * that return at once. invokeMethod unwraps the answer: the success value is returned, an error is
 * rethrown as PlatformException, and a missing handler as MissingPluginException.
 */
#include "platform/channel/method_channel.h"

namespace velmora::platform {

void MethodMessenger::setHandler(const QString& channel, Handler handler) {
  if (handler)
    handlers_.insert(channel, std::move(handler));
  else
    handlers_.remove(channel);
}

QCoro::Task<MethodResult> MethodMessenger::send(const QString& channel, MethodCall call) {
  const auto it = handlers_.constFind(channel);
  if (it == handlers_.constEnd()) co_return MethodResult::notImplemented();
  // The copy keeps the handler alive across the await, so replacing or removing the table entry
  // meanwhile cannot destroy the function that is still running.
  Handler handler = it.value();  // the handler may be replaced while it runs
  try {
    co_return co_await handler(std::move(call));
  } catch (const std::exception& e) {
    co_return MethodResult::error(QStringLiteral("error"), QString::fromUtf8(e.what()));
  }
}

void MethodChannel::setMethodCallHandler(SyncHandler handler) {
  if (!handler) {
    removeMethodCallHandler();
    return;
  }
  messenger_->setHandler(name_, [handler = std::move(handler)](MethodCall call) -> QCoro::Task<MethodResult> {
    // The synchronous result is returned without suspending, so the awaiting caller resumes
    // straight away.
    co_return handler(call);
  });
}

void MethodChannel::setAsyncMethodCallHandler(AsyncHandler handler) {
  messenger_->setHandler(name_, std::move(handler));
}

QCoro::Task<MethodResult> MethodChannel::invoke(QString method, QVariant arguments) {
  return messenger_->send(name_, MethodCall{std::move(method), std::move(arguments)});
}

QCoro::Task<QVariant> MethodChannel::invokeMethod(QString method, QVariant arguments) {
  // The method string is moved into invoke, so both names are copied first for the error text;
  // after the await only these copies are read, not the channel.
  const QString channel = name_;
  const QString name = method;
  MethodResult result = co_await invoke(std::move(method), std::move(arguments));
  switch (result.kind()) {
    case MethodResult::Kind::success:
      co_return result.value();
    case MethodResult::Kind::error:
      throw PlatformException(result.code(), result.message(), result.details());
    case MethodResult::Kind::notImplemented:
      break;
  }
  // Reached only for notImplemented, which breaks out of the switch above.
  throw MissingPluginException(QStringLiteral("no implementation of %1 on channel %2").arg(name, channel));
}

}  // namespace velmora::platform
