#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <set>
#include <vector>

namespace velmora {

enum class LogLevel { debug = 0, info = 1, warning = 2, error = 3 };
enum class LogSourceType { client = 0, service = 1, system = 2 };

QString logLevelName(LogLevel level);           // "debug", "info", ...
QString logLevelText(LogLevel level);           // "LogLevel.debug"
QString logSourceTypeName(LogSourceType type);  // "client", "service", "system"
QString logSourceTypeText(LogSourceType type);  // "LogSourceType.client"

// One record of the in-memory debug console.
struct DebugLogEntry {
  QDateTime timestamp;  // wall-clock time of the application zone
  LogLevel level = LogLevel::info;
  LogSourceType sourceType = LogSourceType::client;
  QString source;
  QString message;
  std::optional<QString> error;
  std::optional<QString> stackTrace;
  std::optional<QString> protoCode;  // name of the backend error code
  std::optional<QVariantMap> data;

  bool operator==(const DebugLogEntry&) const = default;
};

// The levels a console shows; all four at start.
using DebugLogFilter = std::set<LogLevel>;
DebugLogFilter allDebugLogLevels();

// Text of one console entry, as shown and as copied:
// "[09:05:07] [ERROR] [client] [CoreRepository] - message" plus data, code, error and stack lines.
QString formatDebugLogEntry(const DebugLogEntry& entry);

// Entries (newest first) whose level is in the filter.
std::vector<DebugLogEntry> filterDebugLog(const std::vector<DebugLogEntry>& entries,
                                          const DebugLogFilter& filter);

// Clipboard text of the shown entries, separated by blank lines.
QString debugLogCopyText(const std::vector<DebugLogEntry>& entries, const DebugLogFilter& filter);

}  // namespace velmora
