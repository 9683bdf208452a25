/*
 * Tests ProviderContainer through providers defined at namespace scope, which all share the
 * `builds` counters and the `events` log that SetUp clears. Each test makes its own container,
 * changes state through `notifier(...).setState`, and then checks how often builds ran, what
 * listeners heard and when instances were disposed. `flush()` runs queued rebuilds. `pumpEvents()`
 * ends the event-loop turn, and unused instances without keepAlive are disposed at that point.
 * TearDown pumps once more, so disposals a test leaves pending run before the next SetUp clears
 * the counters.
 */
#include "platform/state/state.h"

#include "test_gate.h"

#include <QHash>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <thread>

using namespace velmora::platform;
using velmora::platform::testing::pumpEvents;

namespace {

// Build counters and logs shared by the providers below; reset by the fixture.
std::map<std::string, int> builds;
// Builds, listeners and dispose hooks all append to this log, and tests compare the whole list, so
// the order of entries matters.
QStringList events;

// The source starts at 1, so left is 2, right is 3 and sum is 5 until a test sets another value.
const auto sourceProvider = StateProvider<int>([](Ref&) { return 1; }, {.name = "source"});
const auto leftProvider = Provider<int>([](Ref& ref) {
  ++builds["left"];
  return ref.watch(sourceProvider) * 2;
});
const auto rightProvider = Provider<int>([](Ref& ref) {
  ++builds["right"];
  return ref.watch(sourceProvider) * 3;
});
// Watches both sides of a diamond: must never see one side updated and the other not.
const auto sumProvider = Provider<int>([](Ref& ref) {
  ++builds["sum"];
  // Both sides are read before logging, so each "sum l/r" entry is the pair this build saw; with
  // source s the only consistent entry is 2s/3s.
  const int left = ref.watch(leftProvider), right = ref.watch(rightProvider);
  events << QStringLiteral("sum %1/%2").arg(left).arg(right);
  return left + right;
});
// Sources 1 and 3 both give false, so a rebuild after 1 → 3 returns an equal value and should not
// reach parityText.
const auto parityProvider = Provider<bool>([](Ref& ref) {
  ++builds["parity"];
  return ref.watch(sourceProvider) % 2 == 0;
});
const auto parityTextProvider = Provider<QString>([](Ref& ref) {
  ++builds["parityText"];
  return ref.watch(parityProvider) ? QStringLiteral("even") : QStringLiteral("odd");
});

class ProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    builds.clear();
    events.clear();
  }
  // Pending end-of-turn disposals run here, while this test's container and logs still exist.
  void TearDown() override { pumpEvents(); }
};

// Trace: the first build logs "sum 2/3". After setState(2) and flush, left becomes 4 and right 6,
// sum logs "sum 4/6", and the listener hears 10 once. No mixed entry such as "sum 4/3" may appear.
TEST_F(ProviderTest, BuildsOnceAndRebuildsDependentsWithoutGlitches) {
  ProviderContainer c;
  auto sub =
      c.listen(sumProvider, [](const int*, const int& v) { events << QStringLiteral("heard %1").arg(v); });
  EXPECT_EQ(c.read(sumProvider), 5);
  // The second read returns the cached value, so the build count of sum stays at 1.
  EXPECT_EQ(c.read(sumProvider), 5);
  EXPECT_EQ(builds["sum"], 1);

  c.notifier(sourceProvider).setState(2);
  // The queued rebuilds run here, with left and right before sum, so sum builds only once for the
  // change.
  c.flush();
  EXPECT_EQ(c.read(sumProvider), 10);
  EXPECT_EQ(builds["sum"], 2);
  EXPECT_EQ(builds["left"], 2);
  EXPECT_EQ(builds["right"], 2);
  // Only consistent pairs were ever seen.
  EXPECT_EQ(events, (QStringList{"sum 2/3", "sum 4/6", "heard 10"}));
}

TEST_F(ProviderTest, ReadingAStaleInstanceRebuildsItAtOnce) {
  ProviderContainer c;
  EXPECT_EQ(c.read(sumProvider), 5);
  c.notifier(sourceProvider).setState(3);
  // A read of a stale instance rebuilds it synchronously: 3*2 + 3*3 = 15.
  EXPECT_EQ(c.read(sumProvider), 15);  // no flush needed
}

