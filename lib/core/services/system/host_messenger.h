#pragma once

#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

namespace velmora::platform {
class MethodMessenger;
}

namespace velmora {

// The messenger of the host that loaded this library, where the host's plug-ins (window control,
// updater) answer. The library has no messenger of its own: the entry function hands the host's
// over before anything calls the host. Without one, every call fails as not implemented.
class HostMessenger {
 public:
  // Set by the start from the host's context; tests set their own (nullptr: none again).
  static void set(platform::MethodMessenger* messenger);
  static platform::MethodMessenger* get();

  // Invokes `method` on the host's channel `channel` and returns its success value. Throws
  // PlatformException for the host's error and MissingPluginException when nobody answers
  // (no host messenger, no handler, or the method is not implemented).
  static QCoro::Task<QVariant> invokeMethod(QString channel, QString method, QVariant arguments = {});
};

}  // namespace velmora
