/*
 * Checks the platform state container's asynchronous providers, using gates that hold each build
 * until the test opens them with a value or fails them with a text. Each build of loadProvider or
 * of a Loader takes the next gate from one shared deque. So gates[0] belongs to the first build
 * and gates[1] to the one after it. The fixture empties the deque after each test, which fails any
 * build still waiting, and then pumps events so those failures are handled before the next test
 * starts.
 */
#include "platform/state/state.h"

#include "test_gate.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

using namespace velmora::platform;
using velmora::platform::testing::capture;
using velmora::platform::testing::Gate;
using velmora::platform::testing::Outcome;
using velmora::platform::testing::pumpEvents;

namespace {

// Each build of the asynchronous providers below waits at its own gate.
std::deque<std::unique_ptr<Gate<int>>> gates;
// Counts the builds of loadProvider; SetUp sets it back to zero before each test.
int asyncBuilds = 0;

// Appends a fresh gate and returns it; because the deque holds unique_ptrs, each gate keeps its
// address while a build awaits it, even as more are pushed.
Gate<int>& nextGate() {
  gates.push_back(std::make_unique<Gate<int>>());
  return *gates.back();
}

const auto inputProvider = StateProvider<int>([](Ref&) { return 0; });
// Watching inputProvider makes a change of it rebuild this provider; the result is the gate's
// value plus that offset, so gate value 2 with input 100 gives 102.
const auto loadProvider = FutureProvider<int>([](Ref& ref) -> QCoro::Task<int> {
  ++asyncBuilds;
  const int offset = ref.watch(inputProvider);
  Gate<int>& gate = nextGate();
  const int value = co_await gate.wait();
  co_return value + offset;
});
// Awaits the result of another asynchronous provider.
const auto derivedProvider = FutureProvider<int>([](Ref& ref) -> QCoro::Task<int> {
  // Because this build awaits loadProvider through ref, a restart of loadProvider rebuilds it too:
  // a load of 4 gives 40, and after the input becomes 1, the next load of 4 gives 5 and so 50.
  const int loaded = co_await ref.future(loadProvider);
  co_return loaded * 10;
});

class AsyncProviderTest : public ::testing::Test {
 protected:
  void SetUp() override { asyncBuilds = 0; }
  void TearDown() override {
    gates.clear();  // fails what still waits
    pumpEvents();
  }
};

// Gives "loading", "error" or "data", followed by the held value if there is one, so "loading 5"
// is a refresh that still shows 5.
QString show(const AsyncValue<int>& v) {
  QString kind = v.isLoading() ? "loading" : v.hasError() ? "error" : "data";
  if (v.valueOrNull()) kind += QStringLiteral(" %1").arg(*v.valueOrNull());
  return kind;
}

TEST_F(AsyncProviderTest, LoadingKeepsThePreviousValueAndErrorsToo) {
  ProviderContainer c;
  QStringList seen;
  auto sub =
      c.listen(loadProvider, [&](const AsyncValue<int>*, const AsyncValue<int>& v) { seen << show(v); },
               {.fireImmediately = true});
  gates[0]->open(5);
  c.invalidate(loadProvider);
  c.flush();
  EXPECT_TRUE(c.read(loadProvider).isRefreshing());
  gates[1]->fail("offline");
  EXPECT_EQ(c.read(loadProvider).errorText(), "offline");
  // The error keeps the value of the earlier build: first loading, then data 5, then a refresh
  // that shows 5, then the failure still carrying 5.
  EXPECT_EQ(seen, (QStringList{"loading", "data 5", "loading 5", "error 5"}));
}

TEST_F(AsyncProviderTest, TheResultOfASupersededBuildIsDropped) {
  ProviderContainer c;
  auto sub = c.listen(loadProvider, [](const AsyncValue<int>*, const AsyncValue<int>&) {});
  c.notifier(inputProvider).setState(100);  // rebuild while the first build still waits
  c.flush();
  ASSERT_EQ(gates.size(), 2u);
  gates[1]->open(2);
  gates[0]->open(1);  // late answer of the first build
  // Only the rebuild's answer counts, 2 plus input 100; the first build's 1, opened afterwards,
  // leaves the state unchanged.
  EXPECT_EQ(show(c.read(loadProvider)), "data 102");
}

TEST_F(AsyncProviderTest, AwaitingAnotherProviderRebuildsWhenItRestarts) {
  ProviderContainer c;
  auto sub = c.listen(derivedProvider, [](const AsyncValue<int>*, const AsyncValue<int>&) {});
  EXPECT_TRUE(c.read(derivedProvider).isLoading());
  gates[0]->open(4);
  pumpEvents();
  EXPECT_EQ(show(c.read(derivedProvider)), "data 40");

  c.notifier(inputProvider).setState(1);
  c.flush();
  EXPECT_EQ(show(c.read(derivedProvider)), "loading 40");
  gates[1]->open(4);
  pumpEvents();
  EXPECT_EQ(show(c.read(derivedProvider)), "data 50");
}

TEST_F(AsyncProviderTest, AwaitingFromOutsideGetsTheResultOrTheError) {
  ProviderContainer c;
  Outcome<int> ok;
  auto first = capture(c.future(loadProvider), &ok);
  gates[0]->open(8);
  pumpEvents();
  EXPECT_TRUE(ok.done);
  EXPECT_EQ(ok.value, 8);
  // A future awaited from outside holds the provider only until it answers, so the second call
  // starts a new build that waits at gates[1].
  EXPECT_FALSE(c.exists(loadProvider));  // nothing holds it any more

  Outcome<int> failing;
  auto second = capture(c.future(loadProvider), &failing);
  gates[1]->fail("no network");
  pumpEvents();
  EXPECT_TRUE(failing.done);
  EXPECT_EQ(failing.error, "no network");
}

// ---- async notifier ----

class Loader : public AsyncNotifier<int> {
 public:
  explicit Loader(const qint64& tenant) : tenant_(tenant) {}
  QCoro::Task<int> build() override {
    const int v = co_await nextGate().wait();
    co_return v + int(tenant_);
  }
  QCoro::Task<void> reload() {
    auto self = keepSelf();
    // Marks the notifier as loading while keeping its current value. The mounted check after the
    // await leaves the state alone once the container that owns the notifier has been disposed.
    setState(AsyncValue<int>::loading().withPrevious(state()));
    const int v = co_await nextGate().wait();
    if (!mounted()) co_return;
    setState(AsyncValue<int>::data(v));
  }

