#include <gtest/gtest.h>

#include <stdexcept>

#include <QCoreApplication>
#include <QElapsedTimer>
#include "core/providers/boot_providers.h"
#include "testing/fake_backend/event_pump.h"

using namespace velmora;

namespace {

using fake::pumpUntil;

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
