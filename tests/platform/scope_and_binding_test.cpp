/*
 * Checks how a resettable scope replaces its provider container and how widget bindings follow
 * providers. The reset tests build a three-deep chain of keep-alive providers plus a state cache,
 * trigger the reset through resetScopeProvider, and check the disposal order, the reset counter
 * and signal, and that the new container starts fresh. The handle tests end a scope or an owner in
 * several ways and check what ScopeHandle and ScopeGuard still hand out. The binding tests check
 * coalesced refreshes, disposal at the end of the turn, and that a deleted widget gets nothing.
 */
#include "platform/state/state.h"

#include "test_gate.h"

#include <QLabel>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

using namespace velmora::platform;
using velmora::platform::testing::pumpEvents;

namespace {

// Shared by the onDispose callbacks so a test can assert the order of disposals; each test that
// reads it clears it first.
QStringList log;

// A chain: session <- tenant data <- view model, plus an unrelated cache.
const auto sessionProvider = Provider<int>(
    [](Ref& ref) {
      ref.onDispose([] { log << "session"; });
      return 1;
    },
    {.name = "session", .keepAlive = true});
const auto tenantDataProvider = Provider<int>(
    [](Ref& ref) {
      ref.onDispose([] { log << "tenant data"; });
      return ref.watch(sessionProvider) + 1;
    },
    {.name = "tenantData", .keepAlive = true});
const auto viewModelProvider = Provider<int>(
    [](Ref& ref) {
      ref.onDispose([] { log << "view model"; });
      return ref.watch(tenantDataProvider) + 1;
    },
    {.name = "viewModel", .keepAlive = true});
const auto cacheProvider = StateProvider<QString>([](Ref&) { return QString("empty"); }, {.keepAlive = true});

TEST(ResettableProviderScopeTest, ResetDisposesDependentsFirstAndStartsEmpty) {
  log.clear();
  int outside = 5;  // state outside the scope survives
  ResettableProviderScope scope;
  QList<int> resets;
  QObject::connect(&scope, &ResettableProviderScope::containerReset, [&](int counter) { resets << counter; });
  // Reading the view model builds its whole chain, so all three providers exist in the container
  // before the reset.
  scope.container().read(viewModelProvider);
  // The cache is moved off its initial value so the assertion after the reset can tell a fresh
  // container from the old one.
  scope.container().notifier(cacheProvider).setState("filled");

  // The provider's value is a callable; calling it is what triggers the reset.
  scope.container().read(resetScopeProvider)();
  EXPECT_EQ(scope.counter(), 1);
  EXPECT_EQ(resets, QList<int>{1});
  // Dependents are disposed before what they watch: view model, then tenant data, then session.
  EXPECT_EQ(log, (QStringList{"view model", "tenant data", "session"}));
  EXPECT_FALSE(scope.container().exists(sessionProvider));
  // "empty" comes from the cache provider's builder, so the "filled" state did not carry over into
  // the new container.
  EXPECT_EQ(scope.container().read(cacheProvider), "empty");
  EXPECT_EQ(outside, 5);
  // Lets the end-of-turn work run while the scope still exists.
  pumpEvents();
}

TEST(ResettableProviderScopeTest, AResetFromInsideAListenerIsSafe) {
  ResettableProviderScope scope;
  // The listener resets the very container that is notifying it.
  auto sub = scope.container().listen(cacheProvider, [&](const QString*, const QString& v) {
    if (v == "logout") scope.container().read(resetScopeProvider)();
  });
  // The counter is checked right after setState with no event pump, so the listener and the reset
  // both ran inside this call.
  scope.container().notifier(cacheProvider).setState("logout");
  EXPECT_EQ(scope.counter(), 1);
  // The subscription belongs to the container that was replaced, so it is closed after that
  // container has ended.
  sub.close();  // closing after the reset is harmless
  pumpEvents();
}

// What a coroutine that awaited across a reset or the end of the application gets from its handles:
// the scope it started in only while that scope lives, never the one that replaced it.
TEST(ScopeHandleTest, HandsOutTheScopeOnlyWhileItLives) {
  // One way an ending can happen, and whether the handle and the guard should still hand out their
  // targets afterwards.
  struct Case {
    const char* name;
    std::function<void(std::unique_ptr<ResettableProviderScope>&, std::unique_ptr<QLabel>&)> end;
    bool containerAlive;
    bool ownerAlive;
  };
  const std::vector<Case> cases = {
      {"nothing happened", [](auto&, auto&) {}, true, true},
      {"reset (sign-out, tenant switch)", [](auto& scope, auto&) { scope->reset(); }, false, false},
      {"reset from inside the container",
       [](auto& scope, auto&) { scope->container().read(resetScopeProvider)(); }, false, false},
      {"scope destroyed (application ends)", [](auto& scope, auto&) { scope.reset(); }, false, false},
      {"owner destroyed", [](auto&, auto& owner) { owner.reset(); }, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto scope = std::make_unique<ResettableProviderScope>();
    auto owner = std::make_unique<QLabel>();
    // Kept as a raw pointer so it can be compared after the scope has replaced or destroyed its
    // container.
    ProviderContainer* started = &scope->container();
    const ScopeHandle handle(started);
    // The guard is tied to both the starting container and the owner widget, so losing either one
    // empties it.
    const ScopeGuard<QLabel> guard(started, owner.get());
    ASSERT_EQ(handle.container(), started);
    ASSERT_EQ(guard.get(), owner.get());

    c.end(scope, owner);
    // The handle follows only the container, so destroying the owner alone leaves it alive.
    EXPECT_EQ(handle.alive(), c.containerAlive);
    EXPECT_EQ(handle.container() == started, c.containerAlive);
    EXPECT_EQ(guard.alive(), c.ownerAlive);
    // An empty guard reports no container, even when that container still lives.
    EXPECT_EQ(guard.container() != nullptr, c.ownerAlive);
    // The replacement of a reset scope is a different scope: the handle never hands it out.
    if (scope && !c.containerAlive) {
      // Runs only when the scope object survived but its container ended, that is, after a reset.
      EXPECT_NE(handle.container(), &scope->container());
    }
    pumpEvents();  // the ended container is freed at the end of the turn; the handle stays empty
    EXPECT_EQ(handle.alive(), c.containerAlive);
  }
  // A handle made without a container is never alive.
  EXPECT_FALSE(ScopeHandle().alive());
}

TEST(ResettableProviderScopeTest, OutsideAScopeTheResetIsNotImplemented) {
  ProviderContainer c;
  // Only a ResettableProviderScope supplies resetScopeProvider; in a plain container, reading it
  // throws.
  EXPECT_THROW(c.read(resetScopeProvider), ProviderNotImplementedError);
}

// ---- widget binding ----

const auto nameProvider = StateProvider<QString>([](Ref&) { return QString("Ada"); });
// Watches the name provider, so each name change invalidates the greeting.
const auto greetingProvider = Provider<QString>([](Ref& ref) { return "Hello " + ref.watch(nameProvider); });
const auto otherProvider = Provider<int>([](Ref& ref) {
  ref.onDispose([] { log << "other disposed"; });
  return 1;
});

class Greeting : public QLabel {
 public:
  bool showOther = true;
  int refreshes = 0;
  // The binding is declared after showOther and refreshes, so both are set before it is built with
  // this widget and the refresh callback.
  explicit Greeting(QWidget* parent = nullptr) : QLabel(parent), binding(this, [this] { refresh(); }) {}
  void refresh() {
    ++refreshes;
    // Watching through the binding is what subscribes this widget to the provider.
    QString text = binding.watch(greetingProvider);
    // The other provider is watched only while showOther is true, so turning it off drops the
    // widget's only watch of it.
    if (showOther) text += QString::number(binding.watch(otherProvider));
    setText(text);
  }
  ConsumerBinding binding;
};

TEST(ConsumerBindingTest, AWidgetRefreshesOncePerTurnAndNeverAfterItIsGone) {
  log.clear();
  ProviderContainer c;
  QWidget root;
  // The greeting is created as a child of root, and its binding, given no container, reads from
  // the one set on root here.
  setProviderContainer(&root, &c);
  auto* greeting = new Greeting(&root);
  // The first build is explicit and counts as refresh number one.
  greeting->binding.rebuild();
  EXPECT_EQ(greeting->text(), "Hello Ada1");

  c.notifier(nameProvider).setState("Bob");
  c.notifier(nameProvider).setState("Cy");
  pumpEvents();
  EXPECT_EQ(greeting->text(), "Hello Cy1");
  // Two changes in one turn give a single refresh: the initial build plus one batched refresh
  // makes 2.
  EXPECT_EQ(greeting->refreshes, 2);

  greeting->showOther = false;  // watched no more: the instance goes at the end of the turn
  c.notifier(nameProvider).setState("Di");
  pumpEvents();
  // Only the provider that lost its watcher is disposed; the greeting is still watched.
  EXPECT_EQ(log, QStringList{"other disposed"});

  QPointer<Greeting> gone = greeting;
  c.notifier(nameProvider).setState("Ed");
  // The widget is deleted while the refresh for the name change is still queued; the pump below
  // must not call into it.
  delete greeting;  // a refresh is pending
  pumpEvents();
  EXPECT_FALSE(gone);
  // With its only watcher gone, the greeting provider is removed from the container too.
  EXPECT_FALSE(c.exists(greetingProvider));
}

TEST(ConsumerBindingTest, ListenersStopWithTheWidget) {
  ProviderContainer c;
  QStringList heard;
  {
    QWidget widget;
    // The container is given directly and there is no refresh callback, so only the listener is
    // used.
    ConsumerBinding binding(&widget, nullptr, &c);
    binding.listen(nameProvider, [&](const QString*, const QString& next) { heard << next; });
    c.notifier(nameProvider).setState("Bob");
  }
  // The binding and widget ended with the block, so this change does not reach the listener.
  c.notifier(nameProvider).setState("Cy");
  EXPECT_EQ(heard, QStringList{"Bob"});
}

}  // namespace
