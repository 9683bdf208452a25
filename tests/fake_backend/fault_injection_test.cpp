// Planted faults and token refusal on the gRPC side, and a shutdown that never hangs.
#include "wire/any_packing.h"
#include <httplib.h>

#include <QElapsedTimer>
#include <atomic>
#include <thread>

#include "fake_backend/grpc_test_client.h"
#include "support/fake_backend_fixture.h"
#include "tenant.pb.h"
#include "testing/fake_backend/fake_backend.h"
#include "testing/fake_backend/jwt_codec.h"

namespace velmora::test {
namespace {

using communicator::ProtoQuery;
// The tenants stream action is the target of most faults below. For the token's user it yields
// tenants 101 and 102.
constexpr int kTenants = communicator::PROF_QUERY_STREAM_TENANTS;

class FaultInjectionTest : public FakeBackendFixture {
 protected:
  // Every test starts with a token from the backend and one Core stub on the fixture's channel.
  void SetUp() override {
    FakeBackendFixture::SetUp();
    token_ = backend().accessTokenFor("anna.muster");
    stub_ = communicator::CommunicatorCore::NewStub(fakeChannel(grpcTarget()));
  }

  // The tenant ids of the good items and the error codes of the others, in stream order.
  std::vector<int> streamTenants(grpc::Status* status) {
    // Turns each streamed item into an int: a good item becomes its tenant id, an error item its
    // negated error code, and an item whose data fails to unpack 0. The expected vectors below use
    // this encoding.
    auto context = dataContext(token_, 101);
    std::vector<int> seen;
    for (const auto& item : readStream(*stub_, context.get(), queryFor(kTenants, 101), status)) {
      tenant::ProtoTenant tenant;
      seen.push_back(item.error().code() != 0 ? -item.error().code()
                                              : (velmora::proto::tryUnpackInto(item.data(), &tenant) ? tenant.id() : 0));
    }
    return seen;
  }