TEST_F(ProviderTest, AnUnchangedValueStopsThePropagation) {
  ProviderContainer c;
  // The listener keeps parityText mounted, so flush rebuilds it instead of leaving it for
  // disposal.
  auto sub = c.listen(parityTextProvider, [](const QString*, const QString&) {});
  c.read(parityTextProvider);
  // Parity rebuilds and again yields false; the equal value stops there, so parityText keeps its
  // build count of 1.
  c.notifier(sourceProvider).setState(3);  // still odd
  c.flush();
  EXPECT_EQ(builds["parity"], 2);
  EXPECT_EQ(builds["parityText"], 1);
  // 4 is even, so parity changes and parityText rebuilds to "even".
  c.notifier(sourceProvider).setState(4);
  c.flush();
  EXPECT_EQ(builds["parityText"], 2);
  EXPECT_EQ(c.read(parityTextProvider), "even");
}

TEST_F(ProviderTest, ListenersGetPreviousAndNextAndCanFireImmediately) {
  ProviderContainer c;
  QStringList heard;
  auto record = [&heard](const int* previous, const int& next) {
    heard << QStringLiteral("%1->%2").arg(previous ? QString::number(*previous) : "none").arg(next);
  };
  // fireImmediately calls the listener at once with a null previous value, which is why "none->1"
  // comes first.
  auto immediate = c.listen(sourceProvider, record, {.fireImmediately = true});
  c.notifier(sourceProvider).setState(7);
  // Setting a value equal to the current one produces no call.
  c.notifier(sourceProvider).setState(7);  // equal: nothing
  // After close the listener is detached, so the change to 8 below goes unheard.
  immediate.close();
  c.notifier(sourceProvider).setState(8);  // closed: nothing
  EXPECT_EQ(heard, (QStringList{"none->1", "1->7"}));
}

TEST_F(ProviderTest, SelectWatchesOnlyThePart) {
  struct Pair {
    int a = 0;
    int b = 0;
    bool operator==(const Pair&) const = default;
  };
  // Static so that the captureless build lambda can name it. The state starts as {1, 1}.
  static const auto pairProvider = StateProvider<Pair>([](Ref&) { return Pair{1, 1}; });
  static const auto onlyAProvider = Provider<int>([](Ref& ref) {
    ++builds["onlyA"];
    return ref.watch(pairProvider.select([](const Pair& p) { return p.a; }));
  });
  ProviderContainer c;
  QList<int> heardB;
  // This listens only to `b` through select, so changes to `a` alone are not reported.
  auto sub = c.listen(pairProvider.select([](const Pair& p) { return p.b; }),
                      [&](const int*, const int& b) { heardB << b; });
  auto keep = c.listen(onlyAProvider, [](const int*, const int&) {});
  // {1,1} → {1,2}: `a` is unchanged, so onlyA is not rebuilt, and the b-listener hears 2.
  c.notifier(pairProvider).setState({1, 2});
  c.flush();
  EXPECT_EQ(builds["onlyA"], 1);
  // {1,2} → {5,2}: `a` changes, so onlyA rebuilds to 5; `b` is equal, so heardB stays {2}.
  c.notifier(pairProvider).setState({5, 2});
  c.flush();
  EXPECT_EQ(builds["onlyA"], 2);
  EXPECT_EQ(c.read(onlyAProvider), 5);
  EXPECT_EQ(heardB, QList<int>{2});
}

// ---- families ----

struct RoomKey {
  qint64 tenant = 0;
  QString room;
  bool operator==(const RoomKey&) const = default;
};
// Hash for RoomKey family keys, found by argument-dependent lookup. It mixes both fields with the
// seed, so keys equal under operator== hash alike.
size_t qHash(const RoomKey& k, size_t seed = 0) {
  return qHashMulti(seed, k.tenant, k.room);
}

const auto tenantValueProvider = ProviderFamily<QString, qint64>([](Ref&, const qint64& tenant) {
  ++builds["tenant" + std::to_string(tenant)];
  return QStringLiteral("tenant %1").arg(tenant);
});
const auto roomProvider = ProviderFamily<QString, RoomKey>(
    [](Ref& ref, const RoomKey& k) { return ref.watch(tenantValueProvider(k.tenant)) + "/" + k.room; });
