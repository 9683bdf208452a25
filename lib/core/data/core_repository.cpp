#include "core/data/core_repository.h"

#include <stdexcept>

#include "core/logging/app_logger.h"
#include "core/mappers/core_mappers.h"
#include "core/services/grpc/services/grpc_gateway_service.h"

namespace velmora {

namespace {

const QString kSource = QStringLiteral("CoreRepository");

using communicator::ProtoCommand;
using communicator::ProtoQuery;

bool isError(const communicator::ProtoError& error) { return error.code() != communicator::ERROR_NONE; }

template <typename Message>
Message unpack(const google::protobuf::Any& any) {
  Message message;
  if (!any.UnpackTo(&message)) {
    throw std::runtime_error("Unexpected payload " + any.type_url() + ", expected " + Message::descriptor()->full_name());
  }
  return message;
}

template <typename Message>
ProtoQuery makeQuery(communicator::ProtoAction action, const Message& payload) {
  ProtoQuery query;
  query.set_action(action);
  query.mutable_data()->PackFrom(payload);
  return query;
}

void logStart(const QString& operation, QVariantMap data) {
  AppLogger::info(QStringLiteral("Starte ") + operation, LogArgs{std::move(data), kSource});
}

void logException(const QString& text, QVariantMap data, std::exception_ptr error,
                  const QString& source = kSource) {
  ErrorLogArgs args;
  args.data = std::move(data);
  args.source = source;
  args.sourceType = LogSourceType::client;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    args.error = QString::fromUtf8(e.what());
  } catch (...) {
    args.error = QStringLiteral("unknown error");
  }
  AppLogger::error(text, args);
}

QVariantMap tenantData(int64_t tenantId) {
  return {{QStringLiteral("tenantId"), QVariant::fromValue<qlonglong>(tenantId)}};
}

// Reads a streamed answer up to its first failing item (reading stops there).
template <typename Model, typename Message, typename Map>
QCoro::Task<RepoResult<std::vector<Model>>> readList(GrpcGatewayService& gateway, ProtoQuery query, int64_t tenantId,
                                                     Map map) {
  std::vector<Model> out;
  auto stream = gateway.queryStream(std::move(query), tenantId);
  auto it = co_await stream.begin();
  while (it != stream.end()) {
    const ProtoQuery& item = *it;
    if (item.has_error() && isError(item.error())) co_return RepoResult<std::vector<Model>>::failure(item.error());
    if (!item.has_data()) throw std::runtime_error("Streamed item without data");
    out.push_back(map(unpack<Message>(item.data())));
    co_await ++it;
  }
  co_return RepoResult<std::vector<Model>>::success(std::move(out));
}

}  // namespace

CoreRepository::CoreRepository(std::shared_ptr<GrpcGatewayService> gateway) : gateway_(std::move(gateway)) {}

QCoro::Task<RepoResult<std::vector<TxtModel>>> CoreRepository::queryTxt(int64_t tenantId, QString txtArt) {
  QVariantMap data = tenantData(tenantId);
  data.insert(QStringLiteral("txtArt"), txtArt);
  logStart(QStringLiteral("QueryTxt"), data);
  std::exception_ptr failure;
  try {
    core::ProtoTxt request;
    request.set_langid(1);  // the texts are always requested in language 1
    request.set_txtart(txtArt.toStdString());
    co_return co_await readList<TxtModel, core::ProtoTxt>(
        *gateway_, makeQuery(communicator::PROF_QUERY_STREAM_TXTS_BY_ART, request), tenantId,
        [](const core::ProtoTxt& m) { return CoreMappers::mapProtoToTxt(m); });
  } catch (...) {
    failure = std::current_exception();
  }
  logException(QStringLiteral("queryTxt Exception"), data, failure);
  co_return RepoResult<std::vector<TxtModel>>::failureMessage(QStringLiteral("Texte für \"") + txtArt +
                                                              QStringLiteral("\" konnten nicht geladen werden."));
}

QCoro::Task<RepoResult<std::vector<ViewFieldModel>>> CoreRepository::queryStreamViewFields(int64_t tenantId) {
  logStart(QStringLiteral("queryStreamViewFields"), tenantData(tenantId));
  std::exception_ptr failure;
  try {
    co_return co_await readList<ViewFieldModel, core::ProtoViewField>(
        *gateway_, makeQuery(communicator::PROF_QUERY_STREAM_VIEW_FIELDS, core::ProtoViewField()), tenantId,
        [](const core::ProtoViewField& m) { return CoreMappers::mapViewField(m); });
  } catch (...) {
    failure = std::current_exception();
  }
  logException(QStringLiteral("queryStreamViewFields Exception"), tenantData(tenantId), failure);
  co_return RepoResult<std::vector<ViewFieldModel>>::failureMessage(
      QStringLiteral("ViewFields konnten nicht geladen werden."));
}

QCoro::Task<RepoResult<std::vector<FieldModel>>> CoreRepository::queryStreamFields(int64_t tenantId) {
  logStart(QStringLiteral("queryStreamFields"), tenantData(tenantId));
  std::exception_ptr failure;
  try {
    co_return co_await readList<FieldModel, core::ProtoField>(
        *gateway_, makeQuery(communicator::PROF_QUERY_STREAM_FIELDS, core::ProtoField()), tenantId,
        [](const core::ProtoField& m) { return CoreMappers::mapField(m); });
  } catch (...) {
    failure = std::current_exception();
  }
  logException(QStringLiteral("queryStreamFields Exception"), tenantData(tenantId), failure);
  co_return RepoResult<std::vector<FieldModel>>::failureMessage(QStringLiteral("Felder konnten nicht geladen werden."));
}

