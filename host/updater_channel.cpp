/*
 * Routes the updater channel's calls to the window's update controller, which is looked up on each
 * call.
 */
#include "host/updater_channel.h"

#include <QPointer>

#include "host/main_window.h"
#include "platform/channel/method_channel.h"

namespace velmora::host {

void installUpdaterChannel(platform::MethodMessenger& messenger, MainWindow* window) {
  using platform::MethodCall;
  using platform::MethodResult;
  // Held weakly so that a call arriving after the window is destroyed gets an error instead of
  // touching freed memory.
  QPointer<MainWindow> weakWindow(window);
  platform::MethodChannel(QString::fromLatin1(kUpdaterChannel), messenger)
      .setMethodCallHandler([weakWindow](const MethodCall& call) {
        if (weakWindow.isNull())
          return MethodResult::error(QStringLiteral("UNAVAILABLE"), QStringLiteral("Updater not available"));
        UpdateController* updater = weakWindow->updaterController();
        if (call.method == QLatin1String("checkForUpdates")) {
          // Without a controller (no factory was given), the call still answers success and
          // nothing is checked.
          if (updater) updater->checkForUpdates();
          return MethodResult::success();
        }
        if (call.method == QLatin1String("checkForUpdatesInBackground")) {
          if (updater) updater->checkForUpdatesInBackground();
          return MethodResult::success();
        }
        return MethodResult::notImplemented();
      });
}

}  // namespace velmora::host
