/*
 * Exercises the client log sender against the fake backend: buffering and batching while the log
 * service is down, overflow during an upload, ending uploads on interrupt, stop and client
 * destruction, and the metadata an upload carries. A fake clock replaces the flush timer,
 * pumpUntil spins the event loop until a condition holds, and the backend's record of calls is
 * inspected afterwards. Further tests cover zone tags on a single entry, how protocol errors reach
 * the debug console, and how console entries are formatted and filtered.
 */
#include <grpcpp/support/status_code_enum.h>
#include <gtest/gtest.h>

#include "backend_access_test_support.h"
#include "clientlog.pb.h"
#include "core/logging/app_logger.h"
#include "core/logging/client_log_sender.h"
#include "core/services/grpc/clients/grpc_clientlog_client.h"
#include "core/services/grpc/helper/ui_dispatcher.h"
#include "platform/time/clock.h"

namespace velmora::test {
namespace {

// gRPC method path of the upload, used to pick upload calls out of the backend's record.
constexpr const char* kSubmitPath = "/clientlog.CommunicatorClientLog/SubmitLogs";

class ClientLogSenderTest : public BackendAccessFixture {
 protected:
  void SetUp() override {
    BackendAccessFixture::SetUp();
    // Signing in before init makes uploads carry the stored access token as a bearer header.
    signIn();
    // This version string is sent as the batch's appversion.
    sender_.init(std::make_shared<GrpcClientLogClient>(auth_, endpoint_), QStringLiteral("1.0.0+7"));
  }
  // The messages of the accepted uploads, batch by batch.
  std::vector<std::vector<std::string>> acceptedBatches() {
    std::vector<std::vector<std::string>> out;
    for (const auto& call : backend().calls()) {
      // Skips other methods, unfinished calls, calls with a non-zero status and calls without a
      // batch, so only accepted uploads are kept, in recorded order.
      if (call.path != kSubmitPath || !call.finished || call.statusCode != 0 || !call.logBatch) continue;
      std::vector<std::string> messages;
      for (const auto& e : call.logBatch->entries()) messages.push_back(e.message());
      out.push_back(messages);
    }
    return out;
  }
  int finishedUploads() {
    int n = 0;
    // Counts finished uploads whatever their status; the bool adds 0 or 1.
    for (const auto& call : backend().calls()) n += call.path == kSubmitPath && call.finished;
    return n;
  }

  // Drives the periodic flush: no real timer runs in these tests.
  platform::FakeClock clock_;
  // Declared after clock_ so that the clock already exists when the sender is constructed with it.
  ClientLogSender sender_{clock_};
};

TEST_F(ClientLogSenderTest, WhileTheServiceIsDownTheNewest2000WaitAndThenGoOutInBatchesOf100) {
  backend().faults().setLogServiceDown(true);
  // With 2500 records and a cap of 2000 kept, the oldest 500 (records 0 to 499) are dropped while
  // every upload fails.
  for (int i = 0; i < 2500; ++i) sender_.enqueue("info", QStringLiteral("record %1").arg(i));
  ASSERT_TRUE(pumpUntil([&] { return !sender_.isFlushing(); }));
  EXPECT_EQ(sender_.bufferedCount(), 2000);
  EXPECT_TRUE(acceptedBatches().empty());

  backend().faults().setLogServiceDown(false);
  // The periodic flush every 2 s drives the upload.
  ASSERT_TRUE(sender_.isFlushScheduled());
  // One millisecond short of the interval must not start a flush; the first loop tick adds the
  // missing millisecond.
  clock_.advance(ClientLogSender::kFlushIntervalMs - 1);
  EXPECT_FALSE(sender_.isFlushing());
  // 2000 buffered entries in batches of 100 take 20 ticks; the bound of 40 only stops a buffer
  // that never drains.
  for (int tick = 0; tick < 40 && sender_.bufferedCount() > 0; ++tick) {
    clock_.advance(tick == 0 ? 1 : ClientLogSender::kFlushIntervalMs);
    ASSERT_TRUE(sender_.isFlushing()) << "tick " << tick;
    ASSERT_TRUE(pumpUntil([&] { return !sender_.isFlushing(); }));
  }

  const auto batches = acceptedBatches();
  ASSERT_EQ(batches.size(), 20u);
  // The first kept record is 2500 - 2000 = 500, and batches must arrive in order with no gap.
  int expected = 500;
  for (const auto& batch : batches) {
    ASSERT_EQ(batch.size(), 100u);
    for (const auto& message : batch) EXPECT_EQ(message, "record " + std::to_string(expected++));
  }
  EXPECT_EQ(sender_.bufferedCount(), 0);
}

TEST_F(ClientLogSenderTest, AnOverflowDuringAnUploadDropsNothingUnsent) {
  for (int i = 0; i < 100; ++i) sender_.enqueue("info", QStringLiteral("first %1").arg(i));  // starts a flush
  ASSERT_TRUE(sender_.isFlushing());
  // These fill the buffer up to its cap while the first batch is still in flight.
  for (int i = 0; i < 2000; ++i) sender_.enqueue("info", QStringLiteral("second %1").arg(i));
  ASSERT_TRUE(pumpUntil([&] { return !sender_.isFlushing(); }));
  // The in-flight batch had already been pushed out of the buffer; all 2000 later ones stay.
  EXPECT_EQ(sender_.bufferedCount(), 2000);
  const auto batches = acceptedBatches();
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].front(), "first 0");
}

