#include <gtest/gtest.h>

#include <stdexcept>

#include "core/providers/boot_providers.h"
#include <QCoreApplication>
#include <QElapsedTimer>

using namespace velmora;

namespace {

bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 3000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

class BootstrapGuard {
 public:
  ~BootstrapGuard() { ModuleBootstraps::set(BootModule::events, {}); }
};

}  // namespace

TEST(BootProviders, RunOncePerTenantAndScopeAndKeepAFailureUntilInvalidated) {
  BootstrapGuard guard;
  std::map<int64_t, int> runs;
  bool fail = true;
  ModuleBootstraps::set(BootModule::events, [&](platform::Ref&, int64_t tenant) -> QCoro::Task<void> {
    ++runs[tenant];
    if (fail) throw std::runtime_error("events failed");
    co_return;
  });
  platform::ProviderContainer container;
  auto sub1 = container.listen(eventsBootstrapProvider(101), [](const auto*, const auto&) {});
  ASSERT_TRUE(pumpUntil([&] { return !container.read(eventsBootstrapProvider(101)).isLoading(); }));
  EXPECT_TRUE(container.read(eventsBootstrapProvider(101)).hasError());

  // Reading again does not run it again; another tenant runs on its own.
  (void)container.read(eventsBootstrapProvider(101));
  fail = false;
  (void)container.read(eventsBootstrapProvider(102));
  ASSERT_TRUE(pumpUntil([&] { return container.read(eventsBootstrapProvider(102)).hasValue(); }));
  EXPECT_EQ(runs[101], 1);
  EXPECT_EQ(runs[102], 1);
  EXPECT_TRUE(container.read(eventsBootstrapProvider(101)).hasError());

  // Only invalidating runs it again.
  container.invalidate(eventsBootstrapProvider(101));
  (void)container.read(eventsBootstrapProvider(101));
  ASSERT_TRUE(pumpUntil([&] { return container.read(eventsBootstrapProvider(101)).hasValue(); }));
  EXPECT_EQ(runs[101], 2);

  // A new scope runs it again for the same tenant.
  platform::ProviderContainer next;
  (void)next.read(eventsBootstrapProvider(101));
  ASSERT_TRUE(pumpUntil([&] { return next.read(eventsBootstrapProvider(101)).hasValue(); }));
  EXPECT_EQ(runs[101], 3);
}

TEST(BootProviders, AModuleWithoutBootstrapCompletesAtOnce) {
  platform::ProviderContainer container;
  for (BootModule module : {BootModule::members, BootModule::documents, BootModule::worktime}) {
    (void)container.read(bootProviderFor(module)(7));
    ASSERT_TRUE(pumpUntil([&] { return container.read(bootProviderFor(module)(7)).hasValue(); }));
    EXPECT_TRUE(*container.read(bootProviderFor(module)(7)).valueOrNull());
  }
}