 private:
  qint64 tenant_;
};
// A family keyed by tenant: loaderProvider(3) builds a Loader with tenant 3, so gate value 1 gives
// 4.
const auto loaderProvider = AsyncNotifierProviderFamily<Loader, qint64>();

TEST_F(AsyncProviderTest, AsyncNotifierReloadsWithItsValueKept) {
  ProviderContainer c;
  auto sub = c.listen(loaderProvider(3), [](const AsyncValue<int>*, const AsyncValue<int>&) {});
  gates[0]->open(1);
  EXPECT_EQ(show(c.read(loaderProvider(3))), "data 4");
  auto reload = c.notifier(loaderProvider(3)).reload();
  EXPECT_EQ(show(c.read(loaderProvider(3))), "loading 4");
  gates[1]->open(9);
  EXPECT_EQ(show(c.read(loaderProvider(3))), "data 9");
}

TEST_F(AsyncProviderTest, AMethodFinishingAfterDisposalChangesNothing) {
  auto c = std::make_unique<ProviderContainer>();
  {
    auto sub = c->listen(loaderProvider(1), [](const AsyncValue<int>*, const AsyncValue<int>&) {});
  }
  gates[0]->open(1);
  auto reload = c->notifier(loaderProvider(1)).reload();
  // Destroying the container while reload awaits gates[1] must not keep the task from finishing
  // once that gate opens.
  c.reset();  // disposed while the reload waits
  gates[1]->open(5);
  EXPECT_TRUE(reload.isReady());
}

// ---- stream ----

struct Ticker {
  std::function<void(int)> send;
};
Ticker ticker;

const auto tickProvider = StreamProvider<int>([](Ref& ref, StreamSink<int> sink) {
  // The global holds a sender into this build's sink so the test can push events. The copy taken
  // before invalidation still points at the old build's sink, which the rebuilt provider no longer
  // reads.
  ticker.send = [sink](int v) { sink.add(v); };
  ref.onDispose([] { ticker.send = nullptr; });
});

TEST_F(AsyncProviderTest, StreamProviderShowsTheLatestEvent) {
  ProviderContainer c;
  auto sub = c.listen(tickProvider, [](const AsyncValue<int>*, const AsyncValue<int>&) {});
  EXPECT_TRUE(c.read(tickProvider).isLoading());
  ticker.send(1);
  ticker.send(2);
  EXPECT_EQ(show(c.read(tickProvider)), "data 2");
  auto sendAfterRebuild = ticker.send;
  c.invalidate(tickProvider);
  c.flush();
  EXPECT_EQ(show(c.read(tickProvider)), "loading 2");
  sendAfterRebuild(7);  // the old build's sink: dropped
  EXPECT_EQ(show(c.read(tickProvider)), "loading 2");
  ticker.send(3);
  EXPECT_EQ(show(c.read(tickProvider)), "data 3");
}

}  // namespace