// Interrupting (the shutdown's first step) and stopping both end an upload in flight at once,
// keep its entries for a last flush, and end the periodic flush.
TEST_F(ClientLogSenderTest, AnUploadInFlightEndsAtOnceOnInterruptAndStopKeepingItsEntries) {
  struct Case {
    const char* name;
    bool stop;
  };
  // Each case builds its own clock and sender, so the fixture's sender_ plays no part.
  for (const Case c : {Case{"interrupt", false}, Case{"stop", true}}) {
    SCOPED_TRACE(c.name);
    platform::FakeClock clock;
    ClientLogSender sender(clock);
    sender.init(std::make_shared<GrpcClientLogClient>(auth_, endpoint_), QStringLiteral("1.0.0+7"));
    // The next upload hangs on the server; waiting for hungCount to reach 1 ensures the call is
    // really in flight before it is ended.
    backend().faults().setLogFault({.hang = true, .times = 1});
    for (int i = 0; i < 100; ++i) sender.enqueue("info", QStringLiteral("%1 %2").arg(c.name).arg(i));
    ASSERT_TRUE(sender.isFlushing());
    ASSERT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 1; }));

    if (c.stop) {
      sender.stop();
      EXPECT_FALSE(sender.isInitialized());
    } else {
      sender.interrupt();
    }
    EXPECT_FALSE(sender.isFlushing());
    EXPECT_FALSE(sender.isFlushScheduled());
    EXPECT_EQ(sender.bufferedCount(), 100);
    // No timer left on the clock shows the periodic flush is truly gone, not just idle.
    EXPECT_EQ(clock.activeTimers(), 0);
    // The cancellation reaches the server too: its hung handler ends.
    EXPECT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 0; }));
    // A stopped sender is no longer initialized, so only the interrupt case goes on to the final
    // flush.
    if (c.stop) continue;

    // The last flush sends the same entries, under the deadline it is given.
    run(sender.flush(std::chrono::milliseconds(5000)));
    EXPECT_EQ(sender.bufferedCount(), 0);
    const auto calls = backend().recorder().calls();
    // Searches from the end, since the hung first upload is recorded too and must not be picked.
    const auto last = std::find_if(calls.rbegin(), calls.rend(), [](const auto& call) {
      return call.path == kSubmitPath && call.statusCode == 0 && call.finished;
    });
    ASSERT_NE(last, calls.rend());
    ASSERT_TRUE(last->deadline.has_value());
    // Five seconds (the wire may round them up a little), not the call's own ten.
    EXPECT_LE(last->deadline->count(), 6000);
    ASSERT_EQ(last->logBatch->entries_size(), 100);
    // The resent batch starts with the first entry of the interrupted one, so nothing was lost or
    // reordered.
    EXPECT_EQ(last->logBatch->entries(0).message(), "interrupt 0");
  }
}