  QByteArray token_;
  std::unique_ptr<communicator::CommunicatorCore::Stub> stub_;
};

// The items come from the action's handler, so it runs only when some of them go out: a status
// before the first item refuses the call without it.
TEST_F(FaultInjectionTest, StreamFaultsShapeTheItemsAndTheStatus) {
  // Copies the registered tenants handler, then wraps it to count its runs. This tells whether a
  // fault kept the handler from running at all.
  const auto tenantsHandler = *backend().registry().queryHandler(kTenants);
  std::atomic<int> handlerRuns = 0;
  backend().registry().onQuery(kTenants, [&](const fake::RequestContext& context, const ProtoQuery& request) {
    ++handlerRuns;
    return tenantsHandler(context, request);
  });
  struct Case {
    const char* name;
    fake::ActionFault fault;
    std::vector<int> items;  // tenant ids, negative = error code
    grpc::StatusCode status;
    std::string message;
    bool handlerRan;
  };
  // The error items read as position, code and message. Position 1 puts the error between the two
  // tenants. Position 5 lies past the end, so its error follows both.
  const std::vector<Case> cases = {
      {"no fault", {}, {101, 102}, grpc::StatusCode::OK, "", true},
      {"error item in the middle",
       {.errorItems = {{1, 30, "weg"}}},
       {101, -30, 102},
       grpc::StatusCode::OK,
       "",
       true},
      {"two error items",
       {.errorItems = {{0, 41, "a"}, {5, 30, "b"}}},
       {-41, 101, 102, -30},
       grpc::StatusCode::OK,
       "",
       true},
      {"status before the first item",
       {.grpcStatus = grpc::StatusCode::UNKNOWN, .grpcMessage = "Connection closed"},
       {},
       grpc::StatusCode::UNKNOWN,
       "Connection closed",
       false},
      {"status after one item",
       {.grpcStatus = grpc::StatusCode::UNAVAILABLE, .grpcMessage = "gone", .statusAfterItems = 1},
       {101},
       grpc::StatusCode::UNAVAILABLE,
       "gone",
       true},
  };
  // Each case sets its fault, streams, compares and clears the fault, so no fault carries into the
  // next case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    handlerRuns = 0;
    backend().faults().setActionFault(kTenants, c.fault);
    grpc::Status status;
    EXPECT_EQ(streamTenants(&status), c.items);
    EXPECT_EQ(status.error_code(), c.status);
    EXPECT_EQ(status.error_message(), c.message);
    // A status before the first item refuses the call without running the handler. With
    // statusAfterItems 1, the handler runs and the stream is cut after tenant 101.
    EXPECT_EQ(handlerRuns.load(), c.handlerRan ? 1 : 0);
    backend().faults().clearActionFault(kTenants);
  }
}

TEST_F(FaultInjectionTest, UnaryFaultsCountDownAndCarryTheirError) {
  constexpr int kDashboard = communicator::PROF_QUERY_DASHBOARD_CONFIG;
  // Each query gets a fresh context for tenant 101, matching the meta tenant queryFor sets.
  auto query = [&](ProtoQuery* answer) {
    auto context = dataContext(token_, 101);
    return stub_->Query(context.get(), queryFor(kDashboard, 101), answer);
  };
  // Fails once with a transport fault, then answers again.
  backend().faults().setActionFault(kDashboard, {.grpcStatus = grpc::StatusCode::UNKNOWN, .grpcMessage = "HTTP/2 Error", .times = 1});
  ProtoQuery answer;
  const auto first = query(&answer);
  EXPECT_EQ(first.error_code(), grpc::StatusCode::UNKNOWN);
  EXPECT_EQ(first.error_message(), "HTTP/2 Error");
  EXPECT_TRUE(query(&answer).ok());

  // A ProtoError in place of the answer: the request's action and meta, no payload.
  backend().faults().setActionFault(kDashboard, {.errorCode = communicator::SYSTEM_UNAVAILABLE,
                                                 .errorMessage = "später",
                                                 .errorDetails = {{"k", "v"}}});
  // An error-code fault still ends the call with OK. The answer then carries a ProtoError together
  // with the request's action and meta, and no data.
  ASSERT_TRUE(query(&answer).ok());
  EXPECT_EQ(answer.action(), kDashboard);
  EXPECT_EQ(answer.meta().tenantid(), 101);
  EXPECT_EQ(answer.error().code(), communicator::SYSTEM_UNAVAILABLE);
  EXPECT_EQ(answer.error().message(), "später");
  EXPECT_EQ(answer.error().details().at("k"), "v");
  EXPECT_FALSE(answer.has_data());

  // A delay holds the answer back at least that long.
  backend().faults().setActionFault(kDashboard, {.delay = std::chrono::milliseconds(300)});
  QElapsedTimer timer;
  timer.start();
  EXPECT_TRUE(query(&answer).ok());
  // 290 rather than 300 leaves 10 ms of slack in the measurement.
  EXPECT_GE(timer.elapsed(), 290);
}

TEST_F(FaultInjectionTest, HangIsReleasedByTheTestOrByTheClientDeadline) {
  backend().faults().setActionFault(kTenants, {.hang = true});
  grpc::Status status;
  // The hung stream blocks the caller thread until the test releases it.
  std::thread caller([&] { streamTenants(&status); });
  // Clears the fault and releases only once the fake reports the call as held. The released call
  // then completes with OK.
  ASSERT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 1; }));
  backend().faults().clearActionFault(kTenants);
  backend().faults().releaseHangs();
  caller.join();
  EXPECT_TRUE(status.ok());

  backend().faults().setActionFault(kTenants, {.hang = true});
  auto context = dataContext(token_, 101);
  // The second hang is ended by the client's 200 ms deadline. The fake must then drop the held
  // call, bringing its hung count back to zero.
  context->set_deadline(std::chrono::system_clock::now() + std::chrono::milliseconds(200));
  ProtoQuery answer;
  EXPECT_EQ(stub_->Query(context.get(), queryFor(kTenants, 101), &answer).error_code(),
            grpc::StatusCode::DEADLINE_EXCEEDED);
  EXPECT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 0; }));
}

