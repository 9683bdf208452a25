/*
 * Checks a work-time entry form before saving and turns it into an HourEntryPlan listing the
 * records to send. check first rejects a missing state or article, time-off dates too far back, an
 * invalid minute interval and values off the interval grid, then branches. Work articles
 * ("produktiv" or "unproduktiv") yield one record, after the day and week limits and an overlap
 * test against the day's other entries. Any other article is time off and goes through
 * prepareTimeOffDays, which yields one record per day that has open required hours. Every
 * rejection is returned as a user message in the variant's QString alternative.
 */
#include "modules/worktime/domain/hour_entry_validation.h"

#include <algorithm>
#include <map>

#include "core/utils/app_date.h"
#include "core/utils/app_time.h"
#include "core/utils/minute_interval.h"
#include "modules/worktime/domain/worktime_service.h"

namespace velmora {

namespace {

// Sums of hours on a minute grid are not exact in binary: every limit is compared with the
// service's tolerance.
constexpr double kTolerance = WorktimeService::kHoursTolerance;

// Only these two values count as work; any other value, including empty, makes the article time
// off.
bool isWorkArticle(const ProjectArticleModel& article) {
  return article.txtSysProductiv == QStringLiteral("produktiv") ||
         article.txtSysProductiv == QStringLiteral("unproduktiv");
}

// E.g. 15 passes (60 % 15 == 0) and 7 fails. 0 and negative values fail before the modulo, so
// there is no division by zero.
bool isValidInterval(int interval) {
  return interval >= 1 && interval <= 60 && 60 % interval == 0;
}

int minutesOfDay(TimeOfDay time) {
  return time.hour * 60 + time.minute;
}

// Whole minutes of a duration, truncated toward zero: 90 seconds gives 1.
int minutesOfDay(Duration duration) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::minutes>(duration).count());
}

// The edited entry's field as a time of day. It is nullopt when there is no edited entry or the
// field is unset, and it is handed to the grid checks beside the form's value.
std::optional<TimeOfDay> editedTime(const std::optional<HourModel>& edited,
                                    std::optional<Duration> HourModel::*field) {
  if (!edited || !((*edited).*field)) return std::nullopt;
  return AppTime::convertDurationToTimeOfDay((*edited).*field);
}

// Id 0 marks a new entry, so there is nothing to leave out of the registered sums.
std::optional<int64_t> excluded(int64_t id) {
  return id != 0 ? std::optional<int64_t>(id) : std::nullopt;
}

// Requires a selected article, which is dereferenced without a check. Structure and segment ids
// fall back to the article's own when none is selected, and the names fall back to empty text.
void fillNames(HourModel& hour, const WorktimeInputState& form) {
  const auto& article = *form.selectedProjectArticle;
  hour.projectStructureId =
      form.selectedProjectStructure ? form.selectedProjectStructure->id : article.projectStructureId;
  hour.projectSegmentId = form.selectedProjectSegment ? form.selectedProjectSegment->id : article.projectSegmentId;
  hour.projectArticleId = article.id;
  hour.projectName = form.selectedProject ? form.selectedProject->name : QString();
  hour.projectStructureName = form.selectedProjectStructure ? form.selectedProjectStructure->name : QString();
  hour.projectSegmentName = form.selectedProjectSegment ? form.selectedProjectSegment->name : QString();
  hour.projectArticleName = article.name;
}

}  // namespace