// A client goes only after its uploads have taken their last step on gRPC's threads: one still
// running is cancelled and waited for, and the upload's awaiting frame ends with the cancellation.
TEST_F(ClientLogSenderTest, AClientEndsItsUploadsBeforeItGoes) {
  auto client = std::make_shared<GrpcClientLogClient>(auth_, endpoint_);
  // The client is initialized and the call options are built first, so submitLogs can be called
  // directly.
  run(client->ensureInitialized());
  const GrpcCallOptions options = run(client->buildLogOptions());
  backend().faults().setLogFault({.hang = true, .times = 1});
  clientlog::ClientLogBatch batch;
  batch.add_entries()->set_message("pending");
  std::optional<int> code;
  // The coroutine stores 0 on success or the gRPC status code of a GrpcStatusError; code lives
  // until the end of the test, so the pointer stays valid.
  auto upload = [](GrpcClientLogClient* c, clientlog::ClientLogBatch b, GrpcCallOptions o,
                   std::optional<int>* out) -> QCoro::Task<void> {
    try {
      co_await c->submitLogs(std::move(b), std::move(o));
      *out = 0;
    } catch (const GrpcStatusError& e) {
      *out = e.code();
    }
  };
  // The task is kept but not awaited; pumping the event loop drives it.
  auto task = upload(client.get(), batch, options, &code);
  ASSERT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 1; }));
  const int openBefore = GrpcCallRegister::openCount();
  ASSERT_GE(openBefore, 1);

  // Dropping the only reference destroys the client; the check right after needs its destructor to
  // have cancelled and waited for the running upload.
  client.reset();
  // Other calls of the process (the fixture's sender) may end meanwhile too: at most one fewer.
  EXPECT_LE(GrpcCallRegister::openCount(), openBefore - 1) << "the client went while its upload was running";
  ASSERT_TRUE(pumpUntil([&] { return code.has_value(); }));
  EXPECT_EQ(*code, static_cast<int>(grpc::StatusCode::CANCELLED));
  EXPECT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 0; }));
}

TEST_F(ClientLogSenderTest, UploadsCarryTheLogMetadataAndTheEntryFields) {
  // The null value must be left out of the tags, and the number must arrive as the string "3".
  QVariantMap data{{"clientTimezone", "caller's"}, {"count", 3}, {"empty", QVariant()}};
  sender_.enqueue("warning", "w", data);
  sender_.enqueue("debug", "d");
  // An unknown level name is sent as ERROR.
  sender_.enqueue("whatever", "e");
  run(sender_.flush());
  const auto calls = backend().recorder().calls();
  const auto it =
      std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.path == kSubmitPath; });
  ASSERT_NE(it, calls.end());
  EXPECT_EQ(it->header("tenant-id"), "0");
  ASSERT_TRUE(it->deadline.has_value());  // 10 s for the log upload
  // The bounds allow for time spent before the check and for rounding on the wire around the
  // ten-second deadline.
  EXPECT_GT(it->deadline->count(), 5'000);
  EXPECT_LT(it->deadline->count(), 10'500);
  EXPECT_EQ(it->header("x-release-id"), "102");
  EXPECT_FALSE(it->header("correlation-id").empty());
  EXPECT_EQ(it->header("authorization"), "Bearer " + storedAccessToken().toStdString());
  const auto& batch = *it->logBatch;
  EXPECT_EQ(batch.appversion(), "1.0.0+7");
  EXPECT_EQ(batch.platform(), "macos");
  ASSERT_EQ(batch.entries_size(), 3);
  const auto& w = batch.entries(0);
  EXPECT_EQ(w.level(), clientlog::WARN);
  EXPECT_EQ(w.category(), "App");
  EXPECT_EQ(w.tenantid(), 0);
  EXPECT_EQ(w.tags().at("clientTimezone"), "caller's");
  EXPECT_EQ(w.tags().at("count"), "3");
  EXPECT_EQ(w.tags().count("empty"), 0u);
  // The sender adds zone-name and UTC tags of its own, while the caller's clientTimezone value is
  // kept as given.
  EXPECT_TRUE(w.tags().count("clientTimezoneName"));
  EXPECT_TRUE(w.tags().count("clientUtcIso"));
  EXPECT_EQ(batch.entries(1).level(), clientlog::DEBUG);
  EXPECT_EQ(batch.entries(2).level(), clientlog::ERROR);
  EXPECT_EQ(sender_.bufferedCount(), 0);
}

TEST(ClientLogEntryTest, ZoneTagsFollowTheApplicationZone) {
  // buildEntry is static, so no initialized sender is needed.
  const auto entry = ClientLogSender::buildEntry("info", "m", {});
  const auto& tags = entry.tags();
  EXPECT_EQ(tags.at("clientTimezone"), "Europe/Zurich");
  const std::string offset = tags.at("clientUtcOffsetMinutes");
  // The offset is 60 or 120 minutes depending on daylight saving in that zone; for "120" the local
  // ISO time must end in +02:00.
  EXPECT_TRUE(offset == "60" || offset == "120") << offset;
  EXPECT_TRUE(tags.at("clientLocalIso").find(offset == "60" ? "+01:00" : "+02:00") != std::string::npos);
}

TEST(AppLoggerTest, ProtocolErrorsReachTheConsoleAsServiceRecordsAtTheirLevel) {
  std::vector<DebugLogEntry> seen;
  // Only the address of sink is used, as the key to attach and later detach the callback.
  int sink = 0;
  AppLogger::attachDebugSink(&sink, [&](const DebugLogEntry& e) { seen.push_back(e); });
  // Taken before logging, to show at the end that service records add nothing to the upload
  // buffer.
  const int before = ClientLogSender::instance().bufferedCount();
  struct Case {
    communicator::ProtoErrorCode code;
    std::optional<LogLevel> level;
  };
  // ERROR_NONE produces no record; each other code maps to the level listed beside it.
  const Case cases[] = {{communicator::ERROR_NONE, std::nullopt},
                        {communicator::DATA_NOT_FOUND, LogLevel::info},
                        {communicator::VALIDATION_FAILED, LogLevel::warning},
                        {communicator::AUTH_FORBIDDEN, LogLevel::warning},
                        {communicator::AUTH_UNAUTHENTICATED, LogLevel::error},
                        {communicator::SYSTEM_UNAVAILABLE, LogLevel::error}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    seen.clear();
    communicator::ProtoError error;
    error.set_code(c.code);
    error.set_message("msg");
    communicator::ProtoQuery query;
    query.set_action(communicator::PROF_QUERY_STREAM_TENANTS);
    AppLogger::logProtoErrorFromQuery(error, query);
    if (!c.level) {
      EXPECT_TRUE(seen.empty());
      continue;
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].level, *c.level);
    EXPECT_EQ(seen[0].sourceType, LogSourceType::service);
    EXPECT_EQ(seen[0].source, "PROF_QUERY_STREAM_TENANTS");
    // The message names the error code and the query's action, followed by the server's message.
    EXPECT_EQ(seen[0].message, "Query-Fehler [" +
                                   QString::fromStdString(communicator::ProtoErrorCode_Name(c.code)) +
                                   "] bei Action PROF_QUERY_STREAM_TENANTS: msg");
  }
  communicator::ProtoError error;
  error.set_code(communicator::DATA_CONFLICT);
  error.set_message("taken");
  (*error.mutable_details())["field"] = "name";
  communicator::ProtoCommand command;
  command.set_action(communicator::KEY_COMMAND_TXT);
  command.set_operation(communicator::CRUD_UPDATE);
  seen.clear();
  AppLogger::logProtoErrorFromCommand(error, command);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message,
            "Command-Fehler [DATA_CONFLICT] bei Action KEY_COMMAND_TXT mit Operation CRUD_UPDATE : taken");
  // The error's details map is passed on under serverDetails in the entry's data.
  EXPECT_EQ(seen[0].data->value("serverDetails").toMap().value("field").toString(), "name");
  // Service records are never uploaded.
  EXPECT_EQ(ClientLogSender::instance().bufferedCount(), before);
  // Detaching matters because the callback captures locals of this test.
  AppLogger::detachDebugSink(&sink);
}

