/*
 * Sends each record, in order, to the Qt debug stream when the console mirror is on, to the single
 * attached debug sink, and to the upload queue for client records. error() first folds the
 * exception, stack and backend code into the data. The backend-error helpers pick a level from the
 * code and log as service, which keeps those records out of the upload. log() lets no exception
 * reach its caller.
 */
#include "core/logging/app_logger.h"

#include "core/src/generated/communicator_pbenum.h"

#include <QDebug>
#include <QTimeZone>

#include "build_info.h"
#include "communicator.pb.h"
#include "core/logging/client_log_sender.h"
#include "core/utils/app_time.h"

namespace velmora {
namespace {

struct SinkSlot {
  const void* owner = nullptr;
  AppLogger::DebugSink sink;
};

// This is a single slot: attaching replaces any earlier sink, and detaching clears it only for the
// owner that holds it.
SinkSlot& sinkSlot() {
  static SinkSlot slot;
  return slot;
}

bool& consoleMirror() {
  // The mirror starts on when the build track name, trimmed and lower-cased, is "dev";
  // setConsoleMirror can change it later.
  static bool enabled = QString::fromUtf8(build::kTrackName).trimmed().toLower() == QStringLiteral("dev");
  return enabled;
}

// Now on the application clock (a test's virtual clock when one is installed), as wall-clock time
// of the application zone.
QDateTime zoneNow() {
  return AppTime::utcNow().toTimeZone(AppTime::location());
}

QString levelUploadText(LogLevel level) {
  switch (level) {
    case LogLevel::info:
      return QStringLiteral("info");
    case LogLevel::warning:
      return QStringLiteral("warning");
    case LogLevel::debug:
      return QStringLiteral("debug");
    case LogLevel::error:
      return QStringLiteral("error");
  }
  // An out-of-range level is uploaded as error.
  return QStringLiteral("error");
}

}  // namespace

void AppLogger::attachDebugSink(const void* owner, DebugSink sink) {
  sinkSlot() = SinkSlot{owner, std::move(sink)};
}

void AppLogger::detachDebugSink(const void* owner) {
  if (sinkSlot().owner == owner) sinkSlot() = SinkSlot{};
}

void AppLogger::setConsoleMirror(bool enabled) {
  consoleMirror() = enabled;
}

void AppLogger::info(const QString& message, const LogArgs& args) {
  log(LogLevel::info, message, args.data, args.source, args.sourceType, std::nullopt, std::nullopt,
      std::nullopt);
}

void AppLogger::warning(const QString& message, const LogArgs& args) {
  log(LogLevel::warning, message, args.data, args.source, args.sourceType, std::nullopt, std::nullopt,
      std::nullopt);
}

void AppLogger::error(const QString& message, const ErrorLogArgs& args) {
  QVariantMap data = args.data;
  std::optional<QString> codeName;
  if (args.error) data.insert(QStringLiteral("exception"), *args.error);
  if (args.stackTrace) data.insert(QStringLiteral("stackTrace"), *args.stackTrace);
  if (args.protoCode) {
    // Uses the enum's name, or the number when the code has none, e.g. an unnamed 9999 is logged
    // as "9999".
    codeName = QString::fromStdString(communicator::ProtoErrorCode_Name(*args.protoCode));
    if (codeName->isEmpty()) codeName = QString::number(static_cast<int>(*args.protoCode));
    data.insert(QStringLiteral("protoCode"), *codeName);
  }
  log(LogLevel::error, message, std::move(data), args.source, args.sourceType, args.error, codeName,
      args.stackTrace);
}

void AppLogger::log(LogLevel level, const QString& message, QVariantMap data, const QString& source,
                    LogSourceType sourceType, std::optional<QString> error, std::optional<QString> protoCode,
                    std::optional<QString> stackTrace) {
  try {
    if (consoleMirror()) {
      const QString line = QStringLiteral("[") + source + QStringLiteral("] ") + message;
      switch (level) {
        case LogLevel::debug:
          qDebug().noquote() << line;
          break;
        case LogLevel::info:
          qInfo().noquote() << line;
          break;
        case LogLevel::warning:
          qWarning().noquote() << line;
          break;
        case LogLevel::error:
          // Only errors add the exception text and the stack to the console line.
          qCritical().noquote() << line << error.value_or(QString()) << stackTrace.value_or(QString());
          break;
      }
    }
    if (sinkSlot().sink) {
      // An empty data map is stored as none, so the console prints no data lines for it.
      DebugLogEntry entry{
          zoneNow(),  level,     sourceType,
          source,     message,   error,
          stackTrace, protoCode, data.isEmpty() ? std::nullopt : std::optional<QVariantMap>(data)};
      // Copy the sink: a sink may detach itself while it runs.
      auto sink = sinkSlot().sink;
      sink(entry);
    }
    // Only client records are uploaded; service and system records stay local.
    if (sourceType == LogSourceType::client) {
      ClientLogSender::instance().enqueue(levelUploadText(level), message, data);
    }
  } catch (...) {
    // Logging never fails its caller.
  }
}

std::optional<LogLevel> AppLogger::levelForProtoCode(int code) {
  // ERROR_NONE gives no level, not-found only informs, validation, conflict, forbidden and
  // rate-limit codes warn, and every other code, unknown ones included, is an error.
  switch (code) {
    case communicator::ERROR_NONE:
      return std::nullopt;
    case communicator::DATA_NOT_FOUND:
      return LogLevel::info;
    case communicator::VALIDATION_FAILED:
    case communicator::DATA_CONFLICT:
    case communicator::AUTH_FORBIDDEN:
    case communicator::SYSTEM_RATE_LIMITED:
      return LogLevel::warning;
    default:
      return LogLevel::error;
  }
}

namespace {

QString codeName(int code) { return proto::errorCodeName(code); }

QString actionName(int action) { return proto::actionName(action); }

void logAtLevel(LogLevel level, const QString& message, const QVariantMap& data, const QString& source) {
  if (level == LogLevel::info) {
    // Backend errors are logged as service records, so log() never queues them for upload.
    AppLogger::info(message, {.data = data, .source = source, .sourceType = LogSourceType::service});
  } else if (level == LogLevel::warning) {
    AppLogger::warning(message, {.data = data, .source = source, .sourceType = LogSourceType::service});
  } else {
    AppLogger::error(message, {.data = data, .source = source, .sourceType = LogSourceType::service});
  }
}

}  // namespace

void AppLogger::logProtoErrorFromQuery(const communicator::ProtoError& error,
                                       const communicator::ProtoQuery& query) {
  const auto level = levelForProtoCode(error.code());
  // ERROR_NONE yields no level and is not logged.
  if (!level || *level == LogLevel::debug) return;
  const QString code = codeName(error.code());
  const QString action = actionName(query.action());
  const QString text = QString::fromStdString(error.message());
  QVariantMap data{{QStringLiteral("protoCode"), code},
                   {QStringLiteral("protoMessage"), text},
                   {QStringLiteral("queryAction"), action}};
  // The action's name serves as the source, e.g. "Query-Fehler [DATA_NOT_FOUND] bei Action X:
  // text" logged at info with source X.
  logAtLevel(*level,
             QStringLiteral("Query-Fehler [") + code + QStringLiteral("] bei Action ") + action +
                 QStringLiteral(": ") + text,
             data, action);
}

void AppLogger::logProtoErrorFromCommand(const communicator::ProtoError& error,
                                         const communicator::ProtoCommand& command) {
  const auto level = levelForProtoCode(error.code());
  if (!level || *level == LogLevel::debug) return;
  const QString code = codeName(error.code());
  const QString action = actionName(command.action());
  const auto opName = communicator::ProtoOperation_Name(command.operation());
  // An operation without an enum name is shown as its number.
  const QString operation =
      opName.empty() ? QString::number(command.operation()) : QString::fromStdString(opName);
  const QString text = QString::fromStdString(error.message());
  QVariantMap data{{QStringLiteral("protoCode"), code},
                   {QStringLiteral("protoMessage"), text},
                   {QStringLiteral("commandAction"), action}};
  // Server details go in as a nested map under serverDetails, one string per key.
  if (!error.details().empty()) {
    QVariantMap details;
    for (const auto& [k, v] : error.details()) {
      details.insert(QString::fromStdString(k), QString::fromStdString(v));
    }
    data.insert(QStringLiteral("serverDetails"), details);
  }
  logAtLevel(*level,
             QStringLiteral("Command-Fehler [") + code + QStringLiteral("] bei Action ") + action +
                 QStringLiteral(" mit Operation ") + operation + QStringLiteral(" : ") + text,
             data, action);
}

}  // namespace velmora