const auto labelProvider =
    ProviderFamily<QString, QString>([](Ref&, const QString& s) { return s.toUpper(); });

TEST_F(ProviderTest, FamilyMembersAreKeyedByTheirArgument) {
  ProviderContainer c;
  struct Case {
    const char* what;
    std::function<QString()> read;
    QString expected;
  };
  // The cases run in order and share one container. "Equal struct key" must reuse the instance
  // built by "struct key".
  const std::vector<Case> cases = {
      {"integer key", [&] { return c.read(tenantValueProvider(7)); }, "tenant 7"},
      {"text key", [&] { return c.read(labelProvider("abc")); }, "ABC"},
      {"struct key",
       [&] {
         return c.read(roomProvider(RoomKey{7, "hall"}));
       },
       "tenant 7/hall"},
      {"equal struct key",
       [&] {
         return c.read(roomProvider(RoomKey{7, "hall"}));
       },
       "tenant 7/hall"},
      {"other struct key",
       [&] {
         return c.read(roomProvider(RoomKey{8, "hall"}));
       },
       "tenant 8/hall"},
  };
  // `tc.what` labels any failed case in the output.
  for (const auto& tc : cases) EXPECT_EQ(tc.read(), tc.expected) << tc.what;
  // Tenant 7 is reached by the integer key and by both struct keys, yet it builds once.
  EXPECT_EQ(builds["tenant7"], 1);
  EXPECT_EQ(builds["tenant8"], 1);
}

TEST_F(ProviderTest, InvalidatingOneMemberLeavesTheOthers) {
  ProviderContainer c;
  auto a = c.listen(tenantValueProvider(1), [](const QString*, const QString&) {});
  auto b = c.listen(tenantValueProvider(2), [](const QString*, const QString&) {});
  // Only member 1 is marked, and because it is listened to, flush rebuilds it: 1 → 2 builds, while
  // member 2 stays at 1.
  c.invalidate(tenantValueProvider(1));
  c.flush();
  EXPECT_EQ(builds["tenant1"], 2);
  EXPECT_EQ(builds["tenant2"], 1);
  EXPECT_TRUE(c.exists(tenantValueProvider(2)));

  // Passing the family itself marks every member, so both rebuild on flush.
  c.invalidate(tenantValueProvider);  // the whole family
  c.flush();
  EXPECT_EQ(builds["tenant1"], 3);
  EXPECT_EQ(builds["tenant2"], 2);
}

// ---- lifecycle ----

const auto autoProvider = Provider<int>([](Ref& ref) {
  // This provider has no keepAlive, so it is disposed at the end of the turn in which nothing uses
  // it.
  ++builds["auto"];
  ref.onDispose([] { events << "auto disposed"; });
  return 42;
});
// keepAlive keeps this instance after its last use, so its dispose hook does not run at the end of
// the turn.
const auto keptProvider = Provider<int>(
    [](Ref& ref) {
      ref.onDispose([] { events << "kept disposed"; });
      return 1;
    },
    {.name = "kept", .keepAlive = true});

TEST_F(ProviderTest, UnusedInstancesGoAtTheEndOfTheTurn) {
  ProviderContainer c;
  c.read(autoProvider);
  c.read(keptProvider);
  EXPECT_TRUE(c.exists(autoProvider));
  // The turn ends here: auto goes and its hook logs, while kept stays.
  pumpEvents();
  EXPECT_FALSE(c.exists(autoProvider));
  EXPECT_TRUE(c.exists(keptProvider));
  EXPECT_EQ(events, QStringList{"auto disposed"});
}

TEST_F(ProviderTest, AListenerRemovedAndAddedInTheSameTurnKeepsTheInstance) {
  ProviderContainer c;
  auto first = c.listen(autoProvider, [](const int*, const int&) {});
  pumpEvents();
  // The listener closes and a new one attaches within the same turn, so at turn end the instance
  // is in use again and is not rebuilt.
  first.close();
  auto second = c.listen(autoProvider, [](const int*, const int&) {});
  pumpEvents();
  EXPECT_TRUE(c.exists(autoProvider));
  EXPECT_EQ(builds["auto"], 1);

  second.close();
  pumpEvents();
  EXPECT_FALSE(c.exists(autoProvider));
  EXPECT_EQ(events, QStringList{"auto disposed"});
}

