/*
 * Converts between the protobuf work-time messages and the module's models, checking each value
 * read from the wire before it reaches a model. On the way in, hours, durations, timestamps and
 * the employment level are checked. Any that are not finite or go beyond the bounds throw
 * std::out_of_range. On the way out, identifiers are narrowed to the wire's int32 and throw when
 * they do not fit. The helpers in the anonymous namespace hold these checks, and the static
 * WorktimeMapper methods call them field by field. instantOf reads every timestamp, and
 * timestampOf writes every timestamp.
 */
#include "modules/worktime/mappers/worktime_mapper.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "core/utils/app_time.h"

namespace velmora {

namespace {

// Example: 2147483648, one past the int32 maximum, throws with the field name and value instead of
// wrapping to a negative id.
int32_t worktimeWireInt32(int64_t value, const char* field) {
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
    throw std::out_of_range(std::string("Work-time field ") + field +
                            " is out of the int32 range: " + std::to_string(value));
  }
  return static_cast<int32_t>(value);
}

// No entry, requirement or balance counts more hours than a year has, and no time of day or pause
// is longer than a year: a value beyond that, or one that is no number at all, cannot be shown or
// summed, and its record is left out of its list (or a single answer fails) instead of failing
// wherever the value is shown.
constexpr double kMostHours = 366.0 * 24.0;

// A value that passes is returned unchanged. NaN and infinities fail isfinite. Example: 9000 hours
// exceeds 8784 (366 × 24) and throws.
double worktimeHours(double hours, const char* field) {
  if (!std::isfinite(hours) || std::fabs(hours) > kMostHours) {
    throw std::out_of_range(std::string("Work-time field ") + field +
                            " is not a number of hours the client can show: " + std::to_string(hours));
  }
  return hours;
}

std::optional<Duration> worktimeDurationOf(bool isSet, const google::protobuf::Duration& duration,
                                           const char* field) {
  // An unset field stays null instead of being read as a zero duration.
  if (!isSet) return std::nullopt;
  const Duration value = AppTime::fromProtoDuration(duration);
  // This uses the same 8784-hour bound as kMostHours, in either sign. The check runs on the
  // converted Duration, so the value the model will hold is what gets compared.
  if (value > std::chrono::hours(366 * 24) || value < -std::chrono::hours(366 * 24)) {
    throw std::out_of_range(std::string("Work-time field ") + field +
                            " is longer than the client can show: " + std::to_string(duration.seconds()) + " s");
  }
  return value;
}

// The protobuf mutable_ accessor that supplies target also marks the field as set in the message.
void worktimeSetDuration(google::protobuf::Duration* target, Duration value) {
  *target = *AppTime::toProtoDuration(value);
}

}  // namespace

ZoneTime WorktimeMapper::instantOf(bool isSet, const google::protobuf::Timestamp& timestamp) {
  if (!isSet) return ZoneTime();
  // Seconds whose microseconds do not fit are out of range; the conversion checks the rest.
  constexpr int64_t kMaxSeconds = std::numeric_limits<int64_t>::max() / 1'000'000 - 1;
  if (timestamp.seconds() < -kMaxSeconds || timestamp.seconds() > kMaxSeconds) {
    throw std::out_of_range("Work-time timestamp is out of range: " + std::to_string(timestamp.seconds()) + " s");
  }
  // Nanoseconds are cut to whole microseconds, so 1,500 ns adds 1 µs. After the check above,
  // seconds × 1,000,000 cannot overflow.
  return AppTime::fromMicrosecondsSinceEpoch(timestamp.seconds() * 1'000'000 + timestamp.nanos() / 1000);
}

google::protobuf::Timestamp WorktimeMapper::timestampOf(const ZoneTime& instant) {
  return *AppTime::toProtoTimestamp(instant);
}

HourModel WorktimeMapper::hoursToModel(const worktime::ProtoHourData& m) {
  HourModel h;
  h.id = m.id();
  h.date = instantOf(m.has_date(), m.date());
  h.projectStructureId = m.projectstructureid();
  h.projectSegmentId = m.projectsegmentid();
  h.projectArticleId = m.projectarticleid();
  // Hours are range-checked, but lunch, km and the approval flags are copied as they come.
  h.workHours = worktimeHours(m.workhours(), "workHours");
  h.lunch = m.lunch();
  h.km = m.km();
  h.comment = QString::fromStdString(m.comment());
  h.approval = m.approval();
  h.rejected = m.rejected();
  h.status = QString::fromStdString(m.status());
  h.absenceApproval = m.absenceapproval();
  // An unset start, end or break stays null, so a missing time is never shown as 00:00.
  h.startTime = worktimeDurationOf(m.has_starttime(), m.starttime(), "startTime");
  h.endTime = worktimeDurationOf(m.has_endtime(), m.endtime(), "endTime");
  h.breakTime = worktimeDurationOf(m.has_break_(), m.break_(), "break");
  h.projectName = QString::fromStdString(m.projectname());
  h.projectStructureName = QString::fromStdString(m.projectstructurename());
  h.projectSegmentName = QString::fromStdString(m.projectsegmentname());
  h.projectArticleName = QString::fromStdString(m.projectarticlename());
  return h;
}

