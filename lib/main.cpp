// Entry of the application library. The host loads this library, resolves the versioned entry
// function and calls it with its window and messenger; the start sequence runs from there.
#include "app/app_start.h"
#include "platform/channel/library_entry.h"
#ifdef VELMORA_WITH_WEB_VIEW_PROGRAM
#include <QCoreApplication>
#include <QDir>

#include "platform/widgets/helper_web_view.h"
#endif

extern "C" __attribute__((visibility("default"))) int app_library_entry_v1(
    const velmora::platform::HostContext* context) {
#ifdef VELMORA_WITH_WEB_VIEW_PROGRAM
  // Web pages are shown by the program beside the host's, started when the first one shows.
  velmora::platform::installHelperWebView(
      QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("velmora-web-view")));
#endif
  return velmora::startFromHost(context);
}
