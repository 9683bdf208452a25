#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMainWindow>
#include <QStringList>
#include <QTemporaryDir>

#include "host/library_loader.h"
#include "platform/channel/library_entry.h"
#include "platform/channel/method_channel.h"

namespace velmora::host {
namespace {

using platform::MethodChannel;
using platform::MethodMessenger;
using platform::MethodResult;

// The real application library, loaded the way the host loads it. The library carries its own
// copy of the channel code; its calls must still land on the messenger the host handed over.
TEST(LibraryEntry, TheLibrarysCallsReachTheHostsHandlers) {
#ifndef VELMORA_TEST_APP_LIBRARY
  FAIL() << "built without the path of the application library";
#else
  MethodMessenger messenger;
  QStringList calls;
  // The window refuses, so the library's start ends at its first call (no backend here).
  MethodChannel(QStringLiteral("velmora/window_manager"), messenger)
      .setMethodCallHandler([&calls](const platform::MethodCall& call) {
        calls << call.method;
        return MethodResult::error(QStringLiteral("refused"), QStringLiteral("no window in this test"));
      });
  QMainWindow window;
  platform::HostContext context;
  context.abiVersion = platform::kHostAbiVersion;
  context.window = &window;
  context.messenger = &messenger;

  ASSERT_EQ(startAppLibrary(QStringLiteral(VELMORA_TEST_APP_LIBRARY), context), QString());
  // The start runs on the event loop; nothing here waits for a timer.
  for (int turn = 0; turn < 10000 && calls.isEmpty(); ++turn) QCoreApplication::processEvents();

  EXPECT_EQ(calls, QStringList{QStringLiteral("unmaximize")});
  EXPECT_EQ(window.centralWidget(), nullptr);
#endif
}

TEST(LibraryEntry, RefusesLibrariesItCannotStart) {
  platform::HostContext context;
  EXPECT_TRUE(startAppLibrary(QStringLiteral("libvelmora_app.so"), context).contains("not absolute"));
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  EXPECT_TRUE(
      startAppLibrary(dir.filePath(QStringLiteral("libvelmora_app.so")), context).contains("missing"));
}

// The host binds the library's calls lazily; a function the library calls that no loaded library
// defines must still stop the start with a message, not end the program when it is first called.
TEST(LibraryEntry, RefusesALibraryCallingAFunctionNoLibraryDefines) {
#ifndef VELMORA_TEST_MISSING_FUNCTION_LIBRARY
  FAIL() << "built without the path of the library with a missing function";
#else
  platform::HostContext context;
  context.abiVersion = platform::kHostAbiVersion;
  const QString error = startAppLibrary(QStringLiteral(VELMORA_TEST_MISSING_FUNCTION_LIBRARY), context);
  EXPECT_TRUE(error.startsWith(QStringLiteral("The application library could not be loaded"))) << error.toStdString();
  EXPECT_TRUE(error.contains(QStringLiteral("velmora_test_function_no_library_defines"))) << error.toStdString();
#endif
}

}  // namespace
}  // namespace velmora::host
