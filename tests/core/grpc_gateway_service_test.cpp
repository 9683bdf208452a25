/*
 * Drives GrpcGatewayService and GrpcDataClient against the fake backend, covering what each call
 * carries and how failures are handled. That includes the bearer, tenant, correlation, deadline
 * and build headers, the tenant override, and action-to-service routing. It also covers the single
 * repeat of unary queries after transient transport faults, refresh-and-repeat after
 * UNAUTHENTICATED, error items and repeats on streams, cancellation on dispose and client
 * teardown, and the connect time-out. Helpers register canned answers, drain streams, and step a
 * virtual clock over the pause before a repeat; the fixture restores the static clock and connect
 * time-out after each test.
 */
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "backend_access_test_support.h"
#include "core/services/grpc/helper/grpc_retry_handler.h"
#include "support/grpc_relay.h"

namespace velmora::test {
namespace {

using communicator::ProtoCommand;
using communicator::ProtoQuery;

// Only the action is set, which is enough for the fake backend to pick the handler registered for
// it.
ProtoQuery queryFor(int action) {
  ProtoQuery q;
  q.set_action(static_cast<communicator::ProtoAction>(action));
  return q;
}

// Answers a query action with `count` items whose getId counts from 1.
void serveItems(fake::FakeBackend& backend, int action, int count) {
  // Each item echoes the requested action and gets getId 1 to count, so tests can check order and
  // completeness; an action fault set on the backend alters these answers.
  backend.registry().onQuery(action, [count](const fake::RequestContext&, const ProtoQuery& r) {
    std::vector<ProtoQuery> items;
    for (int i = 1; i <= count; ++i) {
      ProtoQuery item;
      item.set_action(r.action());
      item.set_getid(i);
      items.push_back(item);
    }
    return items;
  });
}

// Reads the stream item by item on the event loop until its end, keeping error items as ordinary
// entries; a GrpcStatusError thrown by the stream passes out to the caller.
std::vector<ProtoQuery> collect(QCoro::AsyncGenerator<ProtoQuery> stream) {
  return run([](QCoro::AsyncGenerator<ProtoQuery> s) -> QCoro::Task<std::vector<ProtoQuery>> {
    std::vector<ProtoQuery> out;
    auto it = co_await s.begin();
    while (it != s.end()) {
      out.push_back(*it);
      co_await ++it;
    }
    co_return out;
  }(std::move(stream)));
}

std::vector<fake::RecordedCall> callsFor(fake::FakeBackend& backend, int action) {
  return backend.recorder().callsWithAction(action);
}

// Runs a query to its end on the virtual clock. When the gateway waits before a repeat, `onPause`
// sees the calls made so far and then the clock moves over the pause.
struct QueryOutcome {
  // threw and status hold the GrpcStatusError the query ended with, if any; paused is set once the
  // gateway was seen waiting on a timer before a repeat.
  bool threw = false;
  int status = 0;
  bool paused = false;
};

class GrpcGatewayServiceTest : public BackendAccessFixture {
 protected:
  // Clock and connect time-out are static settings, so both are put back; otherwise they would
  // carry over into the next test.
  void TearDown() override {
    AppTime::setClock(nullptr);
    BackendAccessFixture::TearDown();
    GrpcChannelFactory::setConnectTimeout(GrpcChannelFactory::kConnectTimeout);
  }

  // Puts the application clock on virtual time (starting now, so stored tokens stay valid).
  platform::FakeClock& virtualTime() {
    clock_ = std::make_unique<platform::FakeClock>(QDateTime::currentDateTimeUtc());
    // clock_ keeps the FakeClock alive while AppTime points at it, and TearDown removes that
    // pointer before the member is destroyed.
    AppTime::setClock(clock_.get());
    return *clock_;
  }

