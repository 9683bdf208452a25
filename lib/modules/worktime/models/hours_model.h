#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

#include "core/utils/zone_time.h"

namespace velmora {

// One booked entry of the user: work, holiday or absence (the article decides which). Times of
// day and the break are durations since the start of the entry's day; null when the entry has
// no period.
struct HourModel {
  int64_t id = 0;  // 0 for an entry the backend has not stored yet
  ZoneTime date;   // the day of the entry
  int64_t projectStructureId = 0;
  int64_t projectSegmentId = 0;
  int64_t projectArticleId = 0;
  double workHours = 0.0;
  bool lunch = false;
  int km = 0;
  QString comment;
  bool approval = false;
  bool rejected = false;
  QString status;
  int absenceApproval = 0;
  std::optional<Duration> startTime;
  std::optional<Duration> endTime;
  std::optional<Duration> breakTime;
  QString projectName;
  QString projectStructureName;
  QString projectSegmentName;
  QString projectArticleName;

  bool operator==(const HourModel&) const = default;

  // "HH:mm" of the duration (hours modulo 24, minutes modulo 60); null without a duration.
  static std::optional<QString> formatTimeOfDay(const std::optional<Duration>& duration);
  std::optional<QString> startTimeFormatted() const { return formatTimeOfDay(startTime); }
  std::optional<QString> endTimeFormatted() const { return formatTimeOfDay(endTime); }
  std::optional<QString> breakTimeFormatted() const { return formatTimeOfDay(breakTime); }

  // The entry as the template of a new one: every field kept except lunch, kilometres, comment
  // and approval, which start afresh.
  HourModel asNewEntryTemplate() const;

  // The JSON object with the twenty keys in field order; the date as ISO-8601 text, durations
  // in microseconds (null when unset).
  QByteArray toJson() const;
};

}  // namespace velmora