TEST(DebugLogModelTest, EntriesFormatAndFilterAsTheConsoleShowsThem) {
  DebugLogEntry e;
  e.timestamp = QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7));
  e.level = LogLevel::error;
  e.sourceType = LogSourceType::client;
  e.source = "CoreRepository";
  e.message = "queryTxt Exception";
  e.data = QVariantMap{{"k", "v"}};
  e.protoCode = "DATA_CONFLICT";
  // Data pairs follow the header line indented by four spaces, and the proto code is indented by
  // two.
  EXPECT_EQ(formatDebugLogEntry(e),
            "[09:05:07] [ERROR] [client] [CoreRepository] - queryTxt Exception\n    k: v\n  ProtoCode: "
            "DATA_CONFLICT");
  DebugLogEntry info = e;
  info.level = LogLevel::info;
  info.data.reset();
  info.protoCode.reset();
  const std::vector<DebugLogEntry> entries{info, e};
  // Filtering by the set {error} keeps only the error entry.
  EXPECT_EQ(filterDebugLog(entries, {LogLevel::error}).size(), 1u);
  // Copy text joins the formatted entries in their given order, separated by a blank line.
  EXPECT_EQ(debugLogCopyText(entries, allDebugLogLevels()),
            formatDebugLogEntry(info) + "\n\n" + formatDebugLogEntry(e));
}

}  // namespace
}  // namespace velmora::test
