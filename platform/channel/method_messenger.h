#pragma once

#include "platform/channel/method_result.h"

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QString>

#include <functional>

namespace velmora::platform {

// Connects the two sides of in-process method channels: a handler per channel name.
// The host owns the messenger and registers its handlers on it; it hands the messenger to the
// library it loads (HostContext), which calls them through MethodChannel. There is no
// process-wide instance: host and library each carry their own copy of this code, so a global
// here would silently be two.
class MethodMessenger {
 public:
  using Handler = std::function<QCoro::Task<MethodResult>(MethodCall)>;

  void setHandler(const QString& channel, Handler handler);  // an empty handler removes it
  bool hasHandler(const QString& channel) const { return handlers_.contains(channel); }
  // Sends a call; without a handler the answer is "not implemented". A handler that throws
  // answers with the error code "error" and the exception text.
  QCoro::Task<MethodResult> send(const QString& channel, MethodCall call);

 private:
  QHash<QString, Handler> handlers_;
};

}  // namespace velmora::platform