// A test sees a call once it is recorded, which is before the call reaches its hang. A release
// then frees every call that arrived before it, also one still on its way to the hang, and none
// that arrives after it.
TEST_F(FaultInjectionTest, AReleaseFreesTheCallsThatArrivedBeforeIt) {
  // A standalone injector is driven directly. hold receives the release count its caller read on
  // arrival.
  fake::FaultInjector faults;
  const auto holdInThread = [&](unsigned arrival, std::atomic<bool>& done) {
    return std::thread([&faults, arrival, &done] {
      faults.hold(arrival, /*hang=*/true, std::chrono::milliseconds(0));
      done = true;
    });
  };
  const auto ends = [](std::atomic<bool>& done) { return pumpUntil([&] { return done.load(); }); };

  // early is read before releaseHangs, so the held call counts as arriving before that release and
  // returns at once.
  const unsigned early = faults.releases();
  faults.releaseHangs();
  std::atomic<bool> earlyDone{false};
  std::thread earlyCall = holdInThread(early, earlyDone);
  // The result is kept so the later wait can be skipped if the early call is still held. Otherwise
  // that wait would only run into its timeout.
  const bool earlyEnded = ends(earlyDone);
  EXPECT_TRUE(earlyEnded) << "a call that arrived before the release stays held";

  // late is read after the release, so that release does not free it. It stays held until the next
  // releaseHangs.
  const unsigned late = faults.releases();
  std::atomic<bool> lateDone{false};
  std::thread lateCall = holdInThread(late, lateDone);
  EXPECT_TRUE(pumpUntil([&] { return faults.hungCount() == 1 || !earlyEnded; }));
  EXPECT_FALSE(lateDone) << "a call that arrived after the release is not held";
  faults.releaseHangs();
  EXPECT_TRUE(ends(lateDone));

  faults.shutdown();  // frees whatever a failure above left held
  earlyCall.join();
  lateCall.join();
}

TEST_F(FaultInjectionTest, ShutdownReleasesHungCallsAndRequests) {
  // Both a gRPC call and an HTTP request are set to hang. Waiting for a hung count of 2 makes sure
  // both are held before stop.
  backend().faults().setActionFault(kTenants, {.hang = true});
  backend().faults().setHttpFault("/api/Auth/login", {.hang = true});
  grpc::Status status;
  std::thread grpcCaller([&] { streamTenants(&status); });
  int httpStatus = 0;
  std::thread httpCaller([&] {
    httplib::Client http("127.0.0.1", authPort());
    const auto result = http.Post("/api/Auth/login", "{}", "application/json");
    httpStatus = result ? result->status : -1;
  });
  ASSERT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 2; }));

  QElapsedTimer timer;
  timer.start();
  backend().stop();
  // stop must free both within five seconds.
  EXPECT_LT(timer.elapsed(), 5000);
  grpcCaller.join();
  httpCaller.join();
  // The HTTP caller then has some status, or -1 for a failed request, but no longer its initial 0.
  EXPECT_NE(httpStatus, 0);
}