TEST_F(ProviderTest, KeepAliveLinkHoldsTheInstanceUntilClosed) {
  // Static so that the captureless build can store the link and the test can close it later.
  static KeepAliveLink link;
  static const auto linkedProvider = Provider<int>([](Ref& ref) {
    link = ref.keepAlive();
    return 3;
  });
  ProviderContainer c;
  {
    // The subscription ends with this block; only the link keeps the instance alive across the
    // next turn.
    auto sub = c.listen(linkedProvider, [](const int*, const int&) {});
  }
  pumpEvents();
  EXPECT_TRUE(c.exists(linkedProvider));
  link.close();
  pumpEvents();
  EXPECT_FALSE(c.exists(linkedProvider));
}

TEST_F(ProviderTest, DisposeHooksRunInReverseOrderAndEndTheBuildsTimers) {
  static QPointer<QTimer> timer;
  static const auto hooksProvider = Provider<int>([](Ref& ref) {
    ref.onDispose([] { events << "first registered"; });
    ref.onDispose([] { events << "second registered"; });
    // The timer's parent is the build's lifetime object, so the timer is deleted when that build
    // ends, and the QPointer becomes null.
    timer = new QTimer(ref.lifetime());
    timer->start(1000);
    return 0;
  });
  ProviderContainer c;
  c.read(hooksProvider);
  ASSERT_TRUE(timer);
  // invalidate disposes the build synchronously; the hooks run last-registered first, before any
  // flush.
  c.invalidate(hooksProvider);
  EXPECT_EQ(events, (QStringList{"second registered", "first registered"}));
  EXPECT_FALSE(timer);  // deleted with the build
}

TEST_F(ProviderTest, AFailedBuildStaysFailedUntilInvalidated) {
  static bool fail = true;
  // The static keeps its value across repeated runs of this test, so it is reset here.
  fail = true;
  static const auto flakyProvider = Provider<int>(
      [](Ref&) {
        ++builds["flaky"];
        if (fail) throw std::runtime_error("backend down");
        return 9;
      },
      {.keepAlive = true});
  ProviderContainer c;
  EXPECT_THROW(c.read(flakyProvider), std::runtime_error);
  fail = false;
  // The stored failure is rethrown without another build, even though the builder would now
  // succeed.
  EXPECT_THROW(c.read(flakyProvider), std::runtime_error);
  EXPECT_EQ(builds["flaky"], 1);
  // Only invalidate clears the failure; the next read builds again and returns 9.
  c.invalidate(flakyProvider);
  EXPECT_EQ(c.read(flakyProvider), 9);
  EXPECT_EQ(builds["flaky"], 2);
}

TEST_F(ProviderTest, ListenersHearOfFailedBuilds) {
  static const auto failingProvider = Provider<int>([](Ref& ref) -> int {
    if (ref.watch(sourceProvider) > 1) throw std::runtime_error("too big");
    return 0;
  });
  ProviderContainer c;
  QStringList errors;
  auto sub = c.listen(failingProvider, [](const int*, const int&) {},
                      {.onError = [&](std::exception_ptr e) { errors << describeException(e); }});
  // 2 > 1 makes the watched rebuild throw, and flush delivers that error to onError.
  c.notifier(sourceProvider).setState(2);
  c.flush();
  EXPECT_EQ(errors, QStringList{"too big"});
}

// A forward declaration, so cycleA's lambda can name cycleB before cycleB is defined.
extern const Provider<int> cycleB;
const Provider<int> cycleA([](Ref& ref) { return ref.watch(cycleB) + 1; }, {.name = "cycleA"});
const Provider<int> cycleB([](Ref& ref) { return ref.watch(cycleA) + 1; }, {.name = "cycleB"});

TEST_F(ProviderTest, ACycleIsReportedNotHung) {
  ProviderContainer c;
  try {
    c.read(cycleA);
    FAIL() << "no error";
  } catch (const ProviderCycleError& e) {
    // The message joins the configured names along the cycle and repeats the first one at the end.
    EXPECT_STREQ(e.what(), "provider cycle: cycleA -> cycleB -> cycleA");
  }
}