std::variant<QString, std::vector<ZoneTime>> HourEntryValidation::prepareTimeOffDays(
    const ZoneTime& start, const ZoneTime& end, double hours, double maxWorkHoursPerDay,
    std::optional<double> maxHoursWeek, int64_t editedId, const std::vector<HourModel>& allHours,
    const std::vector<RequiredHoursModel>& requiredHours) {
  // Zero or negative hours fail before any day is looked at.
  if (hours <= 0) return QStringLiteral("Bitte eine Anzahl Stunden grösser als 0 auswählen.");
  // An edited entry is a single record, so an edit may only cover one day.
  if (editedId != 0 && !AppDate::isSameDay(start, end)) {
    return QStringLiteral(
        "Bestehende Ferien- und Absenzbuchungen können nur für einen einzelnen Tag bearbeitet werden.");
  }
  std::vector<ZoneTime> kept;
  // Walks calendar days from start to end inclusive, each reduced to its date; e.g. Monday to
  // Wednesday visits three days.
  for (ZoneTime day = AppDate::dateOnly(start); day.date() <= end.date(); day = AppDate::dateOnly(AppDate::addDays(day, 1))) {
    const auto required = std::find_if(requiredHours.begin(), requiredHours.end(),
                                       [&](const RequiredHoursModel& r) { return AppDate::isSameDay(r.date, day); });
    // Days without a required-hours row, or with none required, are skipped rather than rejected.
    if (required == requiredHours.end() || required->effectiveRequiredHours() <= 0) continue;
    // Hours already booked that day, leaving out the edited entry so its old value is not counted
    // twice.
    const double registered = WorktimeService::getRegisteredWorkHoursForDay(day, excluded(editedId), allHours);
    // Open hours are the required hours minus the registered ones, floored at 0. E.g. 8.0 required
    // and 5.5 registered leave 2.5, so booking 3.0 fails by 0.5 and booking 2.5 passes.
    const double open = std::max(0.0, required->effectiveRequiredHours() - registered);
    const QString label = AppDate::formatDate(day);
    if (open <= kTolerance) return QStringLiteral("Am %1 sind keine offenen Sollstunden vorhanden.").arg(label);
    if (hours - open > kTolerance) {
      return QStringLiteral("Am %1 können höchstens %2 gebucht werden.")
          .arg(label, AppTime::doubleHoursToFormatted(open, true));
    }
    // The day's cap applies too: 5.5 registered plus 2.5 against a limit of 7.5 exceeds it by 0.5.
    if (registered + hours - maxWorkHoursPerDay > kTolerance) {
      return QStringLiteral("Die maximale Anzahl Stunden pro Tag wird am %1 überschritten.").arg(label);
    }
    kept.push_back(day);
  }
  // The week check runs only when a weekly limit is given. Each kept day adds the same hours to
  // the week it falls in; e.g. Thursday, Friday and the next Monday at 4 hours give 8 in one week
  // and 4 in the next.
  if (maxHoursWeek) {
    std::map<ZoneTime, double> perWeek;
    for (const auto& day : kept) perWeek[AppDate::startOfWeek(day)] += hours;
    for (const auto& [monday, sum] : perWeek) {
      const double registered = WorktimeService::getRegisteredWorkHoursForWeek(monday, excluded(editedId), allHours);
      if (registered + sum - *maxHoursWeek > kTolerance) {
        return QStringLiteral("Die maximale Anzahl Stunden pro Woche wird in der Woche ab %1 überschritten.")
            .arg(AppDate::formatDate(monday));
      }
    }
  }
  // Reached when every day in the range was skipped for lack of required hours.
  if (kept.empty()) return QStringLiteral("Für den ausgewählten Zeitraum sind keine Sollstunden vorhanden.");
  return kept;
}