TEST_F(FaultInjectionTest, CallsWithoutAValidTokenOrForAnotherTenantAreRefused) {
  // Builds a token for the same user with one option changed.
  const auto tokenFor = [&](fake::TokenOptions options) {
    return backend().accessTokenFor("anna.muster", options);
  };
  struct Case {
    const char* name;
    QByteArray token;
    int tenantHeader;
    int metaTenant;
    int action;
    grpc::StatusCode expected;
  };
  // Each case changes one thing from the valid call: the token, the meta tenant or the action. The
  // expected status follows from that change alone.
  const std::vector<Case> cases = {
      {"valid", token_, 101, 101, kTenants, grpc::StatusCode::OK},
      {"no token", "", 101, 101, kTenants, grpc::StatusCode::UNAUTHENTICATED},
      {"unsigned", "eyJhbGciOiJub25lIn0.eyJuYW1laWQiOiI0NzExIn0.", 101, 101, kTenants,
       grpc::StatusCode::UNAUTHENTICATED},
      {"signed with another key", tokenFor({.key = QByteArray(64, '0')}), 101, 101, kTenants,
       grpc::StatusCode::UNAUTHENTICATED},
      {"expired", tokenFor({.lifetimeSeconds = -1}), 101, 101, kTenants, grpc::StatusCode::UNAUTHENTICATED},
      {"not yet valid", tokenFor({.notBefore = QDateTime::currentDateTimeUtc().addSecs(600)}), 101, 101,
       kTenants, grpc::StatusCode::UNAUTHENTICATED},
      {"other algorithm of the same key", tokenFor({.algorithm = fake::JwtCodec::Algorithm::HS512}), 101, 101,
       kTenants, grpc::StatusCode::OK},
      {"tenant not granted", backend().accessTokenFor("beat.keller"), 101, 101, kTenants,
       grpc::StatusCode::PERMISSION_DENIED},
      {"envelope tenant differs", token_, 101, 102, kTenants, grpc::StatusCode::PERMISSION_DENIED},
      {"action of another service", token_, 101, 101, communicator::EVT_QUERY_STREAM_ROOMS,
       grpc::StatusCode::UNIMPLEMENTED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto context = dataContext(c.token, c.tenantHeader);
    ProtoQuery answer;
    const auto status = stub_->Query(context.get(), queryFor(c.action, c.metaTenant), &answer);
    EXPECT_EQ(status.error_code(), c.expected) << status.error_message();
    // Refused calls are recorded too, each with the status it ended with.
    const auto recorded = backend().recorder().lastCall();
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->statusCode, c.expected);
  }

  // The live stream and the log upload check the token too.
  const QByteArray expired = tokenFor({.lifetimeSeconds = -1});
  auto live = communicator::CommunicatorLive::NewStub(fakeChannel(grpcTarget()));
  grpc::ClientContext liveContext;
  liveContext.AddMetadata("authorization", "Bearer " + expired.toStdString());
  auto stream = live->LiveData(&liveContext);
  communicator::ProtoCommand message;
  // A live stream opened with an expired token ends without any message, and Finish reports
  // UNAUTHENTICATED.
  EXPECT_FALSE(stream->Read(&message));
  EXPECT_EQ(stream->Finish().error_code(), grpc::StatusCode::UNAUTHENTICATED);

  auto log = clientlog::CommunicatorClientLog::NewStub(fakeChannel(grpcTarget()));
  // An expired token refuses the log upload as well, even for an empty batch.
  auto logContext = dataContext(expired, 0);
  clientlog::ClientLogAck ack;
  EXPECT_EQ(log->SubmitLogs(logContext.get(), clientlog::ClientLogBatch(), &ack).error_code(),
            grpc::StatusCode::UNAUTHENTICATED);
}

TEST_F(FaultInjectionTest, RefusedLiveStreamEndsWithThePlantedStatus) {
  // The live fault fires once, so the first stream ends with UNAVAILABLE and the second opens
  // normally.
  backend().faults().setLiveFault({.grpcStatus = grpc::StatusCode::UNAVAILABLE, .grpcMessage = "not now", .times = 1});
  auto live = communicator::CommunicatorLive::NewStub(fakeChannel(grpcTarget()));
  for (auto expected : {grpc::StatusCode::UNAVAILABLE, grpc::StatusCode::OK}) {
    grpc::ClientContext context;
    context.AddMetadata("authorization", "Bearer " + token_.toStdString());
    auto stream = live->LiveData(&context);
    // Only the working stream gets a heartbeat. Its echo shows the stream is open, and WritesDone
    // lets the server finish it.
    if (expected == grpc::StatusCode::OK) {
      communicator::ProtoCommand heartbeat;
      heartbeat.mutable_meta()->set_systemaction(communicator::SYSTEM_ACTION_HEARTBEAT);
      ASSERT_TRUE(stream->Write(heartbeat));
      communicator::ProtoCommand echo;
      ASSERT_TRUE(stream->Read(&echo));
      stream->WritesDone();
    }
    communicator::ProtoCommand rest;
    // Drains what is left until Read fails, so Finish returns the final status.
    while (stream->Read(&rest)) {
    }
    EXPECT_EQ(stream->Finish().error_code(), expected);
  }
}

}  // namespace
}  // namespace velmora::test
