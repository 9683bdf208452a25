/*
 * Tests how GlobalEventDispatcher forwards pushed commands to per-module handlers by action range.
 * It also tests the error bus and error log providers and the success and failure forms of
 * RepoResult. Module handlers are registered through static calls, so the fixture records each
 * forwarded module and action into received and removes its handlers after every test.
 */
#include "core/services/grpc/services/global_event_dispatcher.h"

#include <gtest/gtest.h>

#include "core/providers/super_global_provider.h"
#include "core/services/grpc/providers/global_event_dispatcher_provider.h"
#include "core/utils/repo_result.h"
#include "platform/state/provider_container.h"

namespace velmora::test {
namespace {

struct Received {
  PushModule module;
  int action;
};

class GlobalEventDispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each lambda captures its own module, so received shows which handler ran, not only that one
    // did.
    for (PushModule module : {PushModule::documents, PushModule::events, PushModule::worktime}) {
      GlobalEventDispatcher::registerModuleDispatcher(
          module, [this, module](platform::Ref&, communicator::ProtoAction action, const communicator::ProtoCommand&) {
            received.push_back({module, action});
          });
    }
  }
  // Registrations outlive the fixture, so all three are removed to keep a later test's dispatcher
  // from calling into a destroyed fixture.
  void TearDown() override {
    for (PushModule module : {PushModule::documents, PushModule::events, PushModule::worktime}) {
      GlobalEventDispatcher::unregisterModuleDispatcher(module);
    }
  }
  std::vector<Received> received;
};

TEST_F(GlobalEventDispatcherTest, ForwardsByActionRange) {
  struct Case {
    int action;
    std::optional<PushModule> module;
  };
  // Only narrow ranges are forwarded: 151–154 to documents, 250–252 to events and 450–451 to
  // worktime. Their neighbours 150, 155, 249, 253, 449 and 452, as well as 0 and 851, reach no
  // handler.
  const std::vector<Case> cases{
      {150, std::nullopt},           {151, PushModule::documents}, {152, PushModule::documents},
      {153, PushModule::documents},  {154, PushModule::documents}, {155, std::nullopt},
      {249, std::nullopt},           {250, PushModule::events},    {251, PushModule::events},
      {252, PushModule::events},     {253, std::nullopt},          {449, std::nullopt},
      {450, PushModule::worktime},   {451, PushModule::worktime},  {452, std::nullopt},
      {0, std::nullopt},             {851, std::nullopt},
  };
  platform::ProviderContainer container;
  auto& dispatcher = container.notifier(globalEventDispatcherProvider);
  for (const auto& c : cases) {
    // Cleared per case so each expectation sees only what the current action produced.
    received.clear();
    communicator::ProtoCommand command;
    command.set_action(static_cast<communicator::ProtoAction>(c.action));
    dispatcher.handleMessage(command.action(), command);
    if (!c.module) {
      EXPECT_TRUE(received.empty()) << c.action;
      continue;
    }
    ASSERT_EQ(received.size(), 1u) << c.action;
    EXPECT_EQ(received[0].module, *c.module) << c.action;
    EXPECT_EQ(received[0].action, c.action);
  }
}

TEST_F(GlobalEventDispatcherTest, AFailingModuleDoesNotEscapeAndMissingModulesDrop) {
  // Replacing the events handler with one that throws and removing worktime shows that
  // handleMessage absorbs a handler's exception and drops an action whose module has no handler.
  GlobalEventDispatcher::registerModuleDispatcher(
      PushModule::events, [](platform::Ref&, communicator::ProtoAction, const communicator::ProtoCommand&) {
        throw std::runtime_error("boom");
      });
  GlobalEventDispatcher::unregisterModuleDispatcher(PushModule::worktime);
  platform::ProviderContainer container;
  auto& dispatcher = container.notifier(globalEventDispatcherProvider);
  EXPECT_NO_THROW(dispatcher.handleMessage(communicator::EVT_COMMAND_ROOM, communicator::ProtoCommand()));
  EXPECT_NO_THROW(dispatcher.handleMessage(communicator::WT_COMMAND_HOUR_DATA, communicator::ProtoCommand()));
  // The throwing handler records nothing, so received stays empty.
  EXPECT_TRUE(received.empty());
}

// Each show emits a new event with the next id, starting at 0, even for a repeated message, so
// listeners see both. The log keeps the latest 200: adding ids 0 to 200 drops id 0 and leaves 1
// through 200.
TEST(ErrorBusTest, EveryShowIsANewEventAndTheLogKeeps200) {
  platform::ProviderContainer container;
  std::vector<ErrorEvent> seen;
  auto subscription = container.listen(errorBusProvider, [&](const std::optional<ErrorEvent>*,
                                                             const std::optional<ErrorEvent>& next) {
    if (next) seen.push_back(*next);
  });
  EXPECT_FALSE(container.read(errorBusProvider).has_value());
  container.notifier(errorBusProvider).show("Felder konnten nicht geladen werden.");
  container.notifier(errorBusProvider).show("Felder konnten nicht geladen werden.");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].id, 0);
  EXPECT_EQ(seen[1].id, 1);
  EXPECT_EQ(seen[1].message, "Felder konnten nicht geladen werden.");

  auto& log = container.notifier(errorLogProvider);
  for (int i = 0; i < 201; ++i) log.add(ErrorEvent{QString::number(i), i});
  const auto entries = container.read(errorLogProvider);
  ASSERT_EQ(entries.size(), 200u);
  EXPECT_EQ(entries.front().id, 1);
  EXPECT_EQ(entries.back().id, 200);
  EXPECT_FALSE(container.read(debugConsoleVisibleProvider));
}

// A ProtoError without a code counts as success, since its code is then ERROR_NONE, which is 0.
// failureMessage builds a local error with code 41 and the given text.
TEST(RepoResultTest, SuccessAndFailureForms) {
  const auto empty = RepoResult<int>::successEmpty();
  EXPECT_TRUE(empty.isSuccess());
  EXPECT_FALSE(empty.data().has_value());
  EXPECT_FALSE(empty.message().has_value());

  communicator::ProtoError none;
  none.set_message("not an error");
  EXPECT_TRUE(RepoResult<int>::failure(none).isSuccess());

  const auto local = RepoResult<int>::failureMessage("x");
  EXPECT_TRUE(local.isFailure());
  EXPECT_EQ(local.error()->code(), 41);
  EXPECT_EQ(local.message(), QStringLiteral("x"));

  communicator::ProtoError notFound;
  notFound.set_code(communicator::DATA_NOT_FOUND);
  const auto server = RepoResult<int>::failure(notFound);
  EXPECT_TRUE(server.isFailure());
  EXPECT_FALSE(server.data().has_value());
  EXPECT_EQ(RepoResult<int>::success(5).data(), 5);
}

}  // namespace
}  // namespace velmora::test
