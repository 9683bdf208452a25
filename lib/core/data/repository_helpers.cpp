/*
 * Shared helpers for repositories: tenantData builds the log data map, logStart and logException
 * write info and error entries through AppLogger, and isUnreachable tells transient transport
 * failures apart from other errors.
 */
#include "core/data/repository_helpers.h"

#include "core/logging/app_logger.h"
#include "core/services/grpc/helper/grpc_retry_handler.h"

namespace velmora::repo {

QVariantMap tenantData(int64_t tenantId) {
  // The id is stored as qlonglong so the map holds a standard QVariant integer type.
  return {{QStringLiteral("tenantId"), QVariant::fromValue<qlonglong>(tenantId)}};
}

void logStart(const QString& source, const QString& operation, QVariantMap data) {
  AppLogger::info(QStringLiteral("Starte ") + operation, LogArgs{std::move(data), source});
}

void logException(const QString& source, const QString& text, QVariantMap data, std::exception_ptr error) {
  ErrorLogArgs args;
  args.data = std::move(data);
  args.source = source;
  args.sourceType = LogSourceType::client;
  try {
    // Rethrowing is the only way to read the exception's message; a null pointer, a non-std
    // exception or anything else unreadable is logged as "unknown error".
    if (error) std::rethrow_exception(error);
    args.error = QStringLiteral("unknown error");
  } catch (const std::exception& e) {
    args.error = QString::fromUtf8(e.what());
  } catch (...) {
    args.error = QStringLiteral("unknown error");
  }
  AppLogger::error(text, args);
}

bool isUnreachable(std::exception_ptr error) {
  // Only a GrpcStatusError that the retry handler classes as transient counts as unreachable; a
  // null pointer or any other exception gives false.
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const GrpcStatusError& e) {
    return GrpcRetryHandler::isTransientTransportError(e);
  } catch (...) {
    return false;
  }
}

}  // namespace velmora::repo
