/*
 * Pure state transitions of the hour entry form: most functions take a WorktimeInputState by value
 * with the loaded sources and return the next state with the validation message cleared. load
 * builds the form either for a new entry, prefilled from the last entry, or for an existing entry
 * found by id. The select functions walk down project, structure, segment and article, and
 * auto-select a level that has exactly one choice. The time functions keep start, end, break and
 * total consistent in minutes of the day, using the configured minute interval.
 */
#include "modules/worktime/domain/worktime_input_rules.h"

#include <algorithm>

#include "core/utils/app_date.h"
#include "core/utils/app_time.h"
#include "core/utils/minute_interval.h"
#include "modules/worktime/domain/worktime_overview_rules.h"
#include "modules/worktime/domain/worktime_service.h"

namespace velmora::WorktimeInputRules {

namespace {

// Minutes since midnight, e.g. 7:30 gives 450.
int minutesOf(TimeOfDay t) {
  return t.hour * 60 + t.minute;
}

// The hour floors toward minus infinity and the minute always lands in 0..59: 90 gives 1:30, -30
// gives -1:30 and 1440 gives 24:00.
TimeOfDay fromMinutes(int64_t m) {
  const int64_t hour = m >= 0 ? m / 60 : -((-m + 59) / 60);
  return {static_cast<int>(hour), static_cast<int>(((m % 60) + 60) % 60)};
}

int64_t clampMinutes(int64_t m, int64_t low, int64_t high) {
  return std::clamp(m, low, high);
}

// An end at or past 1440 shows as 23:59 instead of 24:00, while callers still compute the total
// from the unclamped end.
TimeOfDay endOf(int64_t e) {
  return e >= 1440 ? TimeOfDay{23, 59} : fromMinutes(e);
}

// Seven days apply when no config has been loaded.
int bookingWindow(const std::optional<WorktimeConfigModel>& config) {
  return config ? config->returnBookingDuration : 7;
}

// A date is editable while the calendar-day difference between now and the date stays at or below
// the booking window.
bool insideWindow(const ZoneTime& date, const ZoneTime& now,
                  const std::optional<WorktimeConfigModel>& config) {
  return AppDate::calendarDayDifference(now, date) <= bookingWindow(config);
}

// Keeps matching items in their source order, as copies.
template <class T, class Pred>
std::vector<T> filtered(const std::vector<T>& items, Pred pred) {
  std::vector<T> out;
  for (const auto& item : items)
    if (pred(item)) out.push_back(item);
  return out;
}

// Rounds to the interval and then clamps to 0..1439, so a total never reaches 24:00.
TimeOfDay roundedTotal(TimeOfDay total, int i) {
  return fromMinutes(clampMinutes(MinuteInterval::roundMinutes(minutesOf(total), i), 0, 1439));
}

// Overwrites all four time fields from the service's suggestion for state.selectedDate, so that
// date must already be set; load assigns it before calling this.
void applySuggestion(WorktimeInputState& state, const WorktimeInputSources& sources) {
  const SuggestedWorkPeriod suggestion =
      WorktimeService::getSuggestedWorkPeriodForDay(state.selectedDate, sources.hours);
  state.startTime = AppTime::convertDurationToTimeOfDay(suggestion.start);
  state.endTime = AppTime::convertDurationToTimeOfDay(suggestion.end);
  state.breakDuration = AppTime::convertDurationToTimeOfDay(suggestion.breakTime);
  state.totalHours = AppTime::convertDurationToTimeOfDay(suggestion.length);
}

// Start, end and break after one of them moved; the total follows.
void store(WorktimeInputState& state, int64_t s, int64_t e, int64_t b) {
  state.startTime = fromMinutes(s);
  // e.g. s=1380, e=1440, b=0 stores end 23:59 but total 1:00, because the total uses e and not the
  // displayed end.
  state.endTime = endOf(e);
  state.breakDuration = fromMinutes(b);
  state.totalHours = fromMinutes(clampMinutes(e - s - b, 0, 1440));
}

// Limits the break to 0..span-i, so at least one interval of work remains: span 60, i 15, break 90
// gives 45. The upper bound is held at 0 or more, because std::clamp needs low <= high; a span of
// 10 with i 15 gives break 0.
int64_t clampedBreak(int64_t b, int64_t span, int i) {
  return clampMinutes(b, 0, clampMinutes(span - i, 0, std::max<int64_t>(span, 0)));
}

WorktimeInputState cleared(WorktimeInputState state) {
  state.validationMessage.reset();
  return state;
}

}  // namespace

// One minute applies without a config; the value goes through MinuteInterval::normalize before
// use.
int interval(const WorktimeInputState& state) {
  return MinuteInterval::normalize(state.config ? state.config->timeMinuteIntervalInput : 1);
}

// All four time fields, including break and total, start at the current clock time.
WorktimeInputState initial(const ZoneTime& now) {
  WorktimeInputState state;
  state.selectedDate = now;
  state.selectedStartDate = now;
  const TimeOfDay time{now.hour(), now.minute()};
  state.startTime = state.endTime = state.breakDuration = state.totalHours = time;
  return state;
}

WorktimeInputState load(const WorktimeInputSources& sources, int64_t hourDataId, const ZoneTime& date,
                        const ZoneTime& now) {
  // A fresh state, so nothing from an earlier form survives a load.
  WorktimeInputState state;
  state.projectList = sources.projects;
  state.config = sources.config;
  state.hourDataId = hourDataId;
  // 10 hours per day applies when no config has been loaded.
  state.maxWorkHoursPerDay = sources.config ? sources.config->maxHoursDayLimit : 10.0;
  state.isEditable = insideWindow(date, now, sources.config);

  std::optional<HourModel> entry;
  // Id 0 means a new entry: it copies the last entry's project path and times, but lunch, km,
  // comment and approval are reset so they are not carried over.
  if (hourDataId == 0) {
    entry = WorktimeService::getLastEntry(sources.hours, sources.articles);
    if (entry) {
      entry->lunch = false;
      entry->km = 0;
      entry->comment.clear();
      entry->approval = false;
    }
  } else {
    // If ids repeat, the last match wins.
    for (const HourModel& hour : sources.hours)
      if (hour.id == hourDataId) entry = hour;
    // An approved entry is read-only even inside the booking window.
    if (entry && entry->approval) state.isEditable = false;
  }

  if (entry) {
    for (const auto& structure : sources.structures)
      if (structure.id == entry->projectStructureId) {
        for (const auto& project : sources.projects)
          if (project.id == structure.projectId) state.selectedProject = project;
        state.selectedProjectStructure = structure;
      }
    for (const auto& segment : sources.segments)
      if (segment.id == entry->projectSegmentId) state.selectedProjectSegment = segment;
    for (const auto& article : sources.articles)
      if (article.id == entry->projectArticleId) state.selectedProjectArticle = article;
    // -1 stands for no selected project, so the filter below matches only a structure whose
    // projectId is -1.
    const int64_t projectId = state.selectedProject ? state.selectedProject->id : -1;
    state.projectStructureList =
        filtered(sources.structures, [&](const auto& s) { return s.projectId == projectId; });
    // Segments and articles are filtered by the entry's own ids rather than by the selections
    // found above, so these lists fill even if a lookup failed.
    state.projectSegmentList = filtered(
        sources.segments, [&](const auto& g) { return g.projectStructureId == entry->projectStructureId; });
    state.projectArticleList = filtered(sources.articles, [&](const auto& a) {
      return a.projectStructureId == entry->projectStructureId &&
             a.projectSegmentId == entry->projectSegmentId;
    });
  }

  // True only for a present duration with a nonzero whole-second count; absent or sub-second
  // values count as no time.
  const auto seconds = [](const std::optional<Duration>& d) {
    return d && std::chrono::duration_cast<std::chrono::seconds>(*d).count() != 0;
  };
  const bool hasTimes =
      entry && (seconds(entry->startTime) || seconds(entry->endTime) || seconds(entry->breakTime));
  // Whether the entry has any clock time is passed with the authorizations to
  // resolveWorktimeInputUsesFromTo, which decides the from-to mode.
  state.uiHelperTimeSpacewithBreak = resolveWorktimeInputUsesFromTo(sources.authorizations, hasTimes);
  const int i = interval(state);
  // Must come before applySuggestion, which reads selectedDate.
  state.selectedDate = date;
  // For a new entry the total starts as the day's remaining required hours. In from-to mode the
  // suggestion then replaces all four fields; otherwise the total is rounded to the interval and
  // start, end and break show the current time.
  if (hourDataId == 0) {
    state.totalHours = AppTime::convertDoubleToTimeOfDay(
        WorktimeService::getRemainingRequiredHoursForDay(date, sources.hours, sources.requiredHours));
    if (state.uiHelperTimeSpacewithBreak) {
      applySuggestion(state, sources);
    } else {
      state.totalHours = roundedTotal(state.totalHours, i);
      const TimeOfDay time{now.hour(), now.minute()};
      state.startTime = state.endTime = state.breakDuration = time;
    }
  } else if (entry) {
    state.startTime = AppTime::convertDurationToTimeOfDay(entry->startTime);
    state.endTime = AppTime::convertDurationToTimeOfDay(entry->endTime);
    state.breakDuration = AppTime::convertDurationToTimeOfDay(entry->breakTime);
    state.totalHours = AppTime::convertDoubleToTimeOfDay(entry->workHours);
  }
  state.isLunch = entry ? entry->lunch : false;
  state.initialKm = entry ? entry->km : 0;
  state.initialComment = entry ? entry->comment : QString();
  // The start date comes from the entry when there is one; the end date is cleared, so a loaded
  // form always covers a single day.
  state.selectedStartDate = entry ? entry->date : date;
  state.selectedEndDate.reset();
  state.validationMessage.reset();
  return state;
}

WorktimeInputState selectProject(WorktimeInputState state, const ProjectModel& project,
                                 const WorktimeInputSources& sources) {
  // Picking a project resets all lower levels, so no structure, segment or article from another
  // project can stay selected.
  state.selectedProject = project;
  state.projectStructureList =
      filtered(sources.structures, [&](const auto& s) { return s.projectId == project.id; });
  state.selectedProjectStructure.reset();
  state.selectedProjectSegment.reset();
  state.selectedProjectArticle.reset();
  // A single structure is selected automatically, which can cascade down to the article. The copy
  // is taken before state is moved, because a reference into projectStructureList would point into
  // the moved-from vector.
  if (state.projectStructureList.size() == 1) {
    const ProjectStructureModel only = state.projectStructureList.front();
    return selectProjectStructure(std::move(state), only, sources);
  }
  return cleared(std::move(state));
}

WorktimeInputState selectProjectStructure(WorktimeInputState state, const ProjectStructureModel& structure,
                                          const WorktimeInputSources& sources) {
  state.selectedProjectStructure = structure;
  state.projectSegmentList =
      filtered(sources.segments, [&](const auto& g) { return g.projectStructureId == structure.id; });
  state.selectedProjectSegment.reset();
  state.selectedProjectArticle.reset();
  if (state.projectSegmentList.size() == 1) {
    const ProjectSegmentModel only = state.projectSegmentList.front();
    return selectProjectSegment(std::move(state), only, sources);
  }
  return cleared(std::move(state));
}

WorktimeInputState selectProjectSegment(WorktimeInputState state, const ProjectSegmentModel& segment,
                                        const WorktimeInputSources& sources) {
  state.selectedProjectSegment = segment;
  // -1 stands for no selected structure, so in practice no article matches without one.
  const int64_t structureId = state.selectedProjectStructure ? state.selectedProjectStructure->id : -1;
  state.projectArticleList = filtered(sources.articles, [&](const auto& a) {
    return a.projectSegmentId == segment.id && a.projectStructureId == structureId;
  });
  state.selectedProjectArticle.reset();
  if (state.projectArticleList.size() == 1) {
    const ProjectArticleModel only = state.projectArticleList.front();
    return selectProjectArticle(std::move(state), only);
  }
  return cleared(std::move(state));
}

WorktimeInputState selectProjectArticle(WorktimeInputState state, const ProjectArticleModel& article) {
  state.selectedProjectArticle = article;
  return cleared(std::move(state));
}

namespace {

// Takes the first article in source order that matches: holiday means worktype "ferien", absence
// means productiv "absenz" that is not a holiday. It then resolves that article's segment,
// structure and project, and returns nullopt if any is missing. Dates and times stay untouched;
// the selections and lists are filled as load would fill them.
std::optional<WorktimeInputState> selectTimeOff(const WorktimeInputState& state,
                                                const WorktimeInputSources& sources, bool holiday) {
  const ProjectArticleModel* article = nullptr;
  for (const auto& a : sources.articles) {
    const bool isHoliday = a.txtSysWorktype == QLatin1String("ferien");
    const bool matches = holiday ? isHoliday : (a.txtSysProductiv == QLatin1String("absenz") && !isHoliday);
    if (matches) {
      article = &a;
      break;
    }
  }
  if (!article) return std::nullopt;
  const ProjectSegmentModel* segment = nullptr;
  for (const auto& g : sources.segments)
    if (g.id == article->projectSegmentId) segment = &g;
  const ProjectStructureModel* structure = nullptr;
  for (const auto& s : sources.structures)
    if (s.id == article->projectStructureId) structure = &s;
  const ProjectModel* project = nullptr;
  if (structure)
    for (const auto& p : sources.projects)
      if (p.id == structure->projectId) project = &p;
  if (!segment || !structure || !project) return std::nullopt;
  WorktimeInputState next = state;
  next.selectedProject = *project;
  next.selectedProjectStructure = *structure;
  next.selectedProjectSegment = *segment;
  next.selectedProjectArticle = *article;
  next.projectStructureList =
      filtered(sources.structures, [&](const auto& s) { return s.projectId == project->id; });
  next.projectSegmentList =
      filtered(sources.segments, [&](const auto& g) { return g.projectStructureId == structure->id; });
  next.projectArticleList = filtered(sources.articles, [&](const auto& a) {
    return a.projectStructureId == structure->id && a.projectSegmentId == segment->id;
  });
  return cleared(std::move(next));
}

}  // namespace

std::optional<WorktimeInputState> trySelectHoliday(const WorktimeInputState& state,
                                                   const WorktimeInputSources& sources) {
  return selectTimeOff(state, sources, true);
}

std::optional<WorktimeInputState> trySelectAbsence(const WorktimeInputState& state,
                                                   const WorktimeInputSources& sources) {
  return selectTimeOff(state, sources, false);
}

WorktimeInputState selectedStartTime(WorktimeInputState state, TimeOfDay time) {
  const int i = interval(state);
  const int64_t t = minutesOf(time);
  // New entry in from-to mode: start is rounded to the interval and end follows as start + break +
  // total, capped at 23:59, e.g. 8:00 + 0:30 + 8:00 gives 16:30.
  if (state.hourDataId == 0 && state.uiHelperTimeSpacewithBreak) {
    const TimeOfDay start = MinuteInterval::roundTime(time, i);
    state.startTime = start;
    state.endTime = fromMinutes(clampMinutes(
        minutesOf(start) + minutesOf(state.breakDuration) + minutesOf(state.totalHours), 0, 1439));
    return cleared(std::move(state));
  }
  // Otherwise start is capped at 1440-i so one interval fits before midnight. End is kept when it
  // lies after start, else it moves to start + 60, e.g. end 17:00 with start 18:00 gives end
  // 19:00.
  const int64_t s = std::min<int64_t>(t, 1440 - i);
  int64_t e = s < minutesOf(state.endTime) ? minutesOf(state.endTime) : s + 60;
  e = std::min<int64_t>(e, 1440);
  int64_t b = clampedBreak(minutesOf(state.breakDuration), e - s, i);
  // The span can still be shorter than the interval, e.g. end 8:10 with start 8:05 and i=15; then
  // end becomes 8:20 and the break is dropped.
  if (e - s < i) {
    e = clampMinutes(s + i, 0, 1440);
    b = 0;
  }
  store(state, s, e, b);
  return cleared(std::move(state));
}

WorktimeInputState selectedEndTime(WorktimeInputState state, TimeOfDay time) {
  const int i = interval(state);
  // End is kept between one interval and 1440. Start is kept when it lies before end, else it
  // moves to end - 60, floored at 0: end 0:05 with i=15 gives end 0:15 and start 0:00.
  const int64_t e = std::min<int64_t>(std::max<int64_t>(minutesOf(time), i), 1440);
  int64_t s = e > minutesOf(state.startTime) ? minutesOf(state.startTime) : std::max<int64_t>(e - 60, 0);
  int64_t b = clampedBreak(minutesOf(state.breakDuration), e - s, i);
  // If the span is still under one interval, start moves back to end - i and the break is dropped.
  if (e - s < i) {
    s = clampMinutes(e - i, 0, 1440);
    b = 0;
  }
  store(state, s, e, b);
  return cleared(std::move(state));
}

WorktimeInputState selectedBreakTime(WorktimeInputState state, TimeOfDay time) {
  const int i = interval(state);
  const int64_t s = minutesOf(state.startTime);
  int64_t e = minutesOf(state.endTime);
  // When end is not after start, the limits use start plus one interval as the end; only break and
  // total are written, not end. E.g. 8:00 to 8:00 with i=15 gives break 0 and total 0:15.
  if (e - s <= 0) e = clampMinutes(s + i, 0, 1440);
  const int64_t b = clampedBreak(minutesOf(time), e - s, i);
  state.breakDuration = fromMinutes(b);
  state.totalHours = fromMinutes(clampMinutes(e - s - b, 0, 1440));
  return cleared(std::move(state));
}

WorktimeInputState selectedTotalHours(WorktimeInputState state, TimeOfDay time) {
  // Only the total changes, rounded to the interval; start, end and break keep their values.
  state.totalHours = MinuteInterval::roundTime(time, interval(state));
  return cleared(std::move(state));
}

WorktimeInputState toggleTimeSpaceWithBreak(WorktimeInputState state, bool value,
                                            const WorktimeInputSources& sources) {
  // For an existing entry only the mode flag changes; its stored times are left as they are.
  if (state.hourDataId != 0) {
    state.uiHelperTimeSpacewithBreak = value;
    return cleared(std::move(state));
  }
  // For a new entry, switching on replaces all times with the suggestion; switching off keeps the
  // clock fields and rounds the total.
  if (value) {
    applySuggestion(state, sources);
  } else {
    state.totalHours = roundedTotal(state.totalHours, interval(state));
  }
  state.uiHelperTimeSpacewithBreak = value;
  return cleared(std::move(state));
}

WorktimeInputState toggleLunch(WorktimeInputState state, bool value) {
  state.isLunch = value;
  return cleared(std::move(state));
}

WorktimeInputState selectDateRange(WorktimeInputState state, const ZoneTime& start,
                                   std::optional<ZoneTime> end, const WorktimeInputSources& sources,
                                   const ZoneTime& now) {
  // Both ends are rebuilt from their calendar date alone, so any time of day in the picked values
  // is dropped.
  const ZoneTime first = AppTime::fromWallClock(start.date());
  const std::optional<ZoneTime> last =
      end ? std::optional(AppTime::fromWallClock(end->date())) : std::nullopt;
  // The range is editable only if both its first and its last day lie inside the booking window.
  state.isEditable =
      insideWindow(first, now, state.config) && (!last || insideWindow(*last, now, state.config));
  // For a new entry the total becomes the open hours of the first day in the range that has a
  // required-hours record with hours left, or 0 if none has. E.g. Monday fully booked and Tuesday
  // 8 h open gives 8:00. An existing entry keeps its total.
  if (state.hourDataId == 0) {
    double open = 0;
    // Without an end date the loop covers only the first day.
    const ZoneTime stop = last.value_or(first);
    for (ZoneTime day = first; AppDate::calendarDayDifference(stop, day) >= 0;
         day = AppDate::addDays(day, 1)) {
      bool hasRequired = false;
      for (const auto& required : sources.requiredHours)
        if (AppDate::isSameDay(required.date, day)) hasRequired = true;
      // A day with no required-hours record is skipped without asking the service.
      if (!hasRequired) continue;
      const double remaining =
          WorktimeService::getRemainingRequiredHoursForDay(day, sources.hours, sources.requiredHours);
      if (remaining > 0) {
        open = remaining;
        break;
      }
    }
    state.totalHours = AppTime::convertDoubleToTimeOfDay(open);
  }
  state.selectedStartDate = first;
  state.selectedEndDate = last;
  return cleared(std::move(state));
}

}  // namespace velmora::WorktimeInputRules
