/*
 * Talks to the backend's work-time service through the gRPC gateway and turns its answers into
 * client models. Every query and command wraps its request in repo::guarded, together with a log
 * entry (the source "WorktimeRepository/" plus the operation name, a text and tenant data) and a
 * user-facing message, so failures come back as RepoResult values. List reads share
 * worktimeStream, which streams one message type, maps each item and leaves out records the mapper
 * cannot represent. Single reads and commands send one request and check the answer's error first,
 * then its data. Add, update and delete of hours and of live timers each funnel through one
 * private routine that differs only in the operation code.
 */
#include "modules/worktime/data/worktime_repository.h"

#include <stdexcept>

#include "core.pb.h"
#include "core/data/repository_helpers.h"
#include "core/data/skipped_record.h"
#include "core/services/grpc/services/grpc_gateway_service.h"
#include "modules/worktime/mappers/worktime_mapper.h"
#include "worktime.pb.h"

namespace velmora {

namespace {

using communicator::ProtoAction;
using communicator::ProtoCommand;
using communicator::ProtoOperation;
using communicator::ProtoQuery;
using repo::isError;
using repo::makeCommand;
using repo::makeQuery;

// Prefix of every log source; worktimeLog appends the operation name, giving e.g.
// "WorktimeRepository/queryHours".
const QString kWorktimeRepositorySource = QStringLiteral("WorktimeRepository/");

// Log data for queries: the tenant fields from repo::tenantData plus the action's enum name as
// text.
QVariantMap worktimeActionData(ProtoAction action, int64_t tenantId) {
  QVariantMap data = repo::tenantData(tenantId);
  data.insert(QStringLiteral("action"), QString::fromStdString(communicator::ProtoAction_Name(action)));
  return data;
}

// Same as worktimeActionData, but for commands it is keyed by the CRUD operation's name.
QVariantMap worktimeOperationData(ProtoOperation operation, int64_t tenantId) {
  QVariantMap data = repo::tenantData(tenantId);
  data.insert(QStringLiteral("operation"),
              QString::fromStdString(communicator::ProtoOperation_Name(operation)));
  return data;
}

// operation and text are read as Latin-1 C strings and copied into QStrings here.
repo::RepoCallLog worktimeLog(const char* operation, const char* text, QVariantMap data) {
  return {kWorktimeRepositorySource + QLatin1String(operation), QString::fromLatin1(text), std::move(data)};
}

// User message shared by worktimeStream and queryLiveTimer.
const QString kWorktimeLoadFailed = QStringLiteral("Daten konnten nicht geladen werden.");
const QString kWorktimeNoReturn = QStringLiteral("Keine Rückgabe vom Server.");

// How the log names a work-time record left out of its list because the client cannot represent
// it: the action, the record's kind and its id where it has one.
repo::SkippedRecordLog worktimeSkipped(ProtoAction action, const google::protobuf::Message& message) {
  QVariantMap data{{QStringLiteral("action"), QString::fromStdString(communicator::ProtoAction_Name(action))},
                   {QStringLiteral("record"), QString::fromStdString(message.GetDescriptor()->name())}};
  const auto* descriptor = message.GetDescriptor();
  // Only an int32 field named "id" is logged. A message without such a field, or with an id of
  // another type, is logged by action and record name alone.
  if (const auto* id = descriptor->FindFieldByName("id");
      id && id->cpp_type() == google::protobuf::FieldDescriptor::CPPTYPE_INT32) {
    data.insert(QStringLiteral("id"), message.GetReflection()->GetInt32(message, id));
  }
  return {QStringLiteral("WorktimeMapper"),
          QStringLiteral(
              "Arbeitszeit-Datensatz übersprungen: ein Wert liegt außerhalb des darstellbaren Bereichs"),
          std::move(data)};
}

// One routine for every streamed list: an empty message of the expected type as the query's
// data, the first error item ends the reading, every other item is unpacked and mapped; a record
// the client cannot represent is logged and left out.
template <typename Model, typename Message, typename Map>
QCoro::Task<RepoResult<std::vector<Model>>> worktimeStream(GrpcGatewayService& gateway, const char* operation,
                                                           ProtoAction action, int64_t tenantId, Map map) {
  // guarded receives this call's log entry and the shared load message; the lambda does the actual
  // read.
  co_return co_await repo::guarded<std::vector<Model>>(
      worktimeLog(operation, "Stream loading failed", worktimeActionData(action, tenantId)),
      kWorktimeLoadFailed, [&]() -> QCoro::Task<RepoResult<std::vector<Model>>> {
        // Wraps the mapper so that a record it cannot represent is logged through worktimeSkipped
        // and dropped, and the rest of the list still loads.
        auto skipping = repo::skippingUnrepresentable(
            map, [action](const Message& message) { return worktimeSkipped(action, message); });
        // The query's payload is a default-constructed Message of the list's type.
        co_return co_await repo::readList<Model, Message>(gateway, makeQuery(action, Message()), tenantId,
                                                          std::move(skipping));
      });
}

// A command's answer: its error, nothing ("Keine Rückgabe vom Server."), or the unpacked payload.
template <typename Message>
std::optional<Message> worktimeCommandPayload(const ProtoCommand& response) {
  // A missing payload and a zero-byte payload both count as no return; the callers turn nullopt
  // into kWorktimeNoReturn.
  if (!response.has_data() || response.data().value().empty()) return std::nullopt;
  return proto::unpack<Message>(response.data());
}

}  // namespace

// Every call dereferences gateway_, so the shared gateway must not be null.
WorktimeRepository::WorktimeRepository(std::shared_ptr<GrpcGatewayService> gateway)
    : gateway_(std::move(gateway)) {}

QCoro::Task<RepoResult<WorktimeConfigModel>> WorktimeRepository::queryWorktimeConfig(int64_t tenantId) {
  using Result = RepoResult<WorktimeConfigModel>;
  const ProtoAction action = communicator::WT_QUERY_ZEMBRA_CFG;
  co_return co_await repo::guarded<WorktimeConfigModel>(
      worktimeLog("queryWorktimeConfig", "Failed to load worktime config",
                  worktimeActionData(action, tenantId)),
      QStringLiteral("Konfiguration konnte nicht geladen werden."), [&]() -> QCoro::Task<Result> {
        const ProtoQuery response = co_await gateway_->query(makeQuery(action, core::ProtoTxt()), tenantId);
        // An error field counts as a failure only when isError says so; any other status falls
        // through to the data check.
        if (response.has_error() && isError(response.error())) co_return Result::failure(response.error());
        if (!response.has_data()) {
          // The tenant has no configuration: "not found", which the module start takes as none.
          communicator::ProtoError none;
          none.set_code(communicator::DATA_NOT_FOUND);
          none.set_message("Keine Konfigurationsdaten erhalten.");
          co_return Result::failure(std::move(none));
        }
        // The payload is unpacked as the config message and mapped without further checks.
        co_return Result::success(
            WorktimeMapper::worktimeConfigToModel(proto::unpack<worktime::ProtoZembraCfg>(response.data())));
      });
}

// Each list method only picks the message type, action and mapper; logging, skipping and error
// handling live in worktimeStream.
QCoro::Task<RepoResult<std::vector<ProjectModel>>> WorktimeRepository::queryProjects(int64_t tenantId) {
  co_return co_await worktimeStream<ProjectModel, worktime::ProtoProject>(
      *gateway_, "queryProjects", communicator::WT_QUERY_STREAM_PROJECTS, tenantId,
      &WorktimeMapper::projectToModel);
}

QCoro::Task<RepoResult<std::vector<ProjectStructureModel>>> WorktimeRepository::queryProjectStructures(
    int64_t tenantId) {
  co_return co_await worktimeStream<ProjectStructureModel, worktime::ProtoProjectStructure>(
      *gateway_, "queryProjectStructures", communicator::WT_QUERY_STREAM_PROJECT_STRUCTURES, tenantId,
      &WorktimeMapper::projectStructureToModel);
}

QCoro::Task<RepoResult<std::vector<ProjectSegmentModel>>> WorktimeRepository::queryProjectSegments(
    int64_t tenantId) {
  co_return co_await worktimeStream<ProjectSegmentModel, worktime::ProtoProjectSegment>(
      *gateway_, "queryProjectSegments", communicator::WT_QUERY_STREAM_PROJECT_SEGMENTS, tenantId,
      &WorktimeMapper::projectSegmentToModel);
}

QCoro::Task<RepoResult<std::vector<ProjectArticleModel>>> WorktimeRepository::queryProjectArticles(
    int64_t tenantId) {
  co_return co_await worktimeStream<ProjectArticleModel, worktime::ProtoProjectArticle>(
      *gateway_, "queryProjectArticles", communicator::WT_QUERY_STREAM_PROJECT_ARTICLES, tenantId,
      &WorktimeMapper::projectArticleToModel);
}

QCoro::Task<RepoResult<std::vector<HourModel>>> WorktimeRepository::queryHours(int64_t tenantId) {
  co_return co_await worktimeStream<HourModel, worktime::ProtoHourData>(
      *gateway_, "queryHours", communicator::WT_QUERY_STREAM_HOUR_DATA, tenantId,
      &WorktimeMapper::hoursToModel);
}

QCoro::Task<RepoResult<std::vector<RequiredHoursModel>>> WorktimeRepository::queryRequiredHours(
    int64_t tenantId) {
  co_return co_await worktimeStream<RequiredHoursModel, worktime::ProtoRequiredHours>(
      *gateway_, "queryRequiredHours", communicator::WT_QUERY_STREAM_REQUIRED_HOURS, tenantId,
      &WorktimeMapper::requiredHoursToModel);
}

QCoro::Task<RepoResult<std::vector<YearBalanceModel>>> WorktimeRepository::queryYearlyBalance(
    int64_t tenantId) {
  co_return co_await worktimeStream<YearBalanceModel, worktime::ProtoYearBalance>(
      *gateway_, "queryYearlyBalance", communicator::WT_QUERY_STREAM_YEARLY_BALANCE, tenantId,
      &WorktimeMapper::yearBalanceToModel);
}

QCoro::Task<RepoResult<LiveTimerModel>> WorktimeRepository::queryLiveTimer(int64_t tenantId) {
  using Result = RepoResult<LiveTimerModel>;
  const ProtoAction action = communicator::WT_QUERY_LIVE_TIMER;
  co_return co_await repo::guarded<LiveTimerModel>(
      worktimeLog("queryLiveTimer", "Single load failed", worktimeActionData(action, tenantId)),
      kWorktimeLoadFailed, [&]() -> QCoro::Task<Result> {
        const ProtoQuery response =
            co_await gateway_->query(makeQuery(action, worktime::ProtoLiveTimer()), tenantId);
        if (response.has_error() && isError(response.error())) {
          // Here DATA_NOT_FOUND means the user has no timer, so it becomes a success without data.
          // queryWorktimeConfig, by contrast, reports a missing config as a failure.
          if (response.error().code() == communicator::DATA_NOT_FOUND) co_return Result::successEmpty();
          co_return Result::failure(response.error());
        }
        // Missing or zero-byte data is also "no timer".
        if (!response.has_data() || response.data().value().empty()) co_return Result::successEmpty();
        LiveTimerModel timer =
            WorktimeMapper::liveTimerToModel(proto::unpack<worktime::ProtoLiveTimer>(response.data()));
        // The third form of "no timer" is a mapped timer with id 0; it can only be tested after
        // mapping, because the id is read from the model.
        if (timer.id == 0) co_return Result::successEmpty();
        co_return Result::success(std::move(timer));
      });
}

QCoro::Task<RepoResult<HourModel>> WorktimeRepository::commandHour(int64_t tenantId, HourModel hour,
                                                                   ProtoOperation operation) {
  using Result = RepoResult<HourModel>;
  // Operation names for the log; any operation other than add or update is logged as "deleteHour".
  const char* name = operation == communicator::CRUD_ADD      ? "addHour"
                     : operation == communicator::CRUD_UPDATE ? "updateHour"
                                                              : "deleteHour";
  co_return co_await repo::guarded<HourModel>(
      worktimeLog(name, "Hour command failed", worktimeOperationData(operation, tenantId)),
      QStringLiteral("Arbeitszeit konnte nicht verarbeitet werden."), [&]() -> QCoro::Task<Result> {
        // The command carries the hour as proto. On success the caller gets the record from the
        // answer, not the hour it sent.
        const ProtoCommand response = co_await gateway_->command(
            makeCommand(communicator::WT_COMMAND_HOUR_DATA, operation, WorktimeMapper::hoursToProto(hour)),
            tenantId);
        if (response.has_error() && isError(response.error())) co_return Result::failure(response.error());
        const auto stored = worktimeCommandPayload<worktime::ProtoHourData>(response);
        // An answer without an error but also without a payload still fails, with the "no return"
        // message.
        if (!stored) co_return Result::failureMessage(kWorktimeNoReturn);
        co_return Result::success(WorktimeMapper::hoursToModel(*stored));
      });
}

QCoro::Task<RepoResult<HourModel>> WorktimeRepository::addHour(int64_t tenantId, HourModel hour) {
  co_return co_await commandHour(tenantId, std::move(hour), communicator::CRUD_ADD);
}

QCoro::Task<RepoResult<HourModel>> WorktimeRepository::updateHour(int64_t tenantId, HourModel hour) {
  co_return co_await commandHour(tenantId, std::move(hour), communicator::CRUD_UPDATE);
}

QCoro::Task<RepoResult<HourModel>> WorktimeRepository::deleteHour(int64_t tenantId, HourModel hour) {
  co_return co_await commandHour(tenantId, std::move(hour), communicator::CRUD_DELETE);
}

QCoro::Task<RepoResult<LiveTimerModel>> WorktimeRepository::commandLiveTimer(int64_t tenantId,
                                                                             LiveTimerModel timer,
                                                                             ProtoOperation operation) {
  using Result = RepoResult<LiveTimerModel>;
  // Same naming rule as commandHour: anything other than add or update is logged as
  // "deleteLiveTimer".
  const char* name = operation == communicator::CRUD_ADD      ? "addLiveTimer"
                     : operation == communicator::CRUD_UPDATE ? "updateLiveTimer"
                                                              : "deleteLiveTimer";
  co_return co_await repo::guarded<LiveTimerModel>(
      worktimeLog(name, "Live timer command failed", worktimeOperationData(operation, tenantId)),
      QStringLiteral("Live Timer konnte nicht verarbeitet werden."), [&]() -> QCoro::Task<Result> {
        const ProtoCommand response =
            co_await gateway_->command(makeCommand(communicator::WT_COMMAND_LIVE_TIMER, operation,
                                                   WorktimeMapper::liveTimerToProto(timer)),
                                       tenantId);
        if (response.has_error() && isError(response.error())) co_return Result::failure(response.error());
        const auto stored = worktimeCommandPayload<worktime::ProtoLiveTimer>(response);
        if (!stored) co_return Result::failureMessage(kWorktimeNoReturn);
        co_return Result::success(WorktimeMapper::liveTimerToModel(*stored));
      });
}

QCoro::Task<RepoResult<LiveTimerModel>> WorktimeRepository::addLiveTimer(int64_t tenantId,
                                                                         LiveTimerModel timer) {
  co_return co_await commandLiveTimer(tenantId, std::move(timer), communicator::CRUD_ADD);
}

QCoro::Task<RepoResult<LiveTimerModel>> WorktimeRepository::updateLiveTimer(int64_t tenantId,
                                                                            LiveTimerModel timer) {
  co_return co_await commandLiveTimer(tenantId, std::move(timer), communicator::CRUD_UPDATE);
}

QCoro::Task<RepoResult<LiveTimerModel>> WorktimeRepository::deleteLiveTimer(int64_t tenantId,
                                                                            LiveTimerModel timer) {
  co_return co_await commandLiveTimer(tenantId, std::move(timer), communicator::CRUD_DELETE);
}

QCoro::Task<RepoResult<HourModel>> WorktimeRepository::finalizeLiveTimer(int64_t tenantId, HourModel hour,
                                                                         LiveTimerModel timer) {
  using Result = RepoResult<HourModel>;
  // The log data holds only the tenant; no action or operation name is added.
  co_return co_await repo::guarded<HourModel>(
      worktimeLog("finalizeLiveTimer", "Live timer finalization failed", repo::tenantData(tenantId)),
      QStringLiteral("Die Live-Erfassung konnte nicht abgeschlossen werden."), [&]() -> QCoro::Task<Result> {
        worktime::ProtoFinalizeLiveTimerRequest request;
        // Only the timer's id goes into the request. It is read back through liveTimerToProto and
        // narrowed to int32, while the hour goes in whole.
        request.set_timerid(static_cast<int32_t>(WorktimeMapper::liveTimerToProto(timer).id()));
        *request.mutable_hourdata() = WorktimeMapper::hoursToProto(hour);
        // The action alone selects the work, so the operation is CRUD_UNSPECIFIED.
        const ProtoCommand response =
            co_await gateway_->command(makeCommand(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER,
                                                   communicator::CRUD_UNSPECIFIED, request),
                                       tenantId);
        if (response.has_error() && isError(response.error())) co_return Result::failure(response.error());
        const auto result = worktimeCommandPayload<worktime::ProtoFinalizeLiveTimerResult>(response);
        if (!result) co_return Result::failureMessage(kWorktimeNoReturn);
        // The result is the stored hour from the answer; the closed timer is not returned.
        co_return Result::success(WorktimeMapper::hoursToModel(result->hourdata()));
      });
}

QCoro::Task<RepoResult<LiveTimerRollover>> WorktimeRepository::rolloverLiveTimer(
    int64_t tenantId, std::optional<HourModel> completedHour, LiveTimerModel restartedTimer) {
  using Result = RepoResult<LiveTimerRollover>;
  co_return co_await repo::guarded<LiveTimerRollover>(
      worktimeLog("rolloverLiveTimer", "Live timer rollover failed", repo::tenantData(tenantId)),
      QStringLiteral("Der Tageswechsel konnte nicht abgeschlossen werden."), [&]() -> QCoro::Task<Result> {
        worktime::ProtoRolloverLiveTimerRequest request;
        *request.mutable_restartedtimer() = WorktimeMapper::liveTimerToProto(restartedTimer);
        // Without a completed hour, the request's field stays unset.
        if (completedHour) *request.mutable_completedhour() = WorktimeMapper::hoursToProto(*completedHour);
        const ProtoCommand response =
            co_await gateway_->command(makeCommand(communicator::WT_COMMAND_ROLLOVER_LIVE_TIMER,
                                                   communicator::CRUD_UNSPECIFIED, request),
                                       tenantId);
        if (response.has_error() && isError(response.error())) co_return Result::failure(response.error());
        const auto result = worktimeCommandPayload<worktime::ProtoRolloverLiveTimerResult>(response);
        if (!result) co_return Result::failureMessage(kWorktimeNoReturn);
        LiveTimerRollover rollover;
        // completedHour stays empty when the answer has no completed hour.
        if (result->has_completedhour())
          rollover.completedHour = WorktimeMapper::hoursToModel(result->completedhour());
        // restartedTimer is always mapped; if the answer lacks it, the protobuf getter yields the
        // default message.
        rollover.restartedTimer = WorktimeMapper::liveTimerToModel(result->restartedtimer());
        co_return Result::success(std::move(rollover));
      });
}

}  // namespace velmora
