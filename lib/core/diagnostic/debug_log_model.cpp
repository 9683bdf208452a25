/*
 * Turns debug-console records into text: the level and source-type names, the
 * head-line-plus-details format that the view and the clipboard share, and the level filter.
 * filterDebugLog keeps the given order, and debugLogCopyText formats only what it keeps, so the
 * copied text matches the shown list.
 */
#include "core/diagnostic/debug_log_model.h"

#include <QStringList>

namespace velmora {

QString logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::debug:
      return QStringLiteral("debug");
    case LogLevel::info:
      return QStringLiteral("info");
    case LogLevel::warning:
      return QStringLiteral("warning");
    case LogLevel::error:
      return QStringLiteral("error");
  }
  // Reached only for a value outside the four enumerators, which is then named as info.
  return QStringLiteral("info");
}

QString logLevelText(LogLevel level) {
  return QStringLiteral("LogLevel.") + logLevelName(level);
}

QString logSourceTypeName(LogSourceType type) {
  switch (type) {
    case LogSourceType::client:
      return QStringLiteral("client");
    case LogSourceType::service:
      return QStringLiteral("service");
    case LogSourceType::system:
      return QStringLiteral("system");
  }
  // Likewise, an unknown source type is named as client.
  return QStringLiteral("client");
}

QString logSourceTypeText(LogSourceType type) {
  return QStringLiteral("LogSourceType.") + logSourceTypeName(type);
}

DebugLogFilter allDebugLogLevels() {
  return {LogLevel::debug, LogLevel::info, LogLevel::warning, LogLevel::error};
}

QString formatDebugLogEntry(const DebugLogEntry& e) {
  // The head line shows the time as HH:mm:ss and the level in upper case, e.g. "[09:05:07]
  // [WARNING] [service] [Query] - text".
  QString text = QStringLiteral("[%1] [%2] [%3] [%4] - %5")
                     .arg(e.timestamp.toString(QStringLiteral("HH:mm:ss")), logLevelName(e.level).toUpper(),
                          logSourceTypeName(e.sourceType), e.source, e.message);
  if (e.data) {
    // Each data pair goes on its own line, indented four spaces, in the map's key order; the code,
    // error and stack lines follow, indented two.
    for (auto it = e.data->constBegin(); it != e.data->constEnd(); ++it) {
      text += QStringLiteral("\n    ") + it.key() + QStringLiteral(": ") + it.value().toString();
    }
  }
  if (e.protoCode) text += QStringLiteral("\n  ProtoCode: ") + *e.protoCode;
  if (e.error) text += QStringLiteral("\n  Error: ") + *e.error;
  if (e.stackTrace) text += QStringLiteral("\n  Stack: ") + *e.stackTrace;
  return text;
}

std::vector<DebugLogEntry> filterDebugLog(const std::vector<DebugLogEntry>& entries,
                                          const DebugLogFilter& filter) {
  std::vector<DebugLogEntry> shown;
  for (const auto& e : entries) {
    if (filter.count(e.level)) shown.push_back(e);
  }
  return shown;
}

QString debugLogCopyText(const std::vector<DebugLogEntry>& entries, const DebugLogFilter& filter) {
  QStringList parts;
  for (const auto& e : filterDebugLog(entries, filter)) parts << formatDebugLogEntry(e);
  return parts.join(QStringLiteral("\n\n"));
}

}  // namespace velmora