TEST_F(ProviderTest, OverridesReplaceProvidersAndFamilies) {
  // The overrides apply to this container only. The source becomes 10, giving 20 + 30 = 50. The
  // family override also reaches roomProvider through its watch, giving "-4/x".
  ProviderContainer c(
      {sourceProvider.overrideWithValue(10),
       tenantValueProvider.overrideWith([](Ref&, const qint64& t) { return QString::number(-t); })});
  EXPECT_EQ(c.read(sumProvider), 50);
  EXPECT_EQ(c.read(tenantValueProvider(4)), "-4");
  EXPECT_EQ(c.read(roomProvider(RoomKey{4, "x"})), "-4/x");
}

TEST_F(ProviderTest, ListenersOfABuildEndWithItAndInvalidateSelfRebuilds) {
  static const auto watcherProvider = Provider<int>([](Ref& ref) {
    ++builds["watcher"];
    // A listener added during a build ends with that build, so three builds leave one listener,
    // not three.
    ref.listen(sourceProvider,
               [](const int*, const int& next) { events << QStringLiteral("saw %1").arg(next); });
    static bool once = true;
    // `once` is static, so the extra build happens only on the first build that reads 5. That
    // self-invalidation makes one more build, which finds `once` false.
    if (ref.read(sourceProvider) == 5 && std::exchange(once, false)) ref.invalidateSelf();  // one more build
    return 0;
  });
  ProviderContainer c;
  auto keep = c.listen(watcherProvider, [](const int*, const int&) {});
  c.invalidate(watcherProvider);
  c.flush();
  c.invalidate(watcherProvider);
  c.flush();
  // The watcher reads and listens but does not watch the source, so this change does not rebuild
  // it; the build count stays at 3.
  c.notifier(sourceProvider).setState(2);
  // Source listeners are called on setState itself, before any flush.
  EXPECT_EQ(events, QStringList{"saw 2"});  // one listener, not one per build
  EXPECT_EQ(builds["watcher"], 3);

  c.notifier(sourceProvider).setState(5);
  // Build 4 reads 5 and invalidates itself; flush then runs build 5.
  c.invalidate(watcherProvider);
  c.flush();
  EXPECT_EQ(builds["watcher"], 5);
}

// A listener runs once the build that changed the value is over: it may read the provider it
// listens to, or anything watching it, and what it reads is up to date.
TEST_F(ProviderTest, ListenersRunAfterTheBuildAndMayReadWhatTheyHeardOf) {
  ProviderContainer c;
  QStringList heard;
  auto keepSum = c.listen(sumProvider, [](const int*, const int&) {});
  // The listener runs after left's rebuild, so reading left inside it returns the new 4.
  auto readsItself = c.listen(leftProvider, [&](const int*, const int& next) {
    heard << QStringLiteral("left %1, read %2").arg(next).arg(c.read(leftProvider));
  });
  auto readsADependent = c.listen(leftProvider, [&](const int*, const int& next) {
    // Reading sum from inside left's listener returns the new 10, never a value mixing old and new
    // sides.
    heard << QStringLiteral("left %1, sum %2").arg(next).arg(c.read(sumProvider));
  });
  c.notifier(sourceProvider).setState(2);
  c.flush();
  EXPECT_EQ(heard, (QStringList{"left 4, read 4", "left 4, sum 10"}));
  EXPECT_EQ(c.read(sumProvider), 10);

  // The dependent the listener read still follows its sources.
  c.notifier(sourceProvider).setState(3);
  c.flush();
  EXPECT_EQ(c.read(sumProvider), 15);
  EXPECT_EQ(heard.last(), "left 6, sum 15");
}

// A hub that, while `hubReadsBack` is set, reads its own dependent: a cycle.
bool hubReadsBack = false;
extern const Provider<int> spokeProvider;
const Provider<int> hubProvider(
    [](Ref& ref) {
      const int v = ref.watch(sourceProvider);
      // `read` of the spoke, which itself watches the hub, forms hub → spoke → hub.
      if (hubReadsBack) ref.read(spokeProvider);
      return v;
    },
    {.name = "hub"});
const Provider<int> spokeProvider([](Ref& ref) { return ref.watch(hubProvider) + 100; }, {.name = "spoke"});