QCoro::Task<RepoResult<std::vector<FieldConfSearchModel>>> CoreRepository::queryStreamFieldConfSearch(
    int64_t tenantId) {
  logStart(QStringLiteral("queryStreamFieldConfSearch"), tenantData(tenantId));
  std::exception_ptr failure;
  try {
    co_return co_await readList<FieldConfSearchModel, core::ProtoFieldConfSearch>(
        *gateway_, makeQuery(communicator::PROF_QUERY_STREAM_FIELDCONFSEARCH, core::ProtoFieldConfSearch()),
        tenantId, [](const core::ProtoFieldConfSearch& m) { return CoreMappers::mapFieldConfSearch(m); });
  } catch (...) {
    failure = std::current_exception();
  }
  logException(QStringLiteral("queryStreamFieldConfSearch Exception"), tenantData(tenantId), failure);
  co_return RepoResult<std::vector<FieldConfSearchModel>>::failureMessage(
      QStringLiteral("FieldConfSearch konnten nicht geladen werden."));
}

QCoro::Task<RepoResult<std::vector<core::ProtoDashboardCardConfig>>> CoreRepository::queryDashboardConfig(
    int64_t tenantId) {
  using Result = RepoResult<std::vector<core::ProtoDashboardCardConfig>>;
  logStart(QStringLiteral("queryDashboardConfig"), tenantData(tenantId));
  std::exception_ptr failure;
  try {
    const ProtoQuery response = co_await gateway_->query(
        makeQuery(communicator::PROF_QUERY_DASHBOARD_CONFIG, core::ProtoDashboardConfig()), tenantId);
    if (response.has_error() && isError(response.error())) co_return Result::failure(response.error());
    if (!response.has_data()) co_return Result::success({});
    const auto config = unpack<core::ProtoDashboardConfig>(response.data());
    co_return Result::success({config.cards().begin(), config.cards().end()});
  } catch (...) {
    failure = std::current_exception();
  }
  logException(QStringLiteral("queryDashboardConfig Exception"), tenantData(tenantId), failure);
  co_return Result::failureMessage(QStringLiteral("Dashboard-Konfiguration konnte nicht geladen werden."));
}

QCoro::Task<RepoResult<FieldConfSearchModel>> CoreRepository::commandFieldConfSearch(
    int64_t tenantId, FieldConfSearchModel record, communicator::ProtoOperation operation) {
  using Result = RepoResult<FieldConfSearchModel>;
  QVariantMap data = tenantData(tenantId);
  data.insert(QStringLiteral("operation"), QString::fromStdString(communicator::ProtoOperation_Name(operation)));
  std::exception_ptr failure;
  try {
    ProtoCommand command;
    command.set_action(communicator::PROF_COMMAND_FIELDCONFSEARCH);
    command.set_operation(operation);
    command.mutable_data()->PackFrom(CoreMappers::mapFieldConfSearchToProto(record));
    const ProtoCommand response = co_await gateway_->command(std::move(command), tenantId);
    if (response.has_error() && isError(response.error())) co_return Result::failure(response.error());
    if (!response.has_data() || response.data().value().empty()) {
      co_return Result::failureMessage(QStringLiteral("Keine gültigen FieldConfSearch-Daten vom Server erhalten."));
    }
    co_return Result::success(
        CoreMappers::mapFieldConfSearch(unpack<core::ProtoFieldConfSearch>(response.data())));
  } catch (...) {
    failure = std::current_exception();
  }
  logException(QStringLiteral("Failed command FieldConfSearch"), data, failure,
               QStringLiteral("CoreRepository/commandFieldConfSearch()"));
  co_return Result::failureMessage(QStringLiteral("Der FieldConfSearch konnte nicht verarbeitet werden."));
}

QCoro::Task<RepoResult<std::vector<core::ProtoDashboardCardConfig>>> CoreRepository::commandDashboardConfig(
    int64_t tenantId, std::vector<core::ProtoDashboardCardConfig> cards) {
  using Result = RepoResult<std::vector<core::ProtoDashboardCardConfig>>;
  QVariantMap data = tenantData(tenantId);
  data.insert(QStringLiteral("operation"), QStringLiteral("CRUD_UPDATE"));
  std::exception_ptr failure;
  try {
    core::ProtoDashboardConfig config;
    for (auto& card : cards) *config.add_cards() = std::move(card);
    ProtoCommand command;
    command.set_action(communicator::PROF_COMMAND_DASHBOARD_CONFIG);
    command.set_operation(communicator::CRUD_UPDATE);
    command.mutable_data()->PackFrom(config);
    const ProtoCommand response = co_await gateway_->command(std::move(command), tenantId);
    if (response.has_error() && isError(response.error())) co_return Result::failure(response.error());
    if (!response.has_data() || response.data().value().empty()) {
      co_return Result::failureMessage(
          QStringLiteral("Keine gültigen Dashboard-Konfigurationsdaten vom Server erhalten."));
    }
    const auto stored = unpack<core::ProtoDashboardConfig>(response.data());
    co_return Result::success({stored.cards().begin(), stored.cards().end()});
  } catch (...) {
    failure = std::current_exception();
  }
  logException(QStringLiteral("commandDashboardConfig Exception"), data, failure);
  co_return Result::failureMessage(QStringLiteral("Die Dashboard-Konfiguration konnte nicht gespeichert werden."));
}

}  // namespace velmora
