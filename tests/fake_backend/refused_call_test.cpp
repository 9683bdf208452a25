// A refused call is a refusal: a planted error keeps the action's handler from running, so the
// store holds nothing of the call. A held call takes effect once, when it is released, and not at
// all when its client gives up first. Commands of several areas over real gRPC on loopback, and
// uploads over the file service's HTTP.
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <thread>

#include "document.pb.h"
#include "event.pb.h"
#include "fake_backend/grpc_test_client.h"
#include "key_management.pb.h"
#include "support/fake_backend_fixture.h"
#include "testing/fake_backend/fake_backend.h"
#include "testing/fake_backend/http_endpoint.h"
#include "wire/any_packing.h"
#include "wire/communicator_services.h"
#include "worktime.pb.h"

namespace velmora::test {
namespace {

using communicator::ProtoCommand;
using communicator::ProtoQuery;

// Every command, snapshot and call context in this file uses this tenant, so the store reads and
// the call's tenant header agree.
constexpr int kRefusalParish = 101;
// Kept as the userId of the live timer that the clock-out command plants.
constexpr qint64 kRefusalUser = 4711;  // anna.muster

// The records of the collections a command touches, by collection.
using StoreSnapshot = std::map<QString, QJsonArray>;

// A command of one area and what carrying it out does to the store.
struct StoringCommand {
  const char* name;
  // Builds the command, first planting in the store what it needs (the live timer it closes; the
  // user has one timer at most, so the clock-out comes before the start of a new one).
  std::function<ProtoCommand(fake::FakeBackend&)> prepare;
  std::map<QString, int> change;  // how many records each collection gains (negative: loses)
};

// Wraps a payload into a command of the given action and operation for the test tenant; the action
// number is cast to the enum unchecked, so callers pass communicator's action constants.
ProtoCommand parishCommand(int action, communicator::ProtoOperation operation,
                           const google::protobuf::Message& payload) {
  ProtoCommand command;
  command.set_action(static_cast<communicator::ProtoAction>(action));
  command.set_operation(operation);
  command.mutable_meta()->set_tenantid(kRefusalParish);
  proto::packInto(command.mutable_data(), payload);
  return command;
}

// Two work hours on project structure 1, from 8 to 10 hours' worth of seconds; only the comment
// differs between the commands that use it.
worktime::ProtoHourData morningHours(const std::string& comment) {
  worktime::ProtoHourData hour;
  hour.mutable_date()->set_seconds(1748822400);  // 2025-06-02
  hour.set_projectstructureid(1);
  hour.set_workhours(2.0);
  hour.mutable_starttime()->set_seconds(8 * 3600);
  hour.mutable_endtime()->set_seconds(10 * 3600);
  hour.set_comment(comment);
  return hour;
}

// The list is rebuilt on each call and only prepare touches the store, so building it plants
// nothing.
std::vector<StoringCommand> storingCommands() {
  return {
      {"appointment save",
       [](fake::FakeBackend&) {
         event::ProtoAppointment appointment;
         appointment.set_name("Elternabend");
         appointment.set_starttime(1780855200000);
         appointment.set_endtime(1780862400000);
         return parishCommand(communicator::EVT_COMMAND_APPOINTMENT, communicator::CRUD_ADD, appointment);
       },
       {{"appointments", 1}}},
      {"hour entry save",
       [](fake::FakeBackend&) {
         return parishCommand(communicator::WT_COMMAND_HOUR_DATA, communicator::CRUD_ADD,
                              morningHours("Predigt"));
       },
       {{"hours", 1}}},
      {"clock-out",
       [](fake::FakeBackend& backend) {
         // Plants a running timer first; upsert returns the stored record, whose assigned id the
         // finalize request then names.
         const QJsonObject timer = backend.store().upsert(
             kRefusalParish, "liveTimers", QJsonObject{{"userId", kRefusalUser}, {"isRunning", true}});
         worktime::ProtoFinalizeLiveTimerRequest finalize;
         finalize.set_timerid(timer.value("id").toInt());
         *finalize.mutable_hourdata() = morningHours("Live-Erfassung");
         return parishCommand(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER, communicator::CRUD_UPDATE,
                              finalize);
       },
       {{"hours", 1}, {"liveTimers", -1}}},
      {"live timer start",
       [](fake::FakeBackend&) {
         worktime::ProtoLiveTimer timer;
         timer.set_projectstructureid(1);
         timer.mutable_starttimeutc()->set_seconds(1748851200);
         timer.set_isrunning(true);
         return parishCommand(communicator::WT_COMMAND_LIVE_TIMER, communicator::CRUD_ADD, timer);
       },
       {{"liveTimers", 1}}},
      {"folder creation",
       [](fake::FakeBackend&) {
         document::ProtoDocumentFolder folder;
         folder.set_name("Sitzungen");
         folder.set_parentid(1);
         return parishCommand(communicator::DOC_COMMAND_DOCUMENT_FOLDER, communicator::CRUD_ADD, folder);
       },
       {{"documentFolders", 1}}},
      {"document deletion",
       [](fake::FakeBackend&) {
         document::ProtoDocument doc;
         // Only the id is set; the held test expects documents to lose one record, which holds
         // only if the tenant's store already has a document with id 100.
         doc.set_id(100);
         return parishCommand(communicator::DOC_COMMAND_DOCUMENT, communicator::CRUD_DELETE, doc);
       },
       {{"documents", -1}}},
      {"key distribution save",
       [](fake::FakeBackend&) {
         key_management::ProtoSchluesselausgabe distribution;
         distribution.set_schluesselid(1);
         distribution.set_schluesselausgabevorname("Verena");
         distribution.set_schluesselausgabenachname("Meier");
         return parishCommand(communicator::KEY_COMMAND_SCHLUESSELAUSGABE, communicator::CRUD_ADD,
                              distribution);
       },
       {{"keyDistributions", 1}}},
  };
}

class RefusedCallTest : public FakeBackendFixture {
 protected:
  // Base set-up runs before the token and channel are made from backend() and grpcTarget(); one
  // token and one channel serve every call of a test.
  void SetUp() override {
    FakeBackendFixture::SetUp();
    token_ = backend().accessTokenFor("anna.muster");
    channel_ = fakeChannel(grpcTarget());
  }