TEST_F(ProviderTest, ADependentThatHitACycleKeepsFollowingItsSources) {
  hubReadsBack = false;
  ProviderContainer c;
  auto keep = c.listen(spokeProvider, [](const int*, const int&) {});
  EXPECT_EQ(c.read(spokeProvider), 101);

  hubReadsBack = true;
  c.invalidate(spokeProvider);
  // Both are stale, so the read below rebuilds the hub and meets the cycle through the spoke.
  c.invalidate(hubProvider);
  EXPECT_THROW(c.read(hubProvider), ProviderCycleError);
  EXPECT_THROW(c.read(spokeProvider), ProviderCycleError);  // failed, and stays failed for now

  // The cycle is gone: the next change of the hub reaches the spoke again.
  hubReadsBack = false;
  // With the cycle gone, the rebuilt hub again reaches the spoke: 1 + 100 = 101.
  c.invalidate(hubProvider);
  c.flush();
  EXPECT_EQ(c.read(spokeProvider), 101);
  c.notifier(sourceProvider).setState(5);
  c.flush();
  // The spoke still follows source changes through the hub: 5 + 100 = 105.
  EXPECT_EQ(c.read(spokeProvider), 105);
}

// A listener called at once that throws: the caller gets the exception, and nothing stays
// subscribed, so the provider still goes when unused.
const auto brokenProvider = Provider<int>([](Ref&) -> int { throw std::runtime_error("backend down"); },
                                          {.name = "broken"});

TEST_F(ProviderTest, AnImmediateListenerThatThrowsLeavesNoSubscriptionBehind) {
  // A generic lambda, so the same throwing listener fits both the int value and the selected part.
  const auto fails = [](const auto*, const auto&) { throw std::runtime_error("listener failed"); };
  const auto failsOnError = [](std::exception_ptr) { throw std::runtime_error("listener failed"); };
  struct Case {
    const char* what;
    // The provider that must not remain in the container once the failed subscription is cleaned
    // up.
    const detail::ProviderTarget& target;
    std::function<void(ProviderContainer&)> subscribe;  // throws
  };
  // Static so the captureless build lambda can call it; each in-build case assigns it before
  // reading.
  static std::function<void(Ref&)> listenInBuild;
  static const auto listeningProvider = Provider<int>([](Ref& ref) {
    listenInBuild(ref);
    return 0;
  });
  const std::vector<Case> cases = {
      {"value", autoProvider,
       [&](ProviderContainer& c) { (void)c.listen(autoProvider, fails, {.fireImmediately = true}); }},
      {"selected part", autoProvider,
       [&](ProviderContainer& c) {
         (void)c.listen(autoProvider.select([](int v) { return v / 2; }), fails, {.fireImmediately = true});
       }},
      {"error", brokenProvider,
       [&](ProviderContainer& c) {
         (void)c.listen(brokenProvider, [](const int*, const int&) {},
                        {.fireImmediately = true, .onError = failsOnError});
       }},
      {"value, in a build", autoProvider,
       [&](ProviderContainer& c) {
         listenInBuild = [&](Ref& ref) { ref.listen(autoProvider, fails, {.fireImmediately = true}); };
         c.read(listeningProvider);
       }},
      {"error, in a build", brokenProvider,
       [&](ProviderContainer& c) {
         listenInBuild = [&](Ref& ref) {
           ref.listen(brokenProvider, [](const int*, const int&) {}, {.fireImmediately = true, .onError = failsOnError});
         };
         c.read(listeningProvider);
       }},
  };
  for (const auto& tc : cases) {
    // A fresh container per case, so an instance left behind by one case cannot hide another.
    ProviderContainer c;
    EXPECT_THROW(tc.subscribe(c), std::runtime_error) << tc.what;
    pumpEvents();
    // After the turn ends, neither the listened provider nor the building one may remain.
    EXPECT_FALSE(c.exists(tc.target)) << tc.what;
    EXPECT_FALSE(c.exists(listeningProvider)) << tc.what;
  }
}

// "Reset the selection on leave": a pane listens to the selected row and clears the selection
// when it goes. Its hook marks the row for refresh just before the row goes too.
const auto selectionProvider = StateProvider<int>([](Ref&) { return 0; }, {.name = "selection"});
const auto selectedRowProvider =
    Provider<int>([](Ref& ref) { return ref.watch(selectionProvider) * 10; }, {.name = "selectedRow"});
