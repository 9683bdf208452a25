#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include "wire/any_packing.h"
#include <gtest/gtest.h>

#include "core/logging/app_logger.h"
#include "features/account/data/account_repository.h"
#include "features/account/provider/account_provider.h"
#include "session_scope_fixture.h"
#include "tenant.pb.h"

namespace velmora::test {
namespace {

const TenantModel kStMartin{101, QStringLiteral("Pfarrei St. Martin")};
const TenantModel kHeiligKreuz{102, QStringLiteral("Pfarrei Heilig Kreuz")};

class TenantsTest : public SessionScopeFixture {
 protected:
  std::shared_ptr<GrpcGatewayService> sharedGateway() {
    (void)gateway();
    return std::shared_ptr<GrpcGatewayService>(gateway_.get(), [](GrpcGatewayService*) {});
  }
  std::vector<std::string> tenantHeadersOfTenantQueries() {
    std::vector<std::string> out;
    for (const auto& call : backend().calls()) {
      if (call.action() == communicator::PROF_QUERY_STREAM_TENANTS) out.push_back(call.header("tenant-id"));
    }
    return out;
  }
};

TEST_F(TenantsTest, ErrorItemsAreSkippedAndTheOtherTenantsStillAppear) {
  signIn();
  AccountRepository repository(sharedGateway());
  struct Case {
    const char* name;
    std::vector<int> errorPositions;
    std::vector<TenantModel> expected;
  };
  const Case cases[] = {
      {"no error", {}, {kStMartin, kHeiligKreuz}},
      {"error first", {0}, {kStMartin, kHeiligKreuz}},
      {"error between the tenants", {1}, {kStMartin, kHeiligKreuz}},
      {"only errors after the first", {1, 2}, {kStMartin, kHeiligKreuz}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake::ActionFault fault;
    for (int position : c.errorPositions) {
      fault.errorItems.push_back(fake::ErrorItem{.position = position, .code = communicator::DATA_NOT_FOUND});
    }
    fault.times = 1;
    if (!c.errorPositions.empty()) backend().faults().setActionFault(communicator::PROF_QUERY_STREAM_TENANTS, fault);
    EXPECT_EQ(run(repository.fetchTenantsAsync(101)), c.expected);
  }
}

TEST_F(TenantsTest, EveryItemStreamDeliversFailingItemsInPlaceWhileTheStoppingOneDoesNot) {
  signIn();
  auto collect = [&](bool everyItem) {
    fake::ActionFault fault;
    fault.errorItems = {fake::ErrorItem{.position = 1, .code = communicator::DATA_NOT_FOUND, .message = "gone"}};
    fault.times = 1;
    backend().faults().setActionFault(communicator::PROF_QUERY_STREAM_TENANTS, fault);
    communicator::ProtoQuery query;
    query.set_action(communicator::PROF_QUERY_STREAM_TENANTS);
    velmora::proto::packInto(query.mutable_data(), tenant::ProtoTenant());
    auto stream = everyItem ? gateway().queryStreamAll(query, 101) : gateway().queryStream(query, 101);
    return run([](QCoro::AsyncGenerator<communicator::ProtoQuery> s) -> QCoro::Task<std::vector<std::string>> {
      std::vector<std::string> seen;
      auto it = co_await s.begin();
      while (it != s.end()) {
        const auto& item = *it;
        if (item.has_error() && item.error().code() != communicator::ERROR_NONE) {
          seen.push_back("error:" + item.error().message());
        } else {
          tenant::ProtoTenant t;
          velmora::proto::tryUnpackInto(item.data(), &t);
          seen.push_back(std::to_string(t.id()));
        }
        co_await ++it;
      }
      co_return seen;
    }(std::move(stream)));
  };
  EXPECT_EQ(collect(true), (std::vector<std::string>{"101", "error:gone", "102"}));
  EXPECT_EQ(collect(false), (std::vector<std::string>{"101", "error:gone"}));
}

TEST_F(TenantsTest, ABrokenStreamIsLoggedAndFailsTheList) {
  signIn();
  std::vector<DebugLogEntry> logs;
  int sink = 0;
  AppLogger::attachDebugSink(&sink, [&](const DebugLogEntry& e) { logs.push_back(e); });
  fake::ActionFault fault;
  fault.grpcStatus = grpc::StatusCode::INTERNAL;  // not repeated
  fault.grpcMessage = "boom";
  fault.statusAfterItems = 1;
  backend().faults().setActionFault(communicator::PROF_QUERY_STREAM_TENANTS, fault);
  AccountRepository repository(sharedGateway());
  EXPECT_ANY_THROW(run(repository.fetchTenantsAsync(101)));
  AppLogger::detachDebugSink(&sink);
  const auto entry = std::find_if(logs.begin(), logs.end(), [](const DebugLogEntry& e) {
    return e.message == "Stream-Abbruch oder Verbindungsfehler";
  });
  ASSERT_NE(entry, logs.end());
  EXPECT_EQ(entry->level, LogLevel::error);
  EXPECT_EQ(entry->source, "[AuccountRepository/fetchTenantsAsync]");
  EXPECT_EQ(entry->sourceType, LogSourceType::client);
}

TEST_F(TenantsTest, TheProviderFollowsTheActiveTenantAndIsEmptyWithoutSession) {
  // Without a session the list is empty and nothing is asked.
  {
    auto subscription = scope().listen(tenantsProvider, [](const auto*, const auto&) {});
    pumpUntil([&] { return !scope().read(tenantsProvider).isLoading(); });
    const auto none = scope().read(tenantsProvider);
    ASSERT_TRUE(none.hasValue());
    EXPECT_TRUE(none.valueOrNull()->empty());
    EXPECT_TRUE(tenantHeadersOfTenantQueries().empty());
  }
  container_.reset();

  signIn();
  ASSERT_TRUE(settledSession().hasValue());
  auto subscription = scope().listen(tenantsProvider, [](const auto*, const auto&) {});
  ASSERT_TRUE(pumpUntil([&] { return scope().read(tenantsProvider).kind() == platform::AsyncValue<std::vector<TenantModel>>::Kind::data; }));
  EXPECT_EQ(*scope().read(tenantsProvider).valueOrNull(), (std::vector<TenantModel>{kStMartin, kHeiligKreuz}));

  sessionManager().setActiveTenant(102);
  ASSERT_TRUE(pumpUntil([&] { return tenantHeadersOfTenantQueries().size() == 2; }));
  ASSERT_TRUE(pumpUntil([&] { return scope().read(tenantsProvider).kind() == platform::AsyncValue<std::vector<TenantModel>>::Kind::data; }));
  EXPECT_EQ(tenantHeadersOfTenantQueries(), (std::vector<std::string>{"101", "102"}));
  EXPECT_EQ(scope().read(tenantsProvider).valueOrNull()->size(), 2u);
}

}  // namespace
}  // namespace velmora::test