  // Picks the stub of the service the action belongs to, with a new stub per call on the shared
  // channel; core is the fallthrough, reached for core actions and for any value outside the
  // listed cases.
  grpc::Status send(grpc::ClientContext* context, const ProtoCommand& command, ProtoCommand* answer) {
    switch (proto::serviceForAction(command.action())) {
      case proto::CommunicatorService::documents:
        return communicator::CommunicatorDocuments::NewStub(channel_)->Command(context, command, answer);
      case proto::CommunicatorService::events:
        return communicator::CommunicatorEvents::NewStub(channel_)->Command(context, command, answer);
      case proto::CommunicatorService::members:
        return communicator::CommunicatorMembers::NewStub(channel_)->Command(context, command, answer);
      case proto::CommunicatorService::workTime:
        return communicator::CommunicatorWorkTime::NewStub(channel_)->Command(context, command, answer);
      case proto::CommunicatorService::core:
        break;
    }
    return communicator::CommunicatorCore::NewStub(channel_)->Command(context, command, answer);
  }

  // Sends the command from a thread of its own; while it is held, `whileHeld` runs on the
  // test's thread (and should release or cancel it). The client's deadline is only a safety net.
  grpc::Status sendHeld(const ProtoCommand& command, ProtoCommand* answer,
                        const std::function<void(grpc::ClientContext&)>& whileHeld) {
    // The context stays on this thread and is handed to whileHeld, so the test can cancel the very
    // call the caller thread is blocked in.
    auto context = dataContext(token_, kRefusalParish);
    grpc::Status status;
    std::thread caller([&] { status = send(context.get(), command, answer); });
    // Waits until the fake reports exactly one held call, so whileHeld acts on this request; a
    // failed wait is recorded but does not stop the test.
    EXPECT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 1; })) << "the call is held";
    whileHeld(*context);
    // join returns only once the call has ended, so whileHeld must release or cancel it, or the
    // ten-second deadline ends it; status is read only after this.
    caller.join();
    return status;
  }

  // Copies just the collections the command is expected to change, so equality compares exactly
  // what a run of its handler would touch.
  StoreSnapshot snapshot(const StoringCommand& command) {
    StoreSnapshot records;
    for (const auto& [collection, change] : command.change)
      records[collection] = backend().store().records(kRefusalParish, collection);
    return records;
  }

  QByteArray token_;
  std::shared_ptr<grpc::Channel> channel_;
};

