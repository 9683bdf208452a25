#pragma once

#include "platform/channel/method_result.h"

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QString>

#include <functional>

namespace velmora::platform {

// Connects the two sides of in-process method channels: a handler per channel name.
// The host registers its handlers here; the library calls them through MethodChannel.
class MethodMessenger {
 public:
  using Handler = std::function<QCoro::Task<MethodResult>(MethodCall)>;

  // The process-wide messenger shared by host and library.
  static MethodMessenger& instance();

  void setHandler(const QString& channel, Handler handler);  // an empty handler removes it
  bool hasHandler(const QString& channel) const { return handlers_.contains(channel); }
  // Sends a call; without a handler the answer is "not implemented". A handler that throws
  // answers with the error code "error" and the exception text.
  QCoro::Task<MethodResult> send(const QString& channel, MethodCall call);

 private:
  QHash<QString, Handler> handlers_;
};

}  // namespace velmora::platform