std::variant<QString, HourEntryPlan> HourEntryValidation::check(const std::optional<WorktimeInputState>& form,
                                                               const QString& comment, int km,
                                                               const std::vector<HourModel>& hours,
                                                               const std::vector<RequiredHoursModel>& requiredHours,
                                                               const ZoneTime& today) {
  if (!form) return QStringLiteral("Interner Fehler: Kein gültiger Zustand.");
  if (!form->selectedProjectArticle) return QStringLiteral("Bitte einen Projektartikel auswählen.");
  const bool isWork = isWorkArticle(*form->selectedProjectArticle);
  // Time off needs an end date, while work entries use selectedDate alone.
  if (!isWork && !form->selectedEndDate) return QStringLiteral("Das Enddatum muss ausgewählt werden.");
  // The start falls back to selectedDate when none was picked.
  const ZoneTime startDate = form->selectedStartDate.value_or(form->selectedDate);
  if (!isWork) {
    // The window in days back from today is 7 without a configuration, and both ends of the range
    // are tested against it.
    const int daysBack = form->config ? form->config->returnBookingDuration : 7;
    for (const ZoneTime& date : {startDate, *form->selectedEndDate}) {
      if (AppDate::calendarDayDifference(today, date) > daysBack) {
        return QStringLiteral("Der ausgewählte Zeitraum liegt zu weit in der Vergangenheit.");
      }
    }
  }

  // E.g. 7:45 gives 7.75.
  const double total = form->totalHours.hour + form->totalHours.minute / 60.0;
  // Without a configuration the interval is 1 minute, which isValidInterval accepts.
  const int interval = form->config ? form->config->timeMinuteIntervalInput : 1;
  std::optional<HourModel> edited;
  // The stored entry being edited, if it is still in the list. It stays absent for new entries and
  // for ids no longer present.
  if (form->hourDataId != 0) {
    const auto it = std::find_if(hours.begin(), hours.end(), [&](const HourModel& h) { return h.id == form->hourDataId; });
    if (it != hours.end()) edited = *it;
  }
  if (!isValidInterval(interval)) {
    return QStringLiteral("Der konfigurierte Minutenintervall ist ungültig. Er muss die Zahl 60 ohne Rest teilen.");
  }
  // From-to mode means a work entry given as start, end and break; otherwise only the total is
  // checked and stored.
  const bool fromTo = isWork && form->uiHelperTimeSpacewithBreak;
  bool onGrid = MinuteInterval::isHoursAllowed(total, interval,
                                               edited ? std::optional<double>(edited->workHours) : std::nullopt);
  if (fromTo) {
    onGrid = onGrid && MinuteInterval::isTimeAllowed(form->startTime, interval, editedTime(edited, &HourModel::startTime)) &&
             MinuteInterval::isTimeAllowed(form->endTime, interval, editedTime(edited, &HourModel::endTime)) &&
             MinuteInterval::isTimeAllowed(form->breakDuration, interval, editedTime(edited, &HourModel::breakTime));
  }
  if (!onGrid) {
    return QStringLiteral("Die Minuten müssen dem konfigurierten Intervall von %1 Minuten entsprechen.").arg(interval);
  }
  // The form shows an edited entry's hours and times as a time of day (hours of more than a day as
  // 23:59): what the user left as it was shown goes back as the entry has it.
  const double hoursToSave =
      edited && AppTime::convertDoubleToTimeOfDay(edited->workHours) == form->totalHours ? edited->workHours : total;
  const auto timeToSave = [&](TimeOfDay shown, std::optional<Duration> HourModel::*field) {
    if (edited && (*edited).*field && AppTime::convertDurationToTimeOfDay((*edited).*field) == shown)
      return *((*edited).*field);
    return AppTime::timeOfDayToDuration(shown);
  };

  HourEntryPlan plan;
  // An id other than 0 marks an update, and that same id goes into every planned record.
  plan.isUpdate = form->hourDataId != 0;
  if (isWork) {
    // In from-to mode the hours come from the times: 08:00 to 12:30 with a 0:30 break gives (750 -
    // 480 - 30) / 60 = 4.0.
    const double newHours =
        fromTo ? (minutesOfDay(form->endTime) - minutesOfDay(form->startTime) - minutesOfDay(form->breakDuration)) / 60.0
               : total;
    if (WorktimeService::wouldExceedMaxHoursForDay(form->selectedDate, newHours, form->maxWorkHoursPerDay,
                                                   hours, excluded(form->hourDataId))) {
      return QStringLiteral("Die maximale Anzahl Stunden pro Tag kann nicht überschritten werden.");
    }
    // The weekly limit is only checked when a configuration exists.
    if (form->config && WorktimeService::wouldExceedMaxHoursForWeek(form->selectedDate, newHours,
                                                                    form->config->maxHoursWeekLimit, hours,
                                                                    excluded(form->hourDataId))) {
      return QStringLiteral("Die maximale Anzahl Stunden pro Woche kann nicht überschritten werden.");
    }
    // The period must not overlap another entry of the day (an edited entry is compared with
    // the others, not with itself); periods that only touch do not overlap.
    const int from = minutesOfDay(form->startTime);
    const int to = minutesOfDay(form->endTime);
    for (const auto& other : hours) {
      if (form->hourDataId != 0 && other.id == form->hourDataId) continue;
      // Entries that lack either time, or fall on another day, cannot clash.
      if (!other.startTime || !other.endTime || !AppDate::isSameDay(other.date, form->selectedDate)) continue;
      // Half-open test: 08:00–10:00 and 10:00–12:00 do not overlap, because 600 < 600 is false.
      if (from < minutesOfDay(*other.endTime) && minutesOfDay(*other.startTime) < to) {
        return QStringLiteral("Der ausgewählte Zeitraum ist schon gebucht.");
      }
    }
    HourModel hour;
    hour.id = form->hourDataId;
    hour.date = form->selectedDate;
    fillNames(hour, *form);
    hour.workHours = hoursToSave;
    hour.lunch = form->isLunch;
    hour.km = km;
    hour.comment = comment;
    // Without from-to, the times are stored as zero durations rather than left empty.
    hour.startTime = fromTo ? timeToSave(form->startTime, &HourModel::startTime) : Duration::zero();
    hour.endTime = fromTo ? timeToSave(form->endTime, &HourModel::endTime) : Duration::zero();
    hour.breakTime = fromTo ? timeToSave(form->breakDuration, &HourModel::breakTime) : Duration::zero();
    plan.entries.push_back(hour);
    return plan;
  }

  // The day checks receive total, not hoursToSave, while the records store hoursToSave.
  const auto days = prepareTimeOffDays(
      startDate, *form->selectedEndDate, total, form->maxWorkHoursPerDay,
      form->config ? std::optional<double>(form->config->maxHoursWeekLimit) : std::nullopt, form->hourDataId, hours,
      requiredHours);
  if (const QString* error = std::get_if<QString>(&days)) return *error;
  for (const ZoneTime& day : std::get<std::vector<ZoneTime>>(days)) {
    // Time-off records set no km, lunch or times, so those fields keep their defaults.
    HourModel hour;
    hour.id = form->hourDataId;
    hour.date = AppTime::dateTime(day.year(), day.month(), day.day(), 12);
    fillNames(hour, *form);
    hour.workHours = hoursToSave;
    hour.comment = comment;
    plan.entries.push_back(hour);
  }
  return plan;
}

}  // namespace velmora
