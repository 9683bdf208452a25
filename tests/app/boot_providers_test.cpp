/*
 * Tests the boot providers, which run a module's start once per tenant and provider container. A
 * start is installed per module through ModuleBootstraps::set. eventsBootstrapProvider and
 * bootProviderFor hand out one provider per tenant, which a container builds on first read or
 * listen. The container keeps the result, error included, until the provider is invalidated or a
 * new container reads it. The tests pump the event loop until a provider's value settles; the last
 * one hangs a start's stream and resets the session scope under it.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include <QCoreApplication>
#include <QElapsedTimer>
#include "core/providers/boot_providers.h"
#include "testing/fake_backend/event_pump.h"

#include <grpcpp/support/status_code_enum.h>

#include "communicator.pb.h"
#include "core/services/grpc/providers/grpc_client_provider.h"
#include "core/services/grpc/services/grpc_gateway_service.h"
#include "core/session_scope_fixture.h"
#include "testing/fake_backend/fault_injector.h"

using namespace velmora;

namespace {

using fake::pumpUntil;

// Clears the events start when the test leaves, even on an early return from a failed assertion,
// so no later test runs a lambda that refers to this test's locals.
class BootstrapGuard {
 public:
  ~BootstrapGuard() { ModuleBootstraps::set(BootModule::events, {}); }
};

}  // namespace

TEST(BootProviders, RunOncePerTenantAndScopeAndKeepAFailureUntilInvalidated) {
  BootstrapGuard guard;
  std::map<int64_t, int> runs;
  // The first run for tenant 101 throws; fail is set false before tenant 102 is read, so 102
  // succeeds while 101 keeps its stored error.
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
  // Tenant 101 was read several times but its start ran once; tenant 102 ran once on its own.
  EXPECT_EQ(runs[101], 1);
  EXPECT_EQ(runs[102], 1);
  EXPECT_TRUE(container.read(eventsBootstrapProvider(101)).hasError());

  // Only invalidating runs it again.
  container.invalidate(eventsBootstrapProvider(101));
  (void)container.read(eventsBootstrapProvider(101));
  ASSERT_TRUE(pumpUntil([&] { return container.read(eventsBootstrapProvider(101)).hasValue(); }));
  // Invalidating rebuilt 101, now with fail false, so the count reaches 2 and the provider holds a
  // value.
  EXPECT_EQ(runs[101], 2);

  // A new scope runs it again for the same tenant.
  platform::ProviderContainer next;
  (void)next.read(eventsBootstrapProvider(101));
  ASSERT_TRUE(pumpUntil([&] { return next.read(eventsBootstrapProvider(101)).hasValue(); }));
  // next is a separate container, so tenant 101 is built afresh there, which is the third run.
  EXPECT_EQ(runs[101], 3);
}

TEST(BootProviders, AModuleWithoutBootstrapCompletesAtOnce) {
  platform::ProviderContainer container;
  // No start is set for these three modules here, so each provider settles with true without
  // calling the backend.
  for (BootModule module : {BootModule::members, BootModule::documents, BootModule::worktime}) {
    (void)container.read(bootProviderFor(module)(7));
    ASSERT_TRUE(pumpUntil([&] { return container.read(bootProviderFor(module)(7)).hasValue(); }));
    EXPECT_TRUE(*container.read(bootProviderFor(module)(7)).valueOrNull());
  }
}

namespace {

// A module's start that still waits on its stream when the scope goes (a logout resets it): the
// boot provider's build ends with the scope, the scope's calls are cancelled, and the start
// resumes, finds its scope gone and ends, for every boot slot.
class BootScopeReset : public test::SessionScopeFixture {
 protected:
  // Clears every slot's start before the fixture's own teardown, since each installed lambda holds
  // that loop pass's trace.
  void TearDown() override {
    for (BootModule module : kModules) ModuleBootstraps::set(module, {});
    SessionScopeFixture::TearDown();
  }
  static constexpr BootModule kModules[] = {BootModule::members, BootModule::events, BootModule::documents,
                                            BootModule::worktime};
};

TEST_F(BootScopeReset, AStartWaitingOnItsStreamEndsWhenTheScopeGoes) {
  signIn();
  for (BootModule module : kModules) {
    SCOPED_TRACE(bootModuleName(module).toStdString());
    struct Trace {
      int started = 0;
      int ended = 0;
      bool mountedAtEnd = true;
      std::optional<int> status;
    };
    auto trace = std::make_shared<Trace>();
    // The start reads the address stream to its end and records the gRPC status it throws and
    // whether ref is still mounted when it finishes.
    ModuleBootstraps::set(module, [trace](platform::Ref& ref, int64_t tenantId) -> QCoro::Task<void> {
      ++trace->started;
      const auto gateway = ref.read(grpcGatewayProvider);
      communicator::ProtoQuery query;
      query.set_action(communicator::EVT_QUERY_STREAM_ADDRESSES);
      try {
        auto stream = gateway->queryStream(query, tenantId);
        auto it = co_await stream.begin();
        while (it != stream.end()) co_await ++it;
      } catch (const GrpcStatusError& e) {
        trace->status = e.code();
      }
      trace->mountedAtEnd = ref.mounted();
      ++trace->ended;
    });
    // times = 1 makes only this pass's call hang, and hungCount reaches 1 once the server holds
    // it.
    backend().faults().setActionFault(communicator::EVT_QUERY_STREAM_ADDRESSES, {.hang = true, .times = 1});
    std::vector<platform::AsyncValue<bool>> published;
    auto boot = scope().listen(bootProviderFor(module)(101),
                               [&](const platform::AsyncValue<bool>*,
                                   const platform::AsyncValue<bool>& next) { published.push_back(next); });
    ASSERT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 1; }));
    ASSERT_EQ(trace->started, 1);

    // Closing the listener and then resetting container_ ends the scope while the start still
    // waits; it must resume with CANCELLED and find ref unmounted.
    boot.close();
    container_.reset();
    ASSERT_TRUE(pumpUntil([&] { return trace->ended == 1; })) << "the start was left waiting on its stream";
    EXPECT_FALSE(trace->mountedAtEnd);
    EXPECT_EQ(trace->status, std::optional<int>(static_cast<int>(grpc::StatusCode::CANCELLED)));
    // Each value the listener received must still be loading: a start whose scope is gone
    // publishes neither true nor an error.
    for (const auto& value : published) EXPECT_TRUE(value.isLoading()) << "a start of a gone scope published";
    // The server saw the call end too.
    EXPECT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 0; }));
  }
}

}  // namespace