TEST_F(RefusedCallTest, ARefusedCommandStoresNothing) {
  struct Refusal {
    const char* name;
    fake::ActionFault fault;
    grpc::StatusCode status;
    int errorCode;
  };
  // A planted grpcStatus comes back as the call's status with error code 0; a planted errorCode
  // comes back inside an OK answer.
  const std::vector<Refusal> refusals = {
      {"a status",
       {.grpcStatus = grpc::StatusCode::INTERNAL, .grpcMessage = "kaputt"},
       grpc::StatusCode::INTERNAL,
       0},
      {"an error in the answer",
       {.errorCode = communicator::VALIDATION_FAILED, .errorMessage = "abgelehnt"},
       grpc::StatusCode::OK,
       communicator::VALIDATION_FAILED},
      {"a status after a hold",
       {.grpcStatus = grpc::StatusCode::UNAVAILABLE, .grpcMessage = "weg", .hang = true},
       grpc::StatusCode::UNAVAILABLE,
       0},
      {"an error in the answer after a hold",
       {.errorCode = communicator::DATA_CONFLICT, .errorMessage = "besetzt", .hang = true},
       grpc::StatusCode::OK,
       communicator::DATA_CONFLICT},
  };
  // prepare runs once per command, outside the refusal loop: no refusal may let a handler run, so
  // whatever it planted, such as the clock-out's timer, is still there for the next refusal.
  for (const auto& command : storingCommands()) {
    const ProtoCommand sent = command.prepare(backend());
    for (const auto& refusal : refusals) {
      SCOPED_TRACE(std::string(command.name) + ", refused by " + refusal.name);
      const StoreSnapshot before = snapshot(command);
      backend().faults().setActionFault(sent.action(), refusal.fault);
      ProtoCommand answer;
      grpc::Status status;
      if (refusal.fault.hang) {
        // The store is checked while the call is held, then the hang is released so the caller
        // thread receives the fault's status or error.
        status = sendHeld(sent, &answer, [&](grpc::ClientContext&) {
          EXPECT_EQ(snapshot(command), before) << "nothing while held";
          backend().faults().releaseHangs();
        });
      } else {
        status = send(dataContext(token_, kRefusalParish).get(), sent, &answer);
      }
      // Cleared before the checks so the next refusal or command starts with no planted fault.
      backend().faults().clearActionFault(sent.action());
      EXPECT_EQ(status.error_code(), refusal.status) << status.error_message();
      EXPECT_EQ(answer.error().code(), refusal.errorCode);
      EXPECT_FALSE(answer.has_data());
      EXPECT_EQ(snapshot(command), before);
    }
  }
}

// Held once and released, each command must succeed and change every collection by exactly its
// expected count, neither zero nor twice.
TEST_F(RefusedCallTest, AHeldCommandTakesEffectOnceWhenReleased) {
  for (const auto& command : storingCommands()) {
    SCOPED_TRACE(command.name);
    const ProtoCommand sent = command.prepare(backend());
    const StoreSnapshot before = snapshot(command);
    // Only a hang limited to one call is planted, with no status or error, so once released the
    // call goes on to its handler; no clearActionFault follows.
    backend().faults().setActionFault(sent.action(), {.hang = true, .times = 1});
    ProtoCommand answer;
    const auto status = sendHeld(sent, &answer, [&](grpc::ClientContext&) {
      EXPECT_EQ(snapshot(command), before) << "nothing before the release";
      backend().faults().releaseHangs();
    });
    // ASSERT ends the test at the first failing command, since the counts below mean nothing
    // without a successful call.
    ASSERT_TRUE(status.ok()) << status.error_message();
    EXPECT_EQ(answer.error().code(), 0) << answer.error().message();
    EXPECT_TRUE(answer.has_data());
    // Counts against the snapshot: for the clock-out, hours rises by one and liveTimers falls by
    // one.
    for (const auto& [collection, change] : command.change) {
      EXPECT_EQ(backend().store().records(kRefusalParish, collection).size(),
                before.at(collection).size() + change)
          << collection.toStdString();
    }
  }
}

TEST_F(RefusedCallTest, AHeldCommandItsClientCancelsStoresNothing) {
  for (const auto& command : storingCommands()) {
    SCOPED_TRACE(command.name);
    const ProtoCommand sent = command.prepare(backend());
    const StoreSnapshot before = snapshot(command);
    backend().faults().setActionFault(sent.action(), {.hang = true});
    ProtoCommand answer;
    // Cancelling from the test thread makes the blocked caller return CANCELLED while the fake
    // still holds the call.
    const auto status = sendHeld(sent, &answer, [](grpc::ClientContext& context) { context.TryCancel(); });
    EXPECT_EQ(status.error_code(), grpc::StatusCode::CANCELLED);
    // The fake notices the cancellation by itself and ends the call without its handler; a
    // release afterwards finds nothing left to let through.
    const auto ended = [&] {
      // Finds the latest recorded call of this action; it counts as ended only once marked
      // finished, and then yields its status code.
      const auto call = backend().recorder().lastCall(
          [&](const fake::RecordedCall& c) { return c.action() == sent.action(); });
      return call && call->finished ? std::optional<int>(call->statusCode) : std::nullopt;
    };
    // The client's CANCELLED alone does not show the server side has ended; this waits for the
    // fake's own record.
    ASSERT_TRUE(pumpUntil([&] { return ended().has_value(); }));
    EXPECT_EQ(*ended(), grpc::StatusCode::CANCELLED);
    // Released only after the fake ended the call, so a handler run here would show in the
    // snapshot check below.
    backend().faults().releaseHangs();
    backend().faults().clearActionFault(sent.action());
    EXPECT_EQ(snapshot(command), before);
  }
}

