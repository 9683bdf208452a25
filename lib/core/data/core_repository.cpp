/*
 * Reads and writes the tenant's master data through the gRPC gateway. Each operation logs its
 * start, builds a request message and sends it as a query or command tagged with the tenant id,
 * then maps the reply to models. Each body runs through repo::guarded together with a failure log
 * entry and a user-facing message. The streamed lists go through repo::readList with a per-message
 * mapper; the dashboard queries and both commands unpack and check the single reply themselves.
 */
#include "core/data/core_repository.h"

#include "core/data/repository_helpers.h"
#include "core/mappers/core_mappers.h"
#include "core/services/grpc/services/grpc_gateway_service.h"

namespace velmora {

namespace {

// Default source name written to every log entry of this repository.
const QString kSource = QStringLiteral("CoreRepository");

using communicator::ProtoCommand;
using communicator::ProtoQuery;
using repo::guarded;
using repo::isError;
using repo::makeQuery;
using repo::tenantData;

repo::RepoCallLog failureLog(const QString& text, QVariantMap data, const QString& source = kSource) {
  // The source argument lets one command log under a more specific name than the default.
  return {source, text, std::move(data)};
}

}  // namespace

CoreRepository::CoreRepository(std::shared_ptr<GrpcGatewayService> gateway) : gateway_(std::move(gateway)) {}

QCoro::Task<RepoResult<std::vector<TxtModel>>> CoreRepository::queryTxt(int64_t tenantId, QString txtArt) {
  // The txtArt value is both logged and sent as the table selector, and it also appears in the
  // user-facing failure message.
  QVariantMap data = tenantData(tenantId);
  data.insert(QStringLiteral("txtArt"), txtArt);
  repo::logStart(kSource, QStringLiteral("QueryTxt"), data);
  core::ProtoTxt request;
  request.set_langid(1);  // the texts are always requested in language 1
  request.set_txtart(txtArt.toStdString());
  // The lambdas capture request, data and the tenant id by reference; they stay alive because
  // guarded is awaited inside this coroutine, whose frame holds them.
  co_return co_await guarded<std::vector<TxtModel>>(
      failureLog(QStringLiteral("queryTxt Exception"), data),
      QStringLiteral("Texte für \"") + txtArt + QStringLiteral("\" konnten nicht geladen werden."),
      [&]() -> QCoro::Task<RepoResult<std::vector<TxtModel>>> {
        co_return co_await repo::readList<TxtModel, core::ProtoTxt>(
            *gateway_, makeQuery(communicator::PROF_QUERY_STREAM_TXTS_BY_ART, request), tenantId,
            [](const core::ProtoTxt& m) { return CoreMappers::mapProtoToTxt(m); });
      });
}

QCoro::Task<RepoResult<std::vector<ViewFieldModel>>> CoreRepository::queryStreamViewFields(int64_t tenantId) {
  repo::logStart(kSource, QStringLiteral("queryStreamViewFields"), tenantData(tenantId));
  co_return co_await guarded<std::vector<ViewFieldModel>>(
      failureLog(QStringLiteral("queryStreamViewFields Exception"), tenantData(tenantId)),
      QStringLiteral("ViewFields konnten nicht geladen werden."),
      [&]() -> QCoro::Task<RepoResult<std::vector<ViewFieldModel>>> {
        co_return co_await repo::readList<ViewFieldModel, core::ProtoViewField>(
            *gateway_, makeQuery(communicator::PROF_QUERY_STREAM_VIEW_FIELDS, core::ProtoViewField()), tenantId,
            [](const core::ProtoViewField& m) { return CoreMappers::mapViewField(m); });
      });
}

QCoro::Task<RepoResult<std::vector<FieldModel>>> CoreRepository::queryStreamFields(int64_t tenantId) {
  repo::logStart(kSource, QStringLiteral("queryStreamFields"), tenantData(tenantId));
  co_return co_await guarded<std::vector<FieldModel>>(
      failureLog(QStringLiteral("queryStreamFields Exception"), tenantData(tenantId)),
      QStringLiteral("Felder konnten nicht geladen werden."),
      [&]() -> QCoro::Task<RepoResult<std::vector<FieldModel>>> {
        co_return co_await repo::readList<FieldModel, core::ProtoField>(
            *gateway_, makeQuery(communicator::PROF_QUERY_STREAM_FIELDS, core::ProtoField()), tenantId,
            [](const core::ProtoField& m) { return CoreMappers::mapField(m); });
      });
}

QCoro::Task<RepoResult<std::vector<FieldConfSearchModel>>> CoreRepository::queryStreamFieldConfSearch(
    int64_t tenantId) {
  repo::logStart(kSource, QStringLiteral("queryStreamFieldConfSearch"), tenantData(tenantId));
  co_return co_await guarded<std::vector<FieldConfSearchModel>>(
      failureLog(QStringLiteral("queryStreamFieldConfSearch Exception"), tenantData(tenantId)),
      QStringLiteral("FieldConfSearch konnten nicht geladen werden."),
      [&]() -> QCoro::Task<RepoResult<std::vector<FieldConfSearchModel>>> {
        co_return co_await repo::readList<FieldConfSearchModel, core::ProtoFieldConfSearch>(
            *gateway_, makeQuery(communicator::PROF_QUERY_STREAM_FIELDCONFSEARCH, core::ProtoFieldConfSearch()),
            tenantId, [](const core::ProtoFieldConfSearch& m) { return CoreMappers::mapFieldConfSearch(m); });
      });
}

QCoro::Task<RepoResult<std::vector<core::ProtoDashboardCardConfig>>> CoreRepository::queryDashboardConfig(
    int64_t tenantId) {
  using Result = RepoResult<std::vector<core::ProtoDashboardCardConfig>>;
  repo::logStart(kSource, QStringLiteral("queryDashboardConfig"), tenantData(tenantId));
  co_return co_await guarded<std::vector<core::ProtoDashboardCardConfig>>(
      failureLog(QStringLiteral("queryDashboardConfig Exception"), tenantData(tenantId)),
      QStringLiteral("Dashboard-Konfiguration konnte nicht geladen werden."), [&]() -> QCoro::Task<Result> {
        // Unlike the streamed queries, this one expects a single reply that holds every card.
        const ProtoQuery response = co_await gateway_->query(
            makeQuery(communicator::PROF_QUERY_DASHBOARD_CONFIG, core::ProtoDashboardConfig()), tenantId);
        // An attached error fails the call only when isError accepts it; otherwise the reply is
        // read as if no error were present.
        if (response.has_error() && isError(response.error())) co_return Result::failure(response.error());
        // A reply without data counts as success with an empty card list, not as a failure.
        if (!response.has_data()) co_return Result::success({});
        const auto config = proto::unpack<core::ProtoDashboardConfig>(response.data());
        // The repeated cards are copied into a vector in reply order.
        co_return Result::success({config.cards().begin(), config.cards().end()});
      });
}

QCoro::Task<RepoResult<FieldConfSearchModel>> CoreRepository::commandFieldConfSearch(
    int64_t tenantId, FieldConfSearchModel record, communicator::ProtoOperation operation) {
  using Result = RepoResult<FieldConfSearchModel>;
  QVariantMap data = tenantData(tenantId);
  // The operation is logged by its enum name, for example CRUD_UPDATE.
  data.insert(QStringLiteral("operation"), QString::fromStdString(communicator::ProtoOperation_Name(operation)));
  co_return co_await guarded<FieldConfSearchModel>(
      failureLog(QStringLiteral("Failed command FieldConfSearch"), data,
                 QStringLiteral("CoreRepository/commandFieldConfSearch()")),
      QStringLiteral("Der FieldConfSearch konnte nicht verarbeitet werden."), [&]() -> QCoro::Task<Result> {
        const ProtoCommand response = co_await gateway_->command(
            repo::makeCommand(communicator::PROF_COMMAND_FIELDCONFSEARCH, operation,
                              CoreMappers::mapFieldConfSearchToProto(record)),
            tenantId);
        if (response.has_error() && isError(response.error())) co_return Result::failure(response.error());
        // Unlike the queries, a command reply with no data, or with an empty payload, is a
        // failure, because the stored record is expected back.
        if (!response.has_data() || response.data().value().empty()) {
          co_return Result::failureMessage(
              QStringLiteral("Keine gültigen FieldConfSearch-Daten vom Server erhalten."));
        }
        co_return Result::success(
            CoreMappers::mapFieldConfSearch(proto::unpack<core::ProtoFieldConfSearch>(response.data())));
      });
}

QCoro::Task<RepoResult<std::vector<core::ProtoDashboardCardConfig>>> CoreRepository::commandDashboardConfig(
    int64_t tenantId, std::vector<core::ProtoDashboardCardConfig> cards) {
  using Result = RepoResult<std::vector<core::ProtoDashboardCardConfig>>;
  QVariantMap data = tenantData(tenantId);
  // Logged as CRUD_UPDATE to match the fixed operation sent below.
  data.insert(QStringLiteral("operation"), QStringLiteral("CRUD_UPDATE"));
  core::ProtoDashboardConfig config;
  // The cards are moved out of the by-value parameter into the message, leaving the vector's
  // elements moved-from.
  for (auto& card : cards) *config.add_cards() = std::move(card);
  co_return co_await guarded<std::vector<core::ProtoDashboardCardConfig>>(
      failureLog(QStringLiteral("commandDashboardConfig Exception"), data),
      QStringLiteral("Die Dashboard-Konfiguration konnte nicht gespeichert werden."), [&]() -> QCoro::Task<Result> {
        const ProtoCommand response = co_await gateway_->command(
            repo::makeCommand(communicator::PROF_COMMAND_DASHBOARD_CONFIG, communicator::CRUD_UPDATE, config),
            tenantId);
        if (response.has_error() && isError(response.error())) co_return Result::failure(response.error());
        // Saving expects the stored configuration back; a missing or empty payload is reported as
        // a failure.
        if (!response.has_data() || response.data().value().empty()) {
          co_return Result::failureMessage(
              QStringLiteral("Keine gültigen Dashboard-Konfigurationsdaten vom Server erhalten."));
        }
        const auto stored = proto::unpack<core::ProtoDashboardConfig>(response.data());
        // The result holds the cards as the server stored them, which may differ from those sent.
        co_return Result::success({stored.cards().begin(), stored.cards().end()});
      });
}

}  // namespace velmora