  QueryOutcome queryThroughPauses(platform::FakeClock& clock, int action,
                                  const std::function<void()>& onPause = {}) {
    QueryOutcome outcome;
    bool done = false;
    // done is set whether the query succeeded or threw a status error, which ends the loop below.
    auto runner = [&]() -> QCoro::Task<void> {
      try {
        co_await gateway().query(queryFor(action), 101);
      } catch (const GrpcStatusError& e) {
        outcome.threw = true;
        outcome.status = e.code();
      }
      done = true;
    };
    auto task = runner();
    while (!done) {
      // Pumps until the query has finished or the gateway has started a timer, which is the pause
      // before a repeat; 30 s bounds the wait.
      EXPECT_TRUE(pumpUntil([&] { return done || clock.activeTimers() > 0; }, 30'000));
      // If pumping timed out with no timer pending, nothing more will happen, so the loop stops
      // instead of spinning.
      if (done || clock.activeTimers() == 0) break;
      outcome.paused = true;
      if (onPause) onPause();
      // One millisecond short of the pause the single timer must still be pending; the last
      // millisecond fires it and the repeat goes out.
      const auto pause = GrpcRetryHandler::kTransientPause.count();
      clock.advance(pause - 1);
      EXPECT_EQ(clock.activeTimers(), 1) << "the repeat went out before the pause was over";
      clock.advance(1);
    }
    return outcome;
  }

 private:
  std::unique_ptr<platform::FakeClock> clock_;
};

// A unary query, a stream and a command from one signed-in session must each carry the same set of
// headers.
TEST_F(GrpcGatewayServiceTest, EveryCallKindCarriesTokenTenantCorrelationDeadlineAndBuildMarkers) {
  signIn();
  const QString token = storedAccessToken();
  serveItems(backend(), communicator::PROF_QUERY_STREAM_TENANTS, 2);
  serveItems(backend(), communicator::PROF_QUERY_DASHBOARD_CONFIG, 1);
  backend().registry().onCommand(communicator::PROF_COMMAND_DASHBOARD_CONFIG,
                                 [](const fake::RequestContext&, const ProtoCommand& c) { return c; });

  run(gateway().query(queryFor(communicator::PROF_QUERY_DASHBOARD_CONFIG), 101));
  EXPECT_EQ(collect(gateway().queryStream(queryFor(communicator::PROF_QUERY_STREAM_TENANTS), 101)).size(),
            2u);
  ProtoCommand cmd;
  cmd.set_action(communicator::PROF_COMMAND_DASHBOARD_CONFIG);
  run(gateway().command(cmd, 101));

  for (int action : {communicator::PROF_QUERY_DASHBOARD_CONFIG, communicator::PROF_QUERY_STREAM_TENANTS,
                     communicator::PROF_COMMAND_DASHBOARD_CONFIG}) {
    SCOPED_TRACE(action);
    const auto calls = callsFor(backend(), action);
    ASSERT_EQ(calls.size(), 1u);
    const auto& call = calls.front();
    EXPECT_EQ(call.header("authorization"), "Bearer " + token.toStdString());
    EXPECT_EQ(call.header("tenant-id"), "101");
    EXPECT_EQ(call.header("x-release-id"), "102");
    EXPECT_EQ(call.header("x-track"), "dev");
    // A single x-release-id shows the build markers are added once per call.
    EXPECT_EQ(call.headerCount("x-release-id"), 1);
    // A 30 s deadline (the wire rounds the time-out up to its unit, so a little more may arrive).
    ASSERT_TRUE(call.deadline.has_value());
    EXPECT_GT(call.deadline->count(), 25'000);
    EXPECT_LT(call.deadline->count(), 30'500);
    const std::string correlation = call.header("correlation-id");
    ASSERT_FALSE(correlation.empty());
    // Only digits are allowed, so stoll below reads the whole string.
    EXPECT_TRUE(std::all_of(correlation.begin(), correlation.end(), ::isdigit)) << correlation;
    // Microseconds since the epoch: about now.
    const long long micros = std::stoll(correlation);
    EXPECT_NEAR(static_cast<double>(micros) / 1e6, QDateTime::currentSecsSinceEpoch(), 60.0);
  }
}

// The tenant argument 102 overwrites the envelope's tenant 7, while other meta fields such as
// messageid pass through unchanged.
TEST_F(GrpcGatewayServiceTest, TheTenantArgumentReplacesTheMetaOfTheEnvelope) {
  signIn();
  serveItems(backend(), communicator::PROF_QUERY_DASHBOARD_CONFIG, 1);
  ProtoQuery q = queryFor(communicator::PROF_QUERY_DASHBOARD_CONFIG);
  q.mutable_meta()->set_tenantid(7);  // not the tenant of the call
  q.mutable_meta()->set_messageid("keep");
  run(gateway().query(q, 102));
  const auto calls = callsFor(backend(), communicator::PROF_QUERY_DASHBOARD_CONFIG);
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_TRUE(calls[0].query.has_value());
  EXPECT_EQ(calls[0].query->meta().tenantid(), 102);
  EXPECT_EQ(calls[0].query->meta().messageid(), "keep");
}

TEST_F(GrpcGatewayServiceTest, ActionsReachTheServiceOfTheirBlock) {
  signIn();
  const std::vector<std::pair<int, std::string>> cases = {
      {100, "CommunicatorDocuments"}, {158, "CommunicatorDocuments"}, {205, "CommunicatorEvents"},
      {254, "CommunicatorEvents"},    {303, "CommunicatorMembers"},   {405, "CommunicatorWorkTime"},
      {611, "CommunicatorCore"},      {806, "CommunicatorCore"},      {0, "CommunicatorCore"}};
  for (const auto& [action, service] : cases) {
    SCOPED_TRACE(action);
    serveItems(backend(), action, 1);
    run(gateway().query(queryFor(action), 101));
    const auto calls = callsFor(backend(), action);
    ASSERT_FALSE(calls.empty());
    // The request path is /communicator.<service>/Query, so the action's block picks the gRPC
    // service; for example 254 goes to CommunicatorEvents.
    EXPECT_EQ(calls.back().path, "/communicator." + service + "/Query");
    // dataServiceForAction must agree, giving core for exactly the actions that reach
    // CommunicatorCore.
    EXPECT_EQ(dataServiceForAction(action) == DataService::core, service == "CommunicatorCore");
  }
}

struct RetryCase {
  const char* name;
  int status;
  const char* message;
  bool retried;
};

// UNAVAILABLE is repeated whatever the text, and UNKNOWN only when the message reports an HTTP/2
// error or a closed connection. An upgrade message, other UNKNOWN text, and INTERNAL even with
// HTTP/2 in its text all reach the caller at once.
TEST_F(GrpcGatewayServiceTest, UnaryQueriesAreRepeatedOnceOnTransientTransportFaults) {
  signIn();
  const RetryCase cases[] = {
      {"unavailable", grpc::StatusCode::UNAVAILABLE, "Connection refused", true},
      {"http2 error", grpc::StatusCode::UNKNOWN, "HTTP/2 Error: stream reset", true},
      {"connection closed", grpc::StatusCode::UNKNOWN, "Connection Closed by peer", true},
      {"update required", grpc::StatusCode::UNKNOWN, "upgrade required (426)", false},
      {"plain unknown", grpc::StatusCode::UNKNOWN, "boom", false},
      {"internal", grpc::StatusCode::INTERNAL, "HTTP/2 Error", false},
  };
  auto& clock = virtualTime();
  // Incremented before use, so the cases run on actions 801 to 806.
  int action = 800;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++action;  // a fresh action per case keeps the recorded calls apart
    serveItems(backend(), action, 1);
    backend().faults().setActionFault(
        action, fake::ActionFault{.grpcStatus = c.status, .grpcMessage = c.message, .times = 1});
    const auto outcome = queryThroughPauses(clock, action, [&] {
      // Nothing is repeated before the pause is over.
      EXPECT_EQ(callsFor(backend(), action).size(), 1u);
    });
    // The status is checked only when the query threw; a repeated query succeeds and leaves it 0.
    if (outcome.threw) {
      EXPECT_EQ(outcome.status, c.status);
    }
    const auto calls = callsFor(backend(), action);
    // Retried cases make exactly one repeat and the others none, and a pause is seen only when a
    // repeat follows.
    ASSERT_EQ(calls.size(), c.retried ? 2u : 1u);
    EXPECT_EQ(outcome.threw, !c.retried);
    EXPECT_EQ(outcome.paused, c.retried);
    if (c.retried) {
      // The repeat reuses the first attempt's correlation id and bearer.
      EXPECT_EQ(calls[0].header("correlation-id"), calls[1].header("correlation-id"));
      EXPECT_EQ(calls[0].header("authorization"), calls[1].header("authorization"));
      // The repeat gets a fresh deadline, not what was left of the first one.
      ASSERT_TRUE(calls[0].deadline && calls[1].deadline);
      // The 150 ms margin absorbs the wire's rounding of time-outs and the time between the two
      // sends.
      EXPECT_GT(*calls[1].deadline, *calls[0].deadline - std::chrono::milliseconds(150));
    }
  }
}

// With times = 2 the repeat fails as well; there is no third attempt, so UNAVAILABLE reaches the
// caller after two calls.
TEST_F(GrpcGatewayServiceTest, ASecondTransientFailureReachesTheCaller) {
  signIn();
  serveItems(backend(), 801, 1);
  backend().faults().setActionFault(801,
                                    fake::ActionFault{.grpcStatus = grpc::StatusCode::UNAVAILABLE, .grpcMessage = "down", .times = 2});
  const auto outcome = queryThroughPauses(virtualTime(), 801);
  EXPECT_TRUE(outcome.threw);
  EXPECT_EQ(outcome.status, grpc::StatusCode::UNAVAILABLE);
  EXPECT_EQ(callsFor(backend(), 801).size(), 2u);
}

// Action 851 is PROF_COMMAND_DASHBOARD_CONFIG, the action of the command below, so the fault and
// the recorded calls apply to it. Even UNAVAILABLE, which queries repeat, ends a command after one
// call.
TEST_F(GrpcGatewayServiceTest, CommandsAreNeverRepeatedAfterATransportFault) {
  signIn();
  backend().registry().onCommand(851, [](const fake::RequestContext&, const ProtoCommand& c) { return c; });
  backend().faults().setActionFault(851,
                                    fake::ActionFault{.grpcStatus = grpc::StatusCode::UNAVAILABLE, .grpcMessage = "down", .times = 1});
  ProtoCommand cmd;
  cmd.set_action(communicator::PROF_COMMAND_DASHBOARD_CONFIG);
  try {
    run(gateway().command(cmd, 101));
    FAIL() << "expected the transport error";
  } catch (const GrpcStatusError& e) {
    EXPECT_EQ(e.code(), grpc::StatusCode::UNAVAILABLE);
  }
  EXPECT_EQ(callsFor(backend(), 851).size(), 1u);
}

// After UNAUTHENTICATED the gateway renews the token through the refresh endpoint and repeats the
// call once, whether query or command. Each failure triggers its own refresh, so there are two in
// all.
TEST_F(GrpcGatewayServiceTest, Unauthenticated16IsRepeatedWithTheRenewedBearer) {
  signIn();
  serveItems(backend(), 806, 1);
  backend().registry().onCommand(851, [](const fake::RequestContext&, const ProtoCommand& c) { return c; });
  backend().faults().setActionFault(
      806, fake::ActionFault{.grpcStatus = grpc::StatusCode::UNAUTHENTICATED, .grpcMessage = "expired", .times = 1});
  backend().faults().setActionFault(
      851, fake::ActionFault{.grpcStatus = grpc::StatusCode::UNAUTHENTICATED, .grpcMessage = "expired", .times = 1});

  run(gateway().query(queryFor(806), 102));
  ProtoCommand cmd;
  cmd.set_action(communicator::PROF_COMMAND_DASHBOARD_CONFIG);
  run(gateway().command(cmd, 102));  // a command is repeated after a refresh too

  EXPECT_EQ(backend().recorder().httpRequests("/api/Auth/refresh-token").size(), 2u);
  for (int action : {806, 851}) {
    SCOPED_TRACE(action);
    const auto calls = callsFor(backend(), action);
    ASSERT_EQ(calls.size(), 2u);
    // The repeat keeps tenant 102 and the correlation id, and the command's repeat carries the
    // token now in the store.
    EXPECT_EQ(calls[1].header("tenant-id"), "102");
    EXPECT_EQ(calls[0].header("correlation-id"), calls[1].header("correlation-id"));
  }
  EXPECT_EQ(callsFor(backend(), 851)[1].header("authorization"),
            "Bearer " + storedAccessToken().toStdString());
}

TEST_F(GrpcGatewayServiceTest, Unauthenticated16WithAFailedRefreshReachesTheCaller) {
  signIn();
  // Removing the stored refresh token makes renewal fail, so the original UNAUTHENTICATED is
  // thrown and no repeat is sent.
  run(store_->remove(auth_->refreshTokenKey()));
  serveItems(backend(), 806, 1);
  backend().faults().setActionFault(
      806, fake::ActionFault{.grpcStatus = grpc::StatusCode::UNAUTHENTICATED, .grpcMessage = "expired", .times = 1});
  try {
    run(gateway().query(queryFor(806), 101));
    FAIL() << "expected UNAUTHENTICATED";
  } catch (const GrpcStatusError& e) {
    EXPECT_EQ(e.code(), grpc::StatusCode::UNAUTHENTICATED);
  }
  EXPECT_EQ(callsFor(backend(), 806).size(), 1u);
}

TEST_F(GrpcGatewayServiceTest, AStreamStopsAtTheFirstErrorItemAndDeliversItLast) {
  signIn();
  serveItems(backend(), 121, 4);
  // With error items at positions 2 and 4 of a four-item answer, the stream yields ids 1 and 2,
  // then the first error item, and ends; the second error is never read.
  backend().faults().setActionFault(
      121, fake::ActionFault{
               .errorItems = {{.position = 2, .code = communicator::DATA_NOT_FOUND, .message = "none"},
                              {.position = 4, .code = communicator::DATA_CONFLICT, .message = "x"}}});
  const auto items = collect(gateway().queryStream(queryFor(121), 101));
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].getid(), 1);
  EXPECT_EQ(items[1].getid(), 2);
  EXPECT_EQ(items[2].error().code(), communicator::DATA_NOT_FOUND);

  // collectQueryStream is all or nothing: an error item anywhere yields an empty list rather than
  // the ids read before it.
  const auto models = run(GrpcGatewayService::collectQueryStream<int>(
      gateway().queryStream(queryFor(121), 101), [](const ProtoQuery& q) { return q.getid(); }));
  EXPECT_TRUE(models.empty());
}

TEST_F(GrpcGatewayServiceTest, CollectQueryStreamMapsEveryItemInOrder) {
  signIn();
  serveItems(backend(), 122, 5);
  const auto ids = run(GrpcGatewayService::collectQueryStream<int>(
      gateway().queryStream(queryFor(122), 101), [](const ProtoQuery& q) { return q.getid(); }));
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(GrpcGatewayServiceTest, StreamsAreRepeatedOnlyBeforeTheirFirstItem) {
  signIn();
  serveItems(backend(), 123, 3);
  backend().faults().setActionFault(
      123, fake::ActionFault{.grpcStatus = grpc::StatusCode::UNKNOWN, .grpcMessage = "CONNECTION CLOSED", .times = 1});
  // A fault before any item, here UNKNOWN with an upper-case closed-connection text, is repeated,
  // giving all three items over two calls.
  EXPECT_EQ(collect(gateway().queryStream(queryFor(123), 101)).size(), 3u);
  EXPECT_EQ(callsFor(backend(), 123).size(), 2u);

  serveItems(backend(), 124, 3);
  // statusAfterItems = 1 fails the stream after one item was delivered; no repeat is made then, so
  // the error is thrown and only one call is recorded.
  backend().faults().setActionFault(
      124, fake::ActionFault{.grpcStatus = grpc::StatusCode::UNAVAILABLE, .grpcMessage = "down", .statusAfterItems = 1, .times = 1});
  EXPECT_THROW(collect(gateway().queryStream(queryFor(124), 101)), GrpcStatusError);
  EXPECT_EQ(callsFor(backend(), 124).size(), 1u);
}

TEST_F(GrpcGatewayServiceTest, AStreamRenewedAfter16DoesNotRepeatDeliveredItems) {
  signIn();
  serveItems(backend(), 125, 5);
  // The fault hits after two items, and the renewed call answers ids 1 to 5 again. The gateway
  // passes on only the items not yet delivered, so 1 to 5 arrive once each over two calls.
  backend().faults().setActionFault(
      125, fake::ActionFault{.grpcStatus = grpc::StatusCode::UNAUTHENTICATED, .grpcMessage = "expired", .statusAfterItems = 2, .times = 1});
  const auto items = collect(gateway().queryStream(queryFor(125), 101));
  std::vector<int> ids;
  for (const auto& i : items) ids.push_back(i.getid());
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(callsFor(backend(), 125).size(), 2u);
}

// An answer that has reached the client in full is read to its end however long it is: the
// reader does not take each waiting item on the stack of the one before.
TEST_F(GrpcGatewayServiceTest, ALongAnswerThatHasArrivedInFullIsReadToItsEnd) {
  signIn();
  constexpr int kItems = 60'000;
  serveItems(backend(), 126, kItems);
  auto read = [](QCoro::AsyncGenerator<ProtoQuery> stream) -> QCoro::Task<std::vector<int>> {
    std::vector<int> ids;
    auto it = co_await stream.begin();
    // The UI thread is busy until the whole answer has come in, so the rest waits in one piece.
    GrpcCallRegister::waitUntilNoneOpenForTest();
    while (it != stream.end()) {
      ids.push_back((*it).getid());
      co_await ++it;
    }
    co_return ids;
  };
  const auto ids = run(read(gateway().queryStream(queryFor(126), 101)));
  ASSERT_EQ(ids.size(), static_cast<size_t>(kItems));
  EXPECT_EQ(ids.front(), 1);
  EXPECT_EQ(ids.back(), kItems);
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
}

// Without a sign-in there is neither token nor refresh token, so the gateway throws AuthTokenError
// before sending anything.
TEST_F(GrpcGatewayServiceTest, WithoutAnyTokenNothingIsSent) {
  serveItems(backend(), 806, 1);
  try {
    run(gateway().query(queryFor(806), 101));
    FAIL() << "expected an authentication error";
  } catch (const AuthTokenError& e) {
    EXPECT_STREQ(e.what(), "Token expired and refresh failed");
  }
  EXPECT_TRUE(callsFor(backend(), 806).empty());
}

// A 10-second token counts as expiring soon, so the gateway refreshes before the first send rather
// than waiting for UNAUTHENTICATED.
TEST_F(GrpcGatewayServiceTest, AnExpiringTokenIsRefreshedBeforeTheCall) {
  signIn(fake::TokenOptions{.lifetimeSeconds = 10});
  serveItems(backend(), 806, 1);
  run(gateway().query(queryFor(806), 101));
  EXPECT_EQ(backend().recorder().httpRequests("/api/Auth/refresh-token").size(), 1u);
  const auto calls = callsFor(backend(), 806);
  ASSERT_EQ(calls.size(), 1u);
  // mid(7) strips the seven characters of "Bearer " to leave the token, which must no longer be
  // close to expiry after the refresh.
  const QString sent = QString::fromStdString(calls[0].header("authorization")).mid(7);
  EXPECT_FALSE(AuthRepository::isExpiredSoon(sent));
}

TEST_F(GrpcGatewayServiceTest, ConcurrentCallsShareOneRefresh) {
  signIn(fake::TokenOptions{.lifetimeSeconds = 10});
  serveItems(backend(), 806, 1);
  // Both queries are started before either is awaited; together they cause a single refresh for
  // two calls.
  auto a = gateway().query(queryFor(806), 101);
  auto b = gateway().query(queryFor(806), 101);
  run(std::move(a));
  run(std::move(b));
  EXPECT_EQ(backend().recorder().httpRequests("/api/Auth/refresh-token").size(), 1u);
  EXPECT_EQ(callsFor(backend(), 806).size(), 2u);
}

}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

// Whatever is still open when the data client goes is cancelled, not left to its 30 s deadline.
// A call asked for once the gateway is disposed (a repeat after a token refresh can come that
// late) fails at once and never goes out, so its caller is not left waiting for an answer.
TEST_F(GrpcGatewayServiceTest, CallsAfterDisposeFailAtOnceAndSendNothing) {
  signIn();
  serveItems(backend(), 806, 1);
  backend().registry().onCommand(851, [](const fake::RequestContext&, const ProtoCommand& c) { return c; });
  run(gateway().query(queryFor(806), 101));  // the gateway is up
  gateway().dispose();
  ProtoCommand cmd;
  cmd.set_action(communicator::PROF_COMMAND_DASHBOARD_CONFIG);
  const auto failsCancelled = [&](auto task) {
    try {
      run(std::move(task));
      ADD_FAILURE() << "expected the call to fail";
    } catch (const GrpcStatusError& e) {
      EXPECT_EQ(e.code(), grpc::StatusCode::CANCELLED);
    }
  };
  failsCancelled(gateway().query(queryFor(806), 101));
  failsCancelled(gateway().command(cmd, 101));
  // The one recorded query is the one made before dispose.
  EXPECT_EQ(callsFor(backend(), 806).size(), 1u);
  EXPECT_TRUE(callsFor(backend(), 851).empty());
}

TEST_F(GrpcGatewayServiceTest, ADataClientThatGoesCancelsItsOpenCalls) {
  signIn();
  serveItems(backend(), 808, 1);
  serveItems(backend(), 809, 3);
  // hang keeps both calls open at the backend until releaseHangs.
  backend().faults().setActionFault(808, fake::ActionFault{.hang = true});
  backend().faults().setActionFault(809, fake::ActionFault{.hang = true});

  // A client of its own is built, so destroying it affects only these two calls.
  auto client = std::make_unique<GrpcDataClient>(auth_, endpoint_);
  run(client->init());
  const GrpcCallOptions options = run(client->buildDataOptions(101));
  auto unary = client->callQuery(DataService::core, queryFor(808), options);
  auto stream = client->callQueryStream(DataService::core, queryFor(809), options);
  ASSERT_TRUE(backend().waitForCall([](const fake::RecordedCall& c) { return c.action() == 808; }));
  ASSERT_TRUE(backend().waitForCall([](const fake::RecordedCall& c) { return c.action() == 809; }));

  QElapsedTimer timer;
  timer.start();
  client.reset();
  // Destruction returns in well under 5 s, far short of the 30 s deadline, so the open calls were
  // cancelled rather than waited out.
  EXPECT_LT(timer.elapsed(), 5'000);

  ASSERT_TRUE(pumpUntil([&] { return unary->done(); }));
  auto streamEnd = [](GrpcStreamHandle<ProtoQuery> s) -> QCoro::Task<int> {
    try {
      while (co_await s.next()) {
      }
    } catch (const GrpcStatusError& e) {
      co_return e.code();
    }
    co_return 0;
  };
  // Status 1 is gRPC's CANCELLED; the stream ends by throwing it.
  EXPECT_EQ(run(streamEnd(std::move(stream))), 1);  // CANCELLED
  try {
    // The unary completion, awaited after teardown, rethrows the same CANCELLED status.
    run([](std::shared_ptr<UiCompletion<ProtoQuery>> c) -> QCoro::Task<ProtoQuery> { co_return co_await *c; }(
        unary));
    FAIL() << "expected the cancelled call to fail";
  } catch (const GrpcStatusError& e) {
    EXPECT_EQ(e.code(), 1);
  }
  // Releasing the hangs lets the backend finish the calls it still holds.
  backend().faults().releaseHangs();
}

// A backend host that takes the connection and never speaks HTTP/2 (one that drops the packets
// looks the same to the client): the attempt to connect gives up after the channel's connect
// time-out and the calls waiting for it fail as unreachable, the query after its one repeat, long
// before their deadline and the transport's own 20 s.
TEST_F(GrpcGatewayServiceTest, CallsToABackendThatNeverAnswersFailOnceTheAttemptToConnectGivesUp) {
  // A 500 ms connect time-out keeps the test short. The relay accepts connections in front of the
  // real gRPC port but stays silent, and the gateway is pointed at it.
  GrpcChannelFactory::setConnectTimeout(std::chrono::milliseconds(500));
  signIn();
  GrpcRelay silent(grpcPort());
  silent.goSilent();
  endpoint_.port = silent.port();

  std::optional<int> queryStatus;
  std::optional<int> streamStatus;
  // Named: the coroutines read their captures from the lambdas while they run.
  auto query = [&]() -> QCoro::Task<void> {
    try {
      co_await gateway().query(queryFor(communicator::PROF_QUERY_DASHBOARD_CONFIG), 101);
      queryStatus = 0;
    } catch (const GrpcStatusError& e) {
      queryStatus = e.code();
    }
  };
  auto stream = [&]() -> QCoro::Task<void> {
    try {
      auto items = gateway().queryStream(queryFor(communicator::PROF_QUERY_STREAM_TENANTS), 101);
      // Awaiting the first item is enough to surface the connect failure.
      [[maybe_unused]] auto first = co_await items.begin();
      streamStatus = 0;
    } catch (const GrpcStatusError& e) {
      streamStatus = e.code();
    }
  };
  auto queried = query();
  auto streamed = stream();
  // A held connection shows the relay took the attempt to connect.
  EXPECT_TRUE(pumpUntil([&] { return silent.heldConnections() > 0; }));
  ASSERT_TRUE(pumpUntil([&] { return queryStatus && streamStatus; }));
  EXPECT_EQ(*queryStatus, grpc::StatusCode::UNAVAILABLE);
  EXPECT_EQ(*streamStatus, grpc::StatusCode::UNAVAILABLE);
  // Nothing reaches the backend behind the silent relay.
  EXPECT_TRUE(backend().calls().empty());
}

// The connect time-out bounds the attempt to connect only: an answer that comes later than it on
// a connection that is up still arrives. The held call waits while a call to a silent peer, made
// after it, gives up.
TEST_F(GrpcGatewayServiceTest, AnAnswerLaterThanTheConnectTimeOutStillArrives) {
  // The query to the real backend hangs past the 500 ms connect time-out on an established
  // connection, while a second client aimed at a silent relay must fail before it.
  GrpcChannelFactory::setConnectTimeout(std::chrono::milliseconds(500));
  signIn();
  serveItems(backend(), communicator::PROF_QUERY_DASHBOARD_CONFIG, 1);
  backend().faults().setActionFault(communicator::PROF_QUERY_DASHBOARD_CONFIG,
                                    fake::ActionFault{.hang = true});
  bool answered = false;
  auto held = [&]() -> QCoro::Task<void> {
    co_await gateway().query(queryFor(communicator::PROF_QUERY_DASHBOARD_CONFIG), 101);
    answered = true;
  };
  auto task = held();
  ASSERT_TRUE(backend().waitForCall(
      [](const fake::RecordedCall& c) { return c.action() == communicator::PROF_QUERY_DASHBOARD_CONFIG; }));

  GrpcRelay silent(grpcPort());
  silent.goSilent();
  auto client =
      std::make_unique<GrpcDataClient>(auth_, GrpcEndpoint{"127.0.0.1", silent.port(), true, "dev"});
  run(client->init());
  auto unanswered = client->callQuery(DataService::core, queryFor(communicator::PROF_QUERY_DASHBOARD_CONFIG),
                                      run(client->buildDataOptions(101)));
  // The call to the silent peer completes, by failing, while the held query is still unanswered.
  ASSERT_TRUE(pumpUntil([&] { return unanswered->done(); }));
  EXPECT_FALSE(answered);

  backend().faults().releaseHangs();
  EXPECT_TRUE(pumpUntil([&] { return answered; }));
}

}  // namespace
}  // namespace velmora::test
