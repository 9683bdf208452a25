// The fake backend as the client meets it: sign-in over HTTP, then every gRPC service, the
// live stream and the log upload, and what the fake recorded of each call.
#include "wire/any_packing.h"
#include <httplib.h>

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

#include "core.pb.h"
#include "fake_backend/grpc_test_client.h"
#include "support/fake_backend_fixture.h"
#include "tenant.pb.h"
#include "testing/fake_backend/fake_backend.h"

namespace velmora::test {
namespace {

using communicator::ProtoCommand;
using communicator::ProtoQuery;

// Posts the body as JSON to the fake's HTTP auth port on localhost and parses the reply as a JSON
// object. When the request fails at the transport level, *status becomes -1 and an empty object
// comes back, so callers check the status before trusting any field.
QJsonObject postJson(int port, const std::string& path, const QJsonObject& body, int* status) {
  httplib::Client http("127.0.0.1", port);
  const auto result = http.Post(path.c_str(), QJsonDocument(body).toJson().toStdString(), "application/json");
  *status = result ? result->status : -1;
  return result ? QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object() : QJsonObject();
}

// Hex MD5 of the UTF-8 text. signIn sends the password in this form, never in plain text.
QString md5Hex(const QString& text) {
  return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Each test sets token_ first, by signing in or by asking the backend directly. The data contexts
// and live stream headers below all carry that token.
class FakeBackendEndToEnd : public FakeBackendFixture {
 protected:
  // Sign-in takes two steps: the login call yields a userId, and the confirmation call pairs it
  // with the code to get the access token. Failures are checked with EXPECT, not ASSERT, so a
  // failed step still returns whatever accessToken holds. Callers therefore assert the token is
  // not empty.
  QByteArray signIn(const QString& userName, const QString& password, const QString& code) {
    int status = 0;
    const auto login =
        postJson(authPort(), "/api/Auth/login",
                 {{"username", userName}, {"password", md5Hex(password)}, {"isSuccess", false}}, &status);
    EXPECT_EQ(status, 200);
    const auto confirmed = postJson(authPort(), "/api/Auth/loginconfirmation",
                                    {{"userId", login.value("userId")}, {"confirmationCode", code}}, &status);
    EXPECT_EQ(status, 200);
    EXPECT_TRUE(confirmed.value("isSuccess").toBool());
    // The token is returned as bytes because it goes into the authorization header as "Bearer "
    // plus the token.
    return confirmed.value("accessToken").toString().toLatin1();
  }

  // Query, streamed query and command on one data service, with handlers planted for its block.
  template <typename Service>
  void exerciseService(const std::string& serviceName, int queryAction, int commandAction) {
    // The same body runs for five services, so every failure below is tagged with the service
    // name.
    SCOPED_TRACE(serviceName);
    // The query handler answers with three items whose ids come from the request's getid. With
    // getid 4 they are 41, 42 and 43. Each name carries the tenant id from the call context, which
    // shows which tenant the fake resolved.
    backend().registry().onQuery(queryAction,
                                 [](const fake::RequestContext& context, const ProtoQuery& request) {
                                   std::vector<ProtoQuery> items;
                                   for (int i = 1; i <= 3; ++i) {
                                     tenant::ProtoTenant payload;
                                     payload.set_id(request.getid() * 10 + i);
                                     payload.set_tenantname("for tenant " + std::to_string(context.tenantId));
                                     items.push_back(fake::reply::item(request, payload));
                                   }
                                   return items;
                                 });
    // The command handler unpacks the sent tenant and returns it with its id one higher, so a sent
    // id of 7 must come back as 8.
    backend().registry().onCommand(commandAction,
                                   [](const fake::RequestContext&, const ProtoCommand& request) {
                                     tenant::ProtoTenant payload;
                                     velmora::proto::tryUnpackInto(request.data(), &payload);
                                     payload.set_id(payload.id() + 1);
                                     return fake::reply::command(request, payload);
                                   });

    // One stub serves the unary query, the streamed query and the command.
    auto stub = Service::NewStub(fakeChannel(grpcTarget()));
    // queryFor builds the query for the action and tenant 101. The handler multiplies getid 4 by
    // ten, which makes 41 the first item's id.
    ProtoQuery request = queryFor(queryAction, 101);
    request.set_getid(4);

    ProtoQuery answer;
    // Each call gets a fresh context, because a ClientContext serves only one call. Each context
    // also carries its own correlation id (111, 222, 333), which the check of recorded calls uses
    // to tell the three calls apart.
    auto context = dataContext(token_, 101, "111");
    // The unary Query returns one answer, the first of the handler's three items.
    ASSERT_TRUE(stub->Query(context.get(), request, &answer).ok());
    tenant::ProtoTenant first;
    ASSERT_TRUE(velmora::proto::tryUnpackInto(answer.data(), &first));
    EXPECT_EQ(first.id(), 41);
    EXPECT_EQ(first.tenantname(), "for tenant 101");

    grpc::Status status;
    context = dataContext(token_, 101, "222");
    // The streamed query delivers every item the handler returned, so exactly three are expected.
    const auto items = readStream(*stub, context.get(), request, &status);
    ASSERT_TRUE(status.ok()) << status.error_message();
    ASSERT_EQ(items.size(), 3u);

    ProtoCommand command;
    // commandAction comes in as an int, and the cast lets one template drive each service's own
    // action values.
    command.set_action(static_cast<communicator::ProtoAction>(commandAction));
    command.set_operation(communicator::CRUD_UPDATE);
    command.mutable_meta()->set_tenantid(101);
    tenant::ProtoTenant sent;
    sent.set_id(7);
    // The payload is packed into the command's data in the form the handler's tryUnpackInto reads
    // back.
    velmora::proto::packInto(command.mutable_data(), sent);
    ProtoCommand commandAnswer;
    context = dataContext(token_, 101, "333");
    ASSERT_TRUE(stub->Command(context.get(), command, &commandAnswer).ok());
    tenant::ProtoTenant changed;
    ASSERT_TRUE(velmora::proto::tryUnpackInto(commandAnswer.data(), &changed));
    EXPECT_EQ(changed.id(), 8);

    // The fake recorded all three with their path, metadata and request.
    const auto calls = backend().calls();
    // The recorded list still holds the calls of the services exercised before this one, so only
    // its last three entries belong here. ASSERT_GE guards the index arithmetic below.
    ASSERT_GE(calls.size(), 3u);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"/" + serviceName + "/Query", "111"},
        {"/" + serviceName + "/QueryStream", "222"},
        {"/" + serviceName + "/Command", "333"}};
    for (std::size_t i = 0; i < 3; ++i) {
      // Starting at size()-3 maps i = 0, 1, 2 to Query, QueryStream and Command, in the order the
      // calls were made.
      const auto& call = calls[calls.size() - 3 + i];
      EXPECT_EQ(call.path, expected[i].first);
      EXPECT_EQ(call.header("correlation-id"), expected[i].second);
      EXPECT_EQ(call.header("tenant-id"), "101");
      // Besides tenant and correlation id, dataContext must have sent the bearer token, release id
      // 102 and track dev on every call.
      EXPECT_EQ(call.header("authorization"), "Bearer " + token_.toStdString());
      EXPECT_EQ(call.header("x-release-id"), "102");
      EXPECT_EQ(call.header("x-track"), "dev");
      // finished together with status 0 (OK) shows that the fake recorded each call's end, not
      // only its start.
      EXPECT_TRUE(call.finished);
      EXPECT_EQ(call.statusCode, 0);
    }
    // Each record keeps the decoded request, so the query's getid, the streamed item count and the
    // command's operation can be read back.
    EXPECT_EQ(calls[calls.size() - 3].query->getid(), 4);
    EXPECT_EQ(calls[calls.size() - 2].itemsSent, 3);
    EXPECT_EQ(calls.back().command->operation(), communicator::CRUD_UPDATE);
  }