worktime::ProtoHourData WorktimeMapper::hoursToProto(const HourModel& h) {
  worktime::ProtoHourData m;
  // Any id that fails to narrow throws, and no message is returned.
  m.set_id(worktimeWireInt32(h.id, "id"));
  *m.mutable_date() = timestampOf(h.date);
  m.set_projectstructureid(worktimeWireInt32(h.projectStructureId, "projectStructureId"));
  m.set_projectsegmentid(worktimeWireInt32(h.projectSegmentId, "projectSegmentId"));
  m.set_projectarticleid(worktimeWireInt32(h.projectArticleId, "projectArticleId"));
  m.set_workhours(h.workHours);
  m.set_lunch(h.lunch);
  m.set_km(h.km);
  m.set_comment(h.comment.toStdString());
  m.set_approval(h.approval);
  m.set_rejected(h.rejected);
  m.set_status(h.status.toStdString());
  m.set_absenceapproval(h.absenceApproval);
  // A null duration leaves the field unset, which hoursToModel reads back as null, so an optional
  // time survives a round trip.
  if (h.startTime) worktimeSetDuration(m.mutable_starttime(), *h.startTime);
  if (h.endTime) worktimeSetDuration(m.mutable_endtime(), *h.endTime);
  if (h.breakTime) worktimeSetDuration(m.mutable_break_(), *h.breakTime);
  m.set_projectname(h.projectName.toStdString());
  m.set_projectstructurename(h.projectStructureName.toStdString());
  m.set_projectsegmentname(h.projectSegmentName.toStdString());
  m.set_projectarticlename(h.projectArticleName.toStdString());
  return m;
}

LiveTimerModel WorktimeMapper::liveTimerToModel(const worktime::ProtoLiveTimer& m) {
  LiveTimerModel t;
  t.id = m.id();
  t.userId = m.userid();
  t.projectStructureId = m.projectstructureid();
  t.projectSegmentId = m.projectsegementid();
  t.projectArticleId = m.projectarticleid();
  t.startTime = instantOf(m.has_starttimeutc(), m.starttimeutc());
  // The pause start is only set when the message has one. instantOf gets true because presence was
  // just checked.
  if (m.has_breakstarttimeutc()) t.breakStartTime = instantOf(true, m.breakstarttimeutc());
  // An unset break duration becomes zero here rather than null, unlike the break of an hour entry.
  t.breakDuration =
      worktimeDurationOf(m.has_breakduration(), m.breakduration(), "breakDuration").value_or(Duration(0));
  t.note = QString::fromStdString(m.note());
  t.isRunning = m.isrunning();
  return t;
}

worktime::ProtoLiveTimer WorktimeMapper::liveTimerToProto(const LiveTimerModel& t) {
  worktime::ProtoLiveTimer m;
  m.set_id(worktimeWireInt32(t.id, "id"));
  m.set_userid(worktimeWireInt32(t.userId, "userId"));
  m.set_projectstructureid(worktimeWireInt32(t.projectStructureId, "projectStructureId"));
  m.set_projectsegementid(worktimeWireInt32(t.projectSegmentId, "projectSegementId"));
  m.set_projectarticleid(worktimeWireInt32(t.projectArticleId, "projectArticleId"));
  *m.mutable_starttimeutc() = timestampOf(t.startTime);
  if (t.breakStartTime) *m.mutable_breakstarttimeutc() = timestampOf(*t.breakStartTime);
  // The break duration is always written, even when zero, because the model has no null for it.
  worktimeSetDuration(m.mutable_breakduration(), t.breakDuration);
  m.set_note(t.note.toStdString());
  m.set_isrunning(t.isRunning);
  return m;
}

ProjectModel WorktimeMapper::projectToModel(const worktime::ProtoProject& m) {
  return {m.id(), QString::fromStdString(m.name())};
}

ProjectStructureModel WorktimeMapper::projectStructureToModel(const worktime::ProtoProjectStructure& m) {
  return {m.id(), QString::fromStdString(m.name()), m.projectid()};
}

ProjectSegmentModel WorktimeMapper::projectSegmentToModel(const worktime::ProtoProjectSegment& m) {
  return {m.id(), QString::fromStdString(m.name()), m.projectstructureid()};
}

ProjectArticleModel WorktimeMapper::projectArticleToModel(const worktime::ProtoProjectArticle& m) {
  // The values are positional, so their order must follow the order the model is initialised in.
  return {m.id(),
          QString::fromStdString(m.name()),
          m.projectstructureid(),
          m.projectsegmentid(),
          QString::fromStdString(m.txtsysproductiv()),
          QString::fromStdString(m.txtsysworktype())};
}

RequiredHoursModel WorktimeMapper::requiredHoursToModel(const worktime::ProtoRequiredHours& m) {
  // An employment level beyond ten full posts is as unusable as hours beyond a year.
  if (!std::isfinite(m.worktimeinpercent()) || std::fabs(m.worktimeinpercent()) > 1000.0) {
    throw std::out_of_range("Work-time field workTimeInPercent is not a level the client can show: " +
                            std::to_string(m.worktimeinpercent()));
  }
  // Braced initialisation runs left to right: the level is checked above, then the date is read
  // and requiredHours checked. Any failure throws before a model exists.
  return {m.worktimeinpercent(), instantOf(m.has_date(), m.date()),
          worktimeHours(m.requiredhours(), "requiredHours")};
}

WorktimeConfigModel WorktimeMapper::worktimeConfigToModel(const worktime::ProtoZembraCfg& m) {
  // The configuration values are copied without the range checks used for hours.
  return {m.timeminuteintervalinput(), m.returnbookingduration(), m.maxhoursdaylimit(),
          m.maxhoursweeklimit()};
}

YearBalanceModel WorktimeMapper::yearBalanceToModel(const worktime::ProtoYearBalance& m) {
  // Each of the four hour figures passes the same one-year bound, and the per-year date goes
  // through instantOf.
  return {worktimeHours(m.requiredholidayhours(), "requiredHolidayHours"),
          worktimeHours(m.balanceholidayhours(), "balanceHolidayHours"), worktimeHours(m.flextime(), "flexTime"),
          worktimeHours(m.balanceovertimehours(), "balanceOvertimeHours"),
          instantOf(m.has_peryeardate(), m.peryeardate())};
}

}  // namespace velmora
