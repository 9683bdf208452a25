/*
 * Tests of the desktop host: the updater and window channels that a MainWindow answers on a
 * MethodMessenger, the appcast reader that picks the newest release and compares versions, and the
 * updater's feed address. Each channel test builds a MainWindow on a fresh messenger, calls setUp,
 * then drives methods through the blocking call helper below and checks both the reply and the
 * window's or controller's state.
 */
#include <QMainWindow>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <optional>
#include <qcoro/qcorotask.h>

#include "host/appcast.h"
#include "host/main_window.h"
#include "host/updater.h"
#include "host/updater_channel.h"
#include "host/window_plugin.h"
#include "platform/channel/method_channel.h"

namespace velmora::host {
namespace {

using platform::MethodChannel;
using platform::MethodMessenger;
using platform::MethodResult;

// Counts the checks that reach the controller, so a test can tell which channel method was routed
// to which entry point.
struct CountingUpdater : UpdateController {
  int userChecks = 0;
  int backgroundChecks = 0;
  void checkForUpdates() override { ++userChecks; }
  void checkForUpdatesInBackground() override { ++backgroundChecks; }
};

// Blocks until the coroutine has finished, so the dereference below reads a result that the
// awaited invoke has already assigned.
MethodResult call(MethodMessenger& messenger, const char* channel, const QString& method, QVariant args = {}) {
  std::optional<MethodResult> result;
  QCoro::waitFor([&]() -> QCoro::Task<void> {
    result = co_await MethodChannel(QString::fromLatin1(channel), messenger).invoke(method, std::move(args));
  }());
  return *result;
}

TEST(UpdaterChannel, AnswersItsMethodsAndIsUnavailableOnceTheWindowIsGone) {
  MethodMessenger messenger;
  CountingUpdater* updater = nullptr;
  // The factory records a raw pointer before handing ownership to the window, which lets the test
  // read the counts while the window owns the controller.
  auto* window = new MainWindow(messenger, [&updater](MainWindow*) {
    auto made = std::make_unique<CountingUpdater>();
    updater = made.get();
    return made;
  });
  window->setUp();
  ASSERT_NE(updater, nullptr);

  EXPECT_TRUE(call(messenger, kUpdaterChannel, "checkForUpdates").isSuccess());
  EXPECT_TRUE(call(messenger, kUpdaterChannel, "checkForUpdatesInBackground").isSuccess());
  EXPECT_EQ(updater->userChecks, 1);
  EXPECT_EQ(updater->backgroundChecks, 1);
  // A method the updater channel does not know is answered as not implemented, not as an error.
  EXPECT_EQ(call(messenger, kUpdaterChannel, "installNow").kind(), MethodResult::Kind::notImplemented);

  // Deleting the window takes the updater with it; the messenger still answers the channel, but
  // with an UNAVAILABLE error that carries no details.
  delete window;
  const MethodResult gone = call(messenger, kUpdaterChannel, "checkForUpdates");
  EXPECT_EQ(gone.kind(), MethodResult::Kind::error);
  EXPECT_EQ(gone.code(), "UNAVAILABLE");
  EXPECT_EQ(gone.message(), "Updater not available");
  EXPECT_FALSE(gone.details().isValid());
}

TEST(UpdaterChannel, ACheckWithoutControllerStillSucceeds) {
  MethodMessenger messenger;
  // A null factory leaves the window without a controller, yet a check is still reported as a
  // success.
  MainWindow window(messenger, nullptr);
  window.setUp();
  EXPECT_EQ(window.updaterController(), nullptr);
  EXPECT_TRUE(call(messenger, kUpdaterChannel, "checkForUpdates").isSuccess());
}

TEST(HostWindow, StartsWithTheHostFrameAndTitle) {
  MethodMessenger messenger;
  MainWindow window(messenger, nullptr);
  window.setUp();
  EXPECT_EQ(window.size(), QSize(1200, 800));
  EXPECT_EQ(window.windowTitle(), "Velmora Duza");
}

TEST(WindowPlugin, AppliesTheLibrarysWindowOptions) {
  MethodMessenger messenger;
  MainWindow window(messenger, nullptr);
  window.setUp();
  EXPECT_TRUE(call(messenger, kWindowChannel, "setTitle", QStringLiteral("Velmora Duza")).isSuccess());
  EXPECT_TRUE(call(messenger, kWindowChannel, "setMinimumSize",
                   QVariantMap{{"width", 1050}, {"height", 600}}).isSuccess());
  EXPECT_TRUE(call(messenger, kWindowChannel, "setSize", QVariantMap{{"width", 1280}, {"height", 820}}).isSuccess());
  EXPECT_EQ(window.size(), QSize(1280, 820));
  EXPECT_EQ(window.minimumSize(), QSize(1050, 600));

  // A negative width, with no height given, is refused, and the size set before (1280 by 820)
  // stays.
  const MethodResult bad = call(messenger, kWindowChannel, "setSize", QVariantMap{{"width", -1}});
  EXPECT_EQ(bad.kind(), MethodResult::Kind::error);
  EXPECT_EQ(window.size(), QSize(1280, 820));
  EXPECT_EQ(call(messenger, kWindowChannel, "fly").kind(), MethodResult::Kind::notImplemented);
}

TEST(Appcast, PicksTheNewestReleaseOfTheFeed) {
  const QByteArray feed = R"(<?xml version="1.0"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
 <channel>
  <item><title>1.9</title><enclosure url="https://u.example/a.zip" sparkle:version="1.9.0"/></item>
  <item><title>1.10</title><sparkle:version>1.10.2</sparkle:version>
        <sparkle:shortVersionString>1.10</sparkle:shortVersionString></item>
  <item><title>1.2</title><enclosure url="https://u.example/b.zip" sparkle:version="1.2"/></item>
 </channel>
</rss>)";
  // The feed is ordered 1.9, 1.10, 1.2; the numeric comparison makes 1.10.2 the newest, and its
  // displayVersion comes from shortVersionString.
  const auto newest = newestRelease(feed);
  ASSERT_TRUE(newest.has_value());
  EXPECT_EQ(newest->version, "1.10.2");
  EXPECT_EQ(newest->displayVersion, "1.10");
  EXPECT_EQ(newest->title, "1.10");
}

TEST(Appcast, UnreadableOrEmptyFeedsHaveNoRelease) {
  // Truncated XML, empty bytes, a channel without items, and an item without any version all give
  // no release.
  for (const QByteArray& feed : {QByteArray("<rss><channel><item><title>x</title>"), QByteArray(""),
                                 QByteArray("<rss><channel></channel></rss>"),
                                 QByteArray("<rss><channel><item><title>no version</title></item></channel></rss>")}) {
    EXPECT_FALSE(newestRelease(feed).has_value()) << feed.constData();
  }
}

TEST(Appcast, ComparesVersionsNumerically) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  // Parts compare as numbers, so 10 beats 9; a missing part equals zero ("1.0" equals "1"); the b3
  // suffix and surrounding blanks make no difference.
  const Case cases[] = {{"1.10", "1.9", 1}, {"1.0", "1", 0},       {"1.0.1", "1.0", 1},
                        {"2.0b3", "2.0", 0}, {"0.9.9", "1.0.0", -1}, {" 1.2 ", "1.2", 0}};
  for (const Case& c : cases) {
    const int result = compareVersions(c.a, c.b);
    // Only the sign of the result is checked, so each result is reduced to -1, 0 or 1.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
  }
}

TEST(Updater, FeedIsTheStableAppcastOnTheUpdateHostAndMustBeHttps) {
  EXPECT_EQ(Updater::feedUrlFor("https://updates.example.org/").toString(),
            "https://updates.example.org/updates/stable/appcast.xml");

  // With a plain http feed, the background check has already emitted checkFinished with a failed
  // outcome when the call returns.
  Updater plain(QUrl("http://updates.example.org/updates/stable/appcast.xml"), "1.0.0", nullptr);
  QSignalSpy finished(&plain, &Updater::checkFinished);
  plain.checkForUpdatesInBackground();
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(finished.at(0).at(0).value<Updater::Outcome>(), Updater::Outcome::failed);
}

}  // namespace
}  // namespace velmora::host