  // Set at the start of each test, before exerciseService or any dataContext uses it.
  QByteArray token_;
};

TEST_F(FakeBackendEndToEnd, EveryDataServiceServesQueryStreamAndCommand) {
  token_ = signIn("anna.muster", "Demo-2024!", "123456");
  ASSERT_FALSE(token_.isEmpty());
  // Each service is driven with one query action and one command action of its own. The item
  // counts and recorded headers must hold for all five.
  exerciseService<communicator::CommunicatorDocuments>("communicator.CommunicatorDocuments", 110, 150);
  exerciseService<communicator::CommunicatorEvents>("communicator.CommunicatorEvents", 203, 250);
  exerciseService<communicator::CommunicatorMembers>("communicator.CommunicatorMembers", 309, 350);
  exerciseService<communicator::CommunicatorWorkTime>("communicator.CommunicatorWorkTime", 405, 450);
  exerciseService<communicator::CommunicatorCore>("communicator.CommunicatorCore", 601, 650);
}

TEST_F(FakeBackendEndToEnd, CoreActionsServeTheDemoParish) {
  token_ = signIn("anna.muster", "Demo-2024!", "123456");
  auto stub = communicator::CommunicatorCore::NewStub(fakeChannel(grpcTarget()));
  grpc::Status status;

  // Tenants: the ones the token grants, with their names, in fixture order.
  auto context = dataContext(token_, 101);
  // The tenant stream lists the tenants the token grants, in fixture order, so items[1] is the
  // second one, tenant 102.
  auto items =
      readStream(*stub, context.get(), queryFor(communicator::PROF_QUERY_STREAM_TENANTS, 101), &status);
  ASSERT_TRUE(status.ok());
  ASSERT_EQ(items.size(), 2u);
  tenant::ProtoTenant tenant;
  ASSERT_TRUE(velmora::proto::tryUnpackInto(items[1].data(), &tenant));
  EXPECT_EQ(tenant.id(), 102);
  EXPECT_EQ(tenant.tenantname(), "Pfarrei Heilig Kreuz");

  // A code table by kind; optional fields stay unset when the fixture leaves them out.
  ProtoQuery txtQuery = queryFor(communicator::PROF_QUERY_STREAM_TXTS_BY_ART, 101);
  // The filter travels packed in the query's data: language 1 and one code table kind.
  core::ProtoTxt filter;
  filter.set_langid(1);
  filter.set_txtart("bw_geschlecht");
  velmora::proto::packInto(txtQuery.mutable_data(), filter);
  context = dataContext(token_, 101);
  items = readStream(*stub, context.get(), txtQuery, &status);
  ASSERT_EQ(items.size(), 3u);
  // Of the three entries, the first has txtsort set to 0 and the third has none. has_txtsort tells
  // an explicit 0 from an absent value, which the plain getter would hide since both read as 0.
  core::ProtoTxt sortZero, unsorted;
  ASSERT_TRUE(velmora::proto::tryUnpackInto(items[0].data(), &sortZero));
  ASSERT_TRUE(velmora::proto::tryUnpackInto(items[2].data(), &unsorted));
  EXPECT_TRUE(sortZero.has_txtsort());
  EXPECT_EQ(sortZero.txtsort(), 0);
  EXPECT_FALSE(unsorted.has_txtsort());

  // A tenant's own entries join the shared ones of the same kind.
  filter.set_txtart("termin");
  // Packing again replaces the filter in the query's data with the new kind.
  velmora::proto::packInto(txtQuery.mutable_data(), filter);
  // The header tenant set by dataContext and the meta tenant both move to 102. The fault test
  // shows a call is refused when the two differ.
  context = dataContext(token_, 102);
  txtQuery.mutable_meta()->set_tenantid(102);
  items = readStream(*stub, context.get(), txtQuery, &status);
  EXPECT_EQ(items.size(), 4u) << "the tenant's one and the three shared";

  // Fields and view fields: every one of the parish (the core's eight and six, and those other
  // areas add).
  context = dataContext(token_, 101);
  const auto fields =
      readStream(*stub, context.get(), queryFor(communicator::PROF_QUERY_STREAM_FIELDS), &status);
  EXPECT_GE(fields.size(), 8u);
  // The count is compared with the store's own records for tenant 101. The test thus holds however
  // many fields other areas add beyond the core's eight.
  EXPECT_EQ(fields.size(), static_cast<size_t>(backend().store().records(101, "fields").size()));
  context = dataContext(token_, 101);
  const auto viewFields =
      readStream(*stub, context.get(), queryFor(communicator::PROF_QUERY_STREAM_VIEW_FIELDS), &status);
  EXPECT_GE(viewFields.size(), 6u);
  // The same check applies to view fields, of which the core alone brings six.
  EXPECT_EQ(viewFields.size(), static_cast<size_t>(backend().store().records(101, "viewFields").size()));

  // Search field selection: add one, then it is listed with its new id.
  ProtoCommand add;
  // Adds a search field entry for field 4. The fake answers with id 4, and the list then holds
  // four entries, so three existed before.
  add.set_action(communicator::PROF_COMMAND_FIELDCONFSEARCH);
  add.set_operation(communicator::CRUD_ADD);
  core::ProtoFieldConfSearch entry;
  entry.set_fieldid(4);
  velmora::proto::packInto(add.mutable_data(), entry);
  ProtoCommand added;
  context = dataContext(token_, 101);
  ASSERT_TRUE(stub->Command(context.get(), add, &added).ok());
  core::ProtoFieldConfSearch stored;
  ASSERT_TRUE(velmora::proto::tryUnpackInto(added.data(), &stored));
  EXPECT_EQ(stored.id(), 4);
  // The sent entry sets only fieldid, so the user id in the answer comes from the caller's side,
  // not from the request.
  EXPECT_EQ(stored.userid(), 4711);
  context = dataContext(token_, 101);
  EXPECT_EQ(
      readStream(*stub, context.get(), queryFor(communicator::PROF_QUERY_STREAM_FIELDCONFSEARCH), &status)
          .size(),
      4u);

  // Dashboard layout: stored per user and read back.
  ProtoQuery answer;
  context = dataContext(token_, 101);
  // The stored layout starts with two cards.
  ASSERT_TRUE(stub->Query(context.get(), queryFor(communicator::PROF_QUERY_DASHBOARD_CONFIG), &answer).ok());
  core::ProtoDashboardConfig config;
  ASSERT_TRUE(velmora::proto::tryUnpackInto(answer.data(), &config));
  EXPECT_EQ(config.cards_size(), 2);
  ProtoCommand update;
  update.set_action(communicator::PROF_COMMAND_DASHBOARD_CONFIG);
  update.set_operation(communicator::CRUD_UPDATE);
  // Dropping the last card from the config just read makes the update the stored layout minus one.
  // Reading it back with one card shows the store kept the change across calls.
  config.mutable_cards()->RemoveLast();
  velmora::proto::packInto(update.mutable_data(), config);
  ProtoCommand updated;
  context = dataContext(token_, 101);
  ASSERT_TRUE(stub->Command(context.get(), update, &updated).ok());
  context = dataContext(token_, 101);
  ASSERT_TRUE(stub->Query(context.get(), queryFor(communicator::PROF_QUERY_DASHBOARD_CONFIG), &answer).ok());
  ASSERT_TRUE(velmora::proto::tryUnpackInto(answer.data(), &config));
  EXPECT_EQ(config.cards_size(), 1);
}

// Builds a live-stream system message with the action in its meta and the timestamp in the meta's
// fields map. The echo returns both unchanged.
ProtoCommand systemMessage(communicator::ProtoSystemAction action, const std::string& timestamp) {
  ProtoCommand message;
  message.mutable_meta()->set_systemaction(action);
  (*message.mutable_meta()->mutable_fields())["timestamp"] = timestamp;
  return message;
}

TEST_F(FakeBackendEndToEnd, LiveStreamEchoesHeartbeatsPushesAndRecordsTheInactiveSignal) {
  token_ = signIn("anna.muster", "Demo-2024!", "123456");
  auto stub = communicator::CommunicatorLive::NewStub(fakeChannel(grpcTarget()));
  grpc::ClientContext context;
  // The live stream's metadata is set directly on the context, not through dataContext.
  // is-app-new-started is later read back from the recorded call.
  context.AddMetadata("authorization", "Bearer " + token_.toStdString());
  context.AddMetadata("is-app-new-started", "1");
  context.AddMetadata("x-release-id", "102");
  context.AddMetadata("x-track", "dev");
  auto stream = stub->LiveData(&context);

  // With echo on, the heartbeat comes back with the same action and timestamp.
  ASSERT_TRUE(
      stream->Write(systemMessage(communicator::SYSTEM_ACTION_HEARTBEAT, "2026-03-01T08:15:30.250Z")));
  ProtoCommand received;
  ASSERT_TRUE(stream->Read(&received));
  EXPECT_EQ(received.meta().systemaction(), communicator::SYSTEM_ACTION_HEARTBEAT);
  EXPECT_EQ(received.meta().fields().at("timestamp"), "2026-03-01T08:15:30.250Z");
  // Waits until the fake reports exactly one open stream, so pushLive below has a stream to reach.
  ASSERT_TRUE(pumpUntil([&] { return backend().openLiveStreams() == 1; }));

  // Without echo a heartbeat goes unanswered: the next message is the pushed command.
  backend().setLiveEcho(false);
  // From here on, the second heartbeat gets no echo.
  ASSERT_TRUE(
      stream->Write(systemMessage(communicator::SYSTEM_ACTION_HEARTBEAT, "2026-03-01T08:15:33.250Z")));
  // Waits for the second heartbeat to be recorded before pushing, so the next Read returns the
  // pushed command and nothing else.
  ASSERT_TRUE(
      pumpUntil([&] { return backend().liveMessages(communicator::SYSTEM_ACTION_HEARTBEAT).size() == 2; }));
  ProtoCommand push;
  push.set_action(communicator::DOC_COMMAND_DOCUMENT_FOLDER);
  push.set_operation(communicator::CRUD_ADD);
  // pushLive returns how many open streams received the command, here the single one.
  EXPECT_EQ(backend().pushLive(push), 1);
  ASSERT_TRUE(stream->Read(&received));
  EXPECT_EQ(received.action(), communicator::DOC_COMMAND_DOCUMENT_FOLDER);

  // The inactive signal is recorded as a live message. WritesDone and Finish then end the stream
  // with an OK status.
  ASSERT_TRUE(stream->Write(systemMessage(communicator::SYSTEM_ACTION_INACTIVE, "2026-03-01T08:15:34.000Z")));
  stream->WritesDone();
  EXPECT_TRUE(stream->Finish().ok());

  // waitForCall blocks until a recorded call matches the predicate, here the live stream once it
  // has finished.
  const auto call =
      backend().waitForCall([](const fake::RecordedCall& c) { return c.isLiveStream() && c.finished; });
  ASSERT_TRUE(call);
  EXPECT_EQ(call->header("is-app-new-started"), "1");
  EXPECT_EQ(call->header("authorization"), "Bearer " + token_.toStdString());
  EXPECT_EQ(backend().liveMessages(communicator::SYSTEM_ACTION_INACTIVE).size(), 1u);
  // Once Finish has returned, the fake no longer counts the stream as open.
  EXPECT_EQ(backend().openLiveStreams(), 0);
}

// An area's command handler pushes the change on the live stream for the caller's tenant: the
// pushed command carries the tenant in its meta and the payload packed as the client unpacks it.
TEST_F(FakeBackendEndToEnd, AnAreasHandlerPushesForItsTenantOnTheLiveStream) {
  token_ = signIn("anna.muster", "Demo-2024!", "123456");
  // The planted handler pushes the change to the caller's tenant on the live stream and also
  // returns it as the command's answer. Its tenant id comes from the request context.
  backend().registry().onCommand(communicator::EVT_COMMAND_APPOINTMENT,
                                 [](const fake::RequestContext& context, const ProtoCommand& request) {
                                   tenant::ProtoTenant changed;
                                   changed.set_id(context.tenantId);
                                   changed.set_tenantname("geändert");
                                   fake::reply::pushToTenant(context, communicator::EVT_COMMAND_APPOINTMENT,
                                                             communicator::CRUD_UPDATE, changed);
                                   return fake::reply::command(request, changed);
                                 });
  auto live = communicator::CommunicatorLive::NewStub(fakeChannel(grpcTarget()));
  grpc::ClientContext liveContext;
  liveContext.AddMetadata("authorization", "Bearer " + token_.toStdString());
  liveContext.AddMetadata("x-release-id", "102");
  liveContext.AddMetadata("x-track", "dev");
  auto stream = live->LiveData(&liveContext);
  ASSERT_TRUE(
      stream->Write(systemMessage(communicator::SYSTEM_ACTION_HEARTBEAT, "2026-03-01T08:15:30.250Z")));
  ProtoCommand received;
  ASSERT_TRUE(stream->Read(&received));  // the echo
  // A push needs a stream the fake has registered as open, so the test waits for that before
  // sending the command.
  ASSERT_TRUE(pumpUntil([&] { return backend().openLiveStreams() == 1; }));

  auto events = communicator::CommunicatorEvents::NewStub(fakeChannel(grpcTarget()));
  ProtoCommand command;
  command.set_action(communicator::EVT_COMMAND_APPOINTMENT);
  command.set_operation(communicator::CRUD_UPDATE);
  ProtoCommand answer;
  // The command is sent with tenant 102 in its header, so the push must carry 102 in its meta.
  ASSERT_TRUE(events->Command(dataContext(token_, 102).get(), command, &answer).ok());

  ASSERT_TRUE(stream->Read(&received));
  EXPECT_EQ(received.action(), communicator::EVT_COMMAND_APPOINTMENT);
  EXPECT_EQ(received.operation(), communicator::CRUD_UPDATE);
  EXPECT_EQ(received.meta().tenantid(), 102);
  // The pushed data must unpack as the tenant type the handler packed, with the name it set.
  const auto pushed = velmora::proto::tryUnpack<tenant::ProtoTenant>(received.data());
  ASSERT_TRUE(pushed);
  EXPECT_EQ(pushed->tenantname(), "geändert");

  // Ends the stream the same way as the heartbeat test: the inactive signal, WritesDone, then an
  // OK Finish.
  ASSERT_TRUE(stream->Write(systemMessage(communicator::SYSTEM_ACTION_INACTIVE, "2026-03-01T08:15:34.000Z")));
  stream->WritesDone();
  EXPECT_TRUE(stream->Finish().ok());
}

TEST_F(FakeBackendEndToEnd, LiveStreamEndedByTheBackendReachesTheClientWithItsStatus) {
  // Takes a token straight from the backend, skipping the HTTP sign-in.
  token_ = backend().accessTokenFor("anna.muster");
  auto stub = communicator::CommunicatorLive::NewStub(fakeChannel(grpcTarget()));
  grpc::ClientContext context;
  context.AddMetadata("authorization", "Bearer " + token_.toStdString());
  auto stream = stub->LiveData(&context);
  // The echoed heartbeat shows the stream is open before the backend ends it.
  ASSERT_TRUE(stream->Write(systemMessage(communicator::SYSTEM_ACTION_HEARTBEAT, "t")));
  ProtoCommand echo;
  ASSERT_TRUE(stream->Read(&echo));
  // Ends every live stream from the backend side. The client's next Read fails, and Finish returns
  // the code and message given here.
  backend().endLiveStreams(grpc::StatusCode::UNAVAILABLE, "backend restarting");
  ProtoCommand more;
  EXPECT_FALSE(stream->Read(&more));
  const auto status = stream->Finish();
  EXPECT_EQ(status.error_code(), grpc::StatusCode::UNAVAILABLE);
  EXPECT_EQ(status.error_message(), "backend restarting");
}

TEST_F(FakeBackendEndToEnd, LogUploadIsAcceptedRecordedAndCanBeSwitchedDown) {
  // A second user signs in with its own confirmation code.
  token_ = signIn("beat.keller", "Demo-2024!", "654321");
  auto stub = clientlog::CommunicatorClientLog::NewStub(fakeChannel(grpcTarget()));
  clientlog::ClientLogBatch batch;
  batch.set_platform("macos");
  batch.set_appversion("1.0.0+1");
  for (int i = 0; i < 3; ++i) batch.add_entries()->set_message("entry " + std::to_string(i));

  // Each upload gets a fresh context with tenant 0, which the recorder must then show as the
  // header "0".
  auto submit = [&](clientlog::ClientLogAck* ack) {
    auto context = dataContext(token_, 0);
    return stub->SubmitLogs(context.get(), batch, ack);
  };
  clientlog::ClientLogAck ack;
  ASSERT_TRUE(submit(&ack).ok());
  EXPECT_TRUE(ack.accepted());
  EXPECT_EQ(ack.acceptedcount(), 3);

  // While the log service is switched down, an upload fails with UNAVAILABLE. Switching it back
  // makes uploads succeed again.
  backend().faults().setLogServiceDown(true);
  EXPECT_EQ(submit(&ack).error_code(), grpc::StatusCode::UNAVAILABLE);
  backend().faults().setLogServiceDown(false);
  EXPECT_TRUE(submit(&ack).ok());

  // All three uploads are recorded, including the refused one as the second entry with its status.
  // The HTTP sign-in adds no entry here.
  const auto calls = backend().recorder().calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].path, "/clientlog.CommunicatorClientLog/SubmitLogs");
  EXPECT_EQ(calls[0].header("tenant-id"), "0");
  ASSERT_TRUE(calls[0].logBatch);
  // The record keeps the whole batch, so the third entry's message can be read back.
  EXPECT_EQ(calls[0].logBatch->entries(2).message(), "entry 2");
  EXPECT_EQ(calls[1].statusCode, grpc::StatusCode::UNAVAILABLE);
}

}  // namespace
}  // namespace velmora::test
