/*
 * Helpers for HourModel. They show a start, end or break duration as a clock time, derive a blank
 * copy for a new entry, and write the entry as JSON with a fixed key order through
 * OrderedJsonWriter. Durations go into the JSON as the raw tick count of the Duration.
 */
#include "modules/worktime/models/hours_model.h"

#include <chrono>

#include "modules/worktime/models/ordered_json_writer.h"

namespace velmora {

namespace {

std::optional<int64_t> hourJsonMicros(const std::optional<Duration>& duration) {
  if (!duration) return std::nullopt;
  // This returns the tick count, not minutes or hours, so a reader of the JSON must know the
  // Duration's unit.
  return duration->count();
}

}  // namespace

std::optional<QString> HourModel::formatTimeOfDay(const std::optional<Duration>& duration) {
  if (!duration) return std::nullopt;
  const int64_t totalMinutes = std::chrono::duration_cast<std::chrono::minutes>(*duration).count();
  // Example: 25h 30min is 1530 minutes, which gives "01:30" because the hours wrap at 24.
  const int64_t hours = (totalMinutes / 60) % 24;
  const int64_t minutes = totalMinutes % 60;
  return QStringLiteral("%1:%2")
      .arg(static_cast<qlonglong>(hours), 2, 10, QLatin1Char('0'))
      .arg(static_cast<qlonglong>(minutes), 2, 10, QLatin1Char('0'));
}

HourModel HourModel::asNewEntryTemplate() const {
  // Every field that is not reset below carries over, including id, rejected and status.
  HourModel copy = *this;
  copy.lunch = false;
  copy.km = 0;
  copy.comment.clear();
  copy.approval = false;
  return copy;
}

QByteArray HourModel::toJson() const {
  OrderedJsonWriter json;
  // The chain fixes the key order of the output, and the date goes out as ISO 8601 text.
  json.add("id", id)
      .add("date", date.toIso8601())
      .add("projectStructureId", projectStructureId)
      .add("projectSegmentId", projectSegmentId)
      .add("projectArticleId", projectArticleId)
      .add("workHours", workHours)
      .add("lunch", lunch)
      .add("km", km)
      .add("comment", comment)
      .add("approval", approval)
      .add("rejected", rejected)
      .add("status", status)
      .add("absenceApproval", absenceApproval)
      .add("startTime", hourJsonMicros(startTime))
      .add("endTime", hourJsonMicros(endTime))
      .add("breakTime", hourJsonMicros(breakTime))
      .add("projectName", projectName)
      .add("projectStructureName", projectStructureName)
      .add("projectSegmentName", projectSegmentName)
      .add("projectArticleName", projectArticleName);
  return json.toJson();
}

}  // namespace velmora