// The upload ticket of a new document adds its record, so a refused ticket must not; the file
// service stores the bytes of a PUT only when the PUT is answered for real.
TEST_F(RefusedCallTest, ARefusedOrAbandonedUploadStoresNothing) {
  // The upload ticket query of a new document in folder 3; each refusal below must leave the
  // tenant's documents unchanged.
  document::ProtoDocument wanted;
  wanted.set_name("Notiz");
  wanted.set_ending("txt");
  wanted.set_folderid(3);
  ProtoQuery ticketQuery = queryFor(communicator::DOC_QUERY_UPLOAD_TICKET, kRefusalParish);
  proto::packInto(ticketQuery.mutable_data(), wanted);
  auto documents = communicator::CommunicatorDocuments::NewStub(channel_);
  const QJsonArray documentsBefore = backend().store().records(kRefusalParish, "documents");
  const std::vector<fake::ActionFault> ticketRefusals = {
      {.grpcStatus = grpc::StatusCode::INTERNAL},
      {.errorCode = communicator::AUTH_FORBIDDEN, .errorMessage = "kein Zugriff"},
  };
  for (const auto& refusal : ticketRefusals) {
    backend().faults().setActionFault(communicator::DOC_QUERY_UPLOAD_TICKET, refusal);
    ProtoQuery answer;
    const auto status = documents->Query(dataContext(token_, kRefusalParish).get(), ticketQuery, &answer);
    // Either kind counts as refused: a failed status or a nonzero error code.
    EXPECT_TRUE(!status.ok() || answer.error().code() != 0);
    EXPECT_FALSE(answer.has_data());
    EXPECT_EQ(backend().store().records(kRefusalParish, "documents"), documentsBefore) << refusal.grpcStatus;
  }
  backend().faults().clearActionFault(communicator::DOC_QUERY_UPLOAD_TICKET);

  constexpr qint64 kFile = 4242;
  int storedVersions = 0;
  // Issues an upload path for the file directly in the file store; the callback counts stored
  // versions, so a PUT that stores twice or never shows up.
  const std::string path = backend().files().issueTicket(fake::FileStore::TicketKind::Upload, kRefusalParish,
                                                         kFile, [&] { ++storedVersions; });
  const QUrl url(QStringLiteral("http://127.0.0.1:%1%2").arg(filePort()).arg(QString::fromStdString(path)));
  const QByteArray bytes("Zweite Fassung");
  QNetworkAccessManager network;
  struct Case {
    const char* name;
    fake::HttpFault fault;
    bool abandon;  // the client gives up while the request is held
    int status;    // what the fake records
  };
  // Order matters: the file's content is checked after each case and only the released hold stores
  // it, so the one successful PUT must come last.
  const std::vector<Case> cases = {
      {"a status", {.status = 500, .body = "{}"}, false, 500},
      {"a status after a hold", {.status = 503, .body = "{}", .hang = true}, false, 503},
      {"a hold the client gives up", {.hang = true}, true, fake::HttpEndpoint::kClientGaveUp},
      {"a hold that is released", {.hang = true}, false, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Requests already recorded on this path; only a record past this count belongs to the current
    // case.
    const size_t seen = backend().recorder().httpRequests(path).size();
    backend().faults().setHttpFault(path, c.fault);
    // QPointer turns null if the reply is deleted elsewhere, so the delete at the loop's end never
    // hits a freed object.
    QPointer<QNetworkReply> reply = network.put(QNetworkRequest(url), bytes);
    if (c.fault.hang) {
      EXPECT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 1; })) << "the request is held";
      if (c.abandon) reply->abort();
    }
    // The fake records the status once the request has ended on its side.
    const auto recorded = [&] {
      const auto requests = backend().recorder().httpRequests(path);
      // 0 means nothing recorded yet, since every expected status is nonzero.
      return requests.size() > seen ? requests.back().status : 0;
    };
    if (c.abandon) {
      // The fake must see the client leave before the release, so the release cannot turn the
      // abandoned request into an answered one.
      EXPECT_TRUE(pumpUntil([&] { return recorded() != 0; })) << "the fake sees the client go";
    }
    backend().faults().releaseHangs();
    // Both sides must be done: the reply finished on the client and a status recorded by the fake.
    EXPECT_TRUE(pumpUntil([&] { return reply->isFinished() && recorded() != 0; }));
    backend().faults().clearHttpFault(path);
    EXPECT_EQ(recorded(), c.status);
    // Only a request answered 200 stores the bytes, seen both in the content and in exactly one
    // version count.
    const bool stored = c.status == 200;
    EXPECT_EQ(backend().files().content(kFile), stored ? std::optional<QByteArray>(bytes) : std::nullopt);
    EXPECT_EQ(storedVersions, stored ? 1 : 0);
    delete reply.data();
  }
}

}  // namespace
}  // namespace velmora::test
