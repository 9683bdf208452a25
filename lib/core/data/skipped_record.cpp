/*
 * Logs a record that was left out of a mapped list at warning level, adding the mapping
 * exception's text under "error".
 */
#include "core/data/skipped_record.h"

#include "core/logging/app_logger.h"

namespace velmora::repo {

void logSkippedRecord(SkippedRecordLog log, const std::exception& error) {
  log.data.insert(QStringLiteral("error"), QString::fromUtf8(error.what()));
  AppLogger::warning(log.text, {.data = std::move(log.data), .source = log.source});
}

}  // namespace velmora::repo