const auto detailPaneProvider = Provider<int>(
    [](Ref& ref) {
      // The hook keeps the container pointer so that it can reach the selection notifier at
      // disposal time.
      ProviderContainer* c = &ref.container();
      ref.listen(selectedRowProvider, [](const int*, const int&) {});
      // Resetting the selection while the pane is disposed marks selectedRow for refresh as that
      // row is itself losing its last user.
      ref.onDispose([c] { c->notifier(selectionProvider).setState(0); });
      return 1;
    },
    {.name = "detailPane"});

TEST_F(ProviderTest, AnInstanceDisposedWhileQueuedForRefreshIsLeftAlone) {
  ProviderContainer c;
  {
    auto pane = c.listen(detailPaneProvider, [](const int*, const int&) {});
    c.notifier(selectionProvider).setState(3);
    c.flush();
    EXPECT_EQ(c.read(selectedRowProvider), 30);
  }
  c.flush();  // the pane goes, its hook queues the row, and the row goes as well
  EXPECT_FALSE(c.exists(detailPaneProvider));
  EXPECT_FALSE(c.exists(selectedRowProvider));
  c.flush();  // nothing left to refresh
  pumpEvents();
  // Nothing is cached any more, so the row is built fresh from selection 0: 0 * 10.
  EXPECT_EQ(c.read(selectedRowProvider), 0);
}

#ifndef QT_NO_DEBUG
// A container belongs to the thread that created it; debug builds stop at once on use from
// another thread.
TEST(ProviderContainerDeathTest, UseFromAnotherThreadStopsDebugBuilds) {
  // The "threadsafe" style re-runs the test binary for each death check, so the thread started
  // inside it is safe to use.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ProviderContainer c;
  // The process must die with a message containing this text when a container is touched from a
  // thread other than the one that created it.
  EXPECT_DEATH(std::thread([&c] { (void)c.read(sourceProvider); }).join(), "thread that created it");
  EXPECT_DEATH(std::thread([&c] { c.flush(); }).join(), "thread that created it");
  EXPECT_EQ(c.read(sourceProvider), 1);  // its own thread is fine
}
#endif

// ---- notifiers ----

class Counter : public Notifier<int> {
 public:
  int build() override {
    ++builds["counter"];
    // The state is rebuilt from the source as source * 100; the notifier object survives these
    // rebuilds.
    return ref().watch(sourceProvider) * 100;
  }
  // Starting from 100 for source 1, this gives 101.
  void increment() { setState(state() + 1); }
};
const auto counterProvider = NotifierProvider<Counter>();

class TenantCounter : public Notifier<int> {
 public:
  // The family argument reaches the constructor, and build returns it as the first state: member 5
  // starts at 5, and adding 2 makes 7.
  explicit TenantCounter(const qint64& tenant) : tenant_(tenant) {}
  int build() override { return int(tenant_); }
  void add(int n) { setState(state() + n); }

 private:
  qint64 tenant_;
};
const auto tenantCounterProvider = NotifierProviderFamily<TenantCounter, qint64>();

TEST_F(ProviderTest, NotifierKeepsItsObjectAcrossRebuilds) {
  ProviderContainer c;
  auto sub = c.listen(counterProvider, [](const int*, const int&) {});
  Counter* first = &c.notifier(counterProvider);
  first->increment();
  EXPECT_EQ(c.read(counterProvider), 101);
  // Reading the stale notifier rebuilds it, so the state resets to 2 * 100 = 200 and the increment
  // is lost.
  c.notifier(sourceProvider).setState(2);  // rebuild resets the state, same object
  EXPECT_EQ(c.read(counterProvider), 200);
  EXPECT_EQ(&c.notifier(counterProvider), first);

  c.notifier(tenantCounterProvider(5)).add(2);
  EXPECT_EQ(c.read(tenantCounterProvider(5)), 7);
  EXPECT_EQ(c.read(tenantCounterProvider(6)), 6);
}

TEST_F(ProviderTest, ANotifierIsNotMountedAfterDisposal) {
  auto c = std::make_unique<ProviderContainer>();
  std::shared_ptr<Counter> kept =
      std::static_pointer_cast<Counter>(c->notifier(counterProvider).shared_from_this());
  EXPECT_TRUE(kept->mounted());
  // Destroying the container disposes the notifier: it reports not mounted, and setState through
  // increment throws.
  c.reset();
  EXPECT_FALSE(kept->mounted());
  EXPECT_THROW(kept->increment(), ProviderDisposedError);
}

}  // namespace
