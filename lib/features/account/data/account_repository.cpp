/*
 * Streams the tenants from the gateway with one stream-tenants query whose payload is an empty
 * tenant message. Each item without a set error code becomes a TenantModel, in arrival order. Any
 * exception is caught once, logged with the query's action name and rethrown to the awaiting
 * caller. Such exceptions come from opening or advancing the stream, from an item lacking data, or
 * from unpacking.
 */
#include "features/account/data/account_repository.h"

#include "communicator.pb.h"
#include "core/logging/app_logger.h"
#include "core/services/grpc/services/grpc_gateway_service.h"
#include "tenant.pb.h"
#include "wire/any_packing.h"

namespace velmora {

QCoro::Task<std::vector<TenantModel>> AccountRepository::fetchTenantsAsync(int64_t tenantId) {
  communicator::ProtoQuery query;
  query.set_action(communicator::PROF_QUERY_STREAM_TENANTS);
  proto::packInto(query.mutable_data(), tenant::ProtoTenant());
  const QString actionName = QString::fromStdString(communicator::ProtoAction_Name(query.action()));

  std::vector<TenantModel> tenants;
  std::exception_ptr failure;
  try {
    // Every item: one failing tenant must not hide the ones the backend sends after it.
    auto stream = gateway_->queryStreamAll(std::move(query), tenantId);
    auto it = co_await stream.begin();
    while (it != stream.end()) {
      const communicator::ProtoQuery& item = *it;
      // An item counts as failed only when an error is present with a code other than ERROR_NONE.
      // An error field holding ERROR_NONE is read as success and its data is used.
      const bool failed = item.has_error() && item.error().code() != communicator::ERROR_NONE;
      if (!failed) {
        // A non-failed item without a payload aborts the whole fetch, unlike an item that carries
        // an error code.
        if (!item.has_data()) throw std::runtime_error("Streamed item without data");
        const auto message = proto::unpack<tenant::ProtoTenant>(item.data());
        tenants.push_back(TenantModel{message.id(), QString::fromStdString(message.tenantname())});
      }
      co_await ++it;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return tenants;

  ErrorLogArgs args;
  args.source = QStringLiteral("[AuccountRepository/fetchTenantsAsync]");
  args.sourceType = LogSourceType::client;
  args.data = {{QStringLiteral("tenantId"), 0}, {QStringLiteral("action"), actionName}};
  // Rethrowing the stored exception is how its message is read. Anything not derived from
  // std::exception is logged as unknown, and the original exception is thrown on afterwards either
  // way.
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    args.error = QString::fromUtf8(e.what());
  } catch (...) {
    args.error = QStringLiteral("unknown error");
  }
  AppLogger::error(QStringLiteral("Stream-Abbruch oder Verbindungsfehler"), args);
  std::rethrow_exception(failure);
}

}  // namespace velmora
