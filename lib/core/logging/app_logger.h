#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "core/diagnostic/debug_log_model.h"

namespace communicator {
enum ProtoErrorCode : int;
class ProtoError;
class ProtoQuery;
class ProtoCommand;
}  // namespace communicator

namespace velmora {

// Named arguments of a log record: AppLogger::info("text", {.data = {...}, .source = "X"}).
struct LogArgs {
  QVariantMap data{};
  QString source = QStringLiteral("App");
  LogSourceType sourceType = LogSourceType::client;
};

struct ErrorLogArgs {
  QVariantMap data{};
  QString source = QStringLiteral("App");
  LogSourceType sourceType = LogSourceType::client;
  std::optional<QString> error{};
  std::optional<communicator::ProtoErrorCode> protoCode{};
  std::optional<QString> stackTrace{};
};

// The one logger of the application. Every record reaches the debug console (when a sink is
// attached); client records are also queued for upload. Logging never throws.
class AppLogger {
 public:
  using DebugSink = std::function<void(const DebugLogEntry&)>;

  static void info(const QString& message, const LogArgs& args = {});
  static void warning(const QString& message, const LogArgs& args = {});
  static void error(const QString& message, const ErrorLogArgs& args = {});

  static void logProtoErrorFromQuery(const communicator::ProtoError& error,
                                     const communicator::ProtoQuery& query);
  static void logProtoErrorFromCommand(const communicator::ProtoError& error,
                                       const communicator::ProtoCommand& command);

  // The console registers itself as the receiver of every record; `owner` identifies it so that
  // a late detach of an older console does not remove a newer one.
  static void attachDebugSink(const void* owner, DebugSink sink);
  static void detachDebugSink(const void* owner);

  // Mirror to the process console (on by default on the dev track).
  static void setConsoleMirror(bool enabled);

  // Level chosen for a backend error code; nullopt for ERROR_NONE (not logged).
  static std::optional<LogLevel> levelForProtoCode(int code);

 private:
  static void log(LogLevel level, const QString& message, QVariantMap data, const QString& source,
                  LogSourceType sourceType, std::optional<QString> error, std::optional<QString> protoCode,
                  std::optional<QString> stackTrace);
};

}  // namespace velmora
