/*
 * Stateless work-time rules that operate on the store lists. They classify entries by their
 * article codes, sum booked hours per day and week against limits, suggest a free period, and pick
 * the last productive entry. They also check how far back an entry may be edited, group absence
 * entries into day ranges, and round instants to a minute grid. Each function only scans the
 * vectors it is given, and article lookups by id are linear. getTimeOffRanges and
 * checkIsHourEditable catch exceptions, log them, and return an empty or false result instead of
 * propagating them.
 */
#include "modules/worktime/domain/worktime_service.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "core/logging/app_logger.h"
#include "core/utils/app_date.h"
#include "core/utils/app_errors.h"
#include "core/utils/app_time.h"
#include "core/utils/minute_interval.h"

namespace velmora {

namespace {

// 60 s times 1,000,000 µs.
constexpr int64_t kWorktimeMicrosPerMinute = 60'000'000;

// Rounds toward negative infinity, unlike C++ truncation: -90 / 60 gives -2 instead of -1, so
// instants before the epoch land on the minute at or before them.
int64_t worktimeFloorDiv(int64_t value, int64_t divisor) {
  int64_t quotient = value / divisor;
  if ((value % divisor != 0) && ((value < 0) != (divisor < 0))) --quotient;
  return quotient;
}

// Linear search where the first match wins on duplicate ids. The returned pointer points into
// `articles` and is valid only while that vector is unchanged.
const ProjectArticleModel* worktimeFindArticle(int64_t id, const std::vector<ProjectArticleModel>& articles) {
  const auto it = std::find_if(articles.begin(), articles.end(),
                               [id](const ProjectArticleModel& a) { return a.id == id; });
  return it == articles.end() ? nullptr : &*it;
}

}  // namespace

std::optional<WorktimeEntryKind> WorktimeService::classifyArticle(const ProjectArticleModel& article) {
  // Absence articles are split by work type. An absence with any other work type stays
  // unclassified rather than falling back to a general kind.
  if (article.txtSysProductiv == QLatin1String("absenz")) {
    if (article.txtSysWorktype == QLatin1String("ferien")) return WorktimeEntryKind::holiday;
    if (article.txtSysWorktype == QLatin1String("einzeln")) return WorktimeEntryKind::absence;
    return std::nullopt;
  }
  if (article.txtSysProductiv == QLatin1String("produktiv")) return WorktimeEntryKind::productiveWork;
  if (article.txtSysProductiv == QLatin1String("unproduktiv")) return WorktimeEntryKind::unproductiveWork;
  return std::nullopt;
}

std::optional<WorktimeEntryKind> WorktimeService::classifyEntry(
    const HourModel& hour, const std::vector<ProjectArticleModel>& articles) {
  const ProjectArticleModel* article = worktimeFindArticle(hour.projectArticleId, articles);
  if (!article) return std::nullopt;
  return classifyArticle(*article);
}

double WorktimeService::getRegisteredWorkHoursForDay(const ZoneTime& date, std::optional<int64_t> excludeId,
                                                     const std::vector<HourModel>& hours) {
  double sum = 0.0;
  for (const auto& hour : hours) {
    // Skipping `excludeId` keeps an edited entry from being counted alongside the new hours passed
    // in for it.
    if (excludeId && hour.id == *excludeId) continue;
    if (AppDate::isSameDay(hour.date, date)) sum += hour.workHours;
  }
  return sum;
}

double WorktimeService::getRegisteredWorkHoursForWeek(const ZoneTime& date, std::optional<int64_t> excludeId,
                                                      const std::vector<HourModel>& hours) {
  const auto [monday, sunday] = AppDate::getMondayAndSunday(date);
  double sum = 0.0;
  for (const auto& hour : hours) {
    if (excludeId && hour.id == *excludeId) continue;
    if (AppDate::isWithinDateRange(hour.date, monday, sunday)) sum += hour.workHours;
  }
  return sum;
}

bool WorktimeService::wouldExceedMaxHoursForWeek(const ZoneTime& date, double newHours, double maxHoursWeek,
                                                 const std::vector<HourModel>& hours,
                                                 std::optional<int64_t> excludeHourDataId) {
  const double registered = getRegisteredWorkHoursForWeek(date, excludeHourDataId, hours);
  // Fails only when the overshoot exceeds the tolerance: 32 registered plus 10 new against 42
  // passes exactly at the limit, while 32 plus 10.01 fails.
  return registered + newHours - maxHoursWeek > kHoursTolerance;
}

bool WorktimeService::wouldExceedMaxHoursForDay(const ZoneTime& date, double newHours, double maxHoursDay,
                                                const std::vector<HourModel>& hours,
                                                std::optional<int64_t> excludeHourDataId) {
  const double registered = getRegisteredWorkHoursForDay(date, excludeHourDataId, hours);
  return registered + newHours - maxHoursDay > kHoursTolerance;
}

double WorktimeService::getRemainingRequiredHoursForDay(
    const ZoneTime& date, const std::vector<HourModel>& hours,
    const std::vector<RequiredHoursModel>& requiredHours) {
  const auto it = std::find_if(requiredHours.begin(), requiredHours.end(),
                               [&](const RequiredHoursModel& r) { return AppDate::isSameDay(r.date, date); });
  // A day without a required-hours row has 0 remaining, whatever was booked.
  if (it == requiredHours.end()) return 0.0;
  // Every entry of the day counts here, with no exclusion.
  return it->remainingRequiredHours(getRegisteredWorkHoursForDay(date, std::nullopt, hours));
}

SuggestedWorkPeriod WorktimeService::getSuggestedWorkPeriodForDay(const ZoneTime& date,
                                                                  const std::vector<HourModel>& hours) {
  const Duration morning = std::chrono::hours(8);
  const Duration noon = std::chrono::hours(12);
  const Duration afternoon = std::chrono::hours(13) + std::chrono::minutes(30);
  const Duration evening = std::chrono::hours(17);

  std::optional<Duration> latestEnd;
  for (const auto& hour : hours) {
    // Only entries on the date with both start and end count. latestEnd is their largest end time.
    if (!hour.startTime || !hour.endTime || !AppDate::isSameDay(hour.date, date)) continue;
    if (!latestEnd || *hour.endTime > *latestEnd) latestEnd = *hour.endTime;
  }

  SuggestedWorkPeriod period;
  if (!latestEnd) {
    period.start = morning;
    period.end = noon;
  } else if (*latestEnd < noon) {
    period.start = std::max(*latestEnd, morning);
    period.end = noon;
  } else {
    // Afternoon case: 12:30 is raised to 13:30, 15:00 stays, and 18:00 is capped to 17:00, giving
    // a zero-length 17:00-17:00 period.
    period.start = std::clamp(*latestEnd, afternoon, evening);
    period.end = evening;
  }
  // The suggestion has no break, so length is simply end minus start.
  period.breakTime = Duration(0);
  period.length = period.end - period.start;
  return period;
}

std::optional<HourModel> WorktimeService::getLastEntry(const std::vector<HourModel>& hours,
                                                       const std::vector<ProjectArticleModel>& articles) {
  std::vector<const HourModel*> byId;
  byId.reserve(hours.size());
  for (const auto& hour : hours) byId.push_back(&hour);
  // Pointers are sorted by id descending, so the first productive entry found has the highest id.
  // Entries whose article is missing are passed over.
  std::stable_sort(byId.begin(), byId.end(),
                   [](const HourModel* a, const HourModel* b) { return a->id > b->id; });
  for (const HourModel* hour : byId) {
    const ProjectArticleModel* article = worktimeFindArticle(hour->projectArticleId, articles);
    if (article && article->txtSysProductiv == QLatin1String("produktiv")) return *hour;
  }
  return std::nullopt;
}

int64_t WorktimeService::getProjectIdFromProjectStructureId(
    int64_t projectStructureId, const std::vector<ProjectStructureModel>& structures) {
  for (const auto& structure : structures) {
    // The first structure with the id wins.
    if (structure.id == projectStructureId) return structure.projectId;
  }
  AppLogger::error(
      QStringLiteral("ProjectStructure für die Projekt-Vorauswahl nicht gefunden."),
      {.data = {{QStringLiteral("projectStructureId"), static_cast<qlonglong>(projectStructureId)}},
       .source = QStringLiteral("[WorktimeService/getProjectIdFromProjectStructureId]")});
  // After logging, this falls back to 0 instead of throwing.
  return 0;
}

bool WorktimeService::checkIsHourEditable(const ZoneTime& entryDate,
                                          const std::optional<WorktimeConfigModel>& config) {
  try {
    // With returnBookingDuration 3, an entry 3 calendar days back is editable and one 4 days back
    // is not.
    const int64_t daysBack = AppDate::calendarDayDifference(AppTime::now(), entryDate);
    // Without a configuration, only entries that are not before today pass.
    const int64_t allowed = config ? config->returnBookingDuration : 0;
    return daysBack <= allowed;
  } catch (const std::exception& error) {
    AppLogger::error(QStringLiteral("Error while checking if hour is editable."),
                     {.data = {{QStringLiteral("dayDate"), entryDate.toIso8601()}},
                      .source = QStringLiteral("WorktimeService/checkIsHourEditable"),
                      .error = QString::fromUtf8(error.what())});
    return false;
  }
}

std::vector<TimeOffRange> WorktimeService::getTimeOffRanges(
    const ZoneTime& from, const ZoneTime& to, const std::vector<ProjectArticleModel>& articles,
    const std::vector<HourModel>& hours, const std::vector<RequiredHoursModel>& requiredHours) {
  try {
    std::vector<HourModel> inPeriod;
    for (const auto& hour : hours) {
      if (AppDate::isWithinDateRange(hour.date, from, to)) inPeriod.push_back(hour);
    }
    // Both sides are sorted by article id so one forward pass matches entries to articles. Stable
    // sorting keeps one article's entries in input order.
    std::stable_sort(inPeriod.begin(), inPeriod.end(), [](const HourModel& a, const HourModel& b) {
      return a.projectArticleId < b.projectArticleId;
    });
    std::vector<ProjectArticleModel> sortedArticles = articles;
    std::stable_sort(sortedArticles.begin(), sortedArticles.end(),
                     [](const ProjectArticleModel& a, const ProjectArticleModel& b) { return a.id < b.id; });

    std::vector<TimeOffEntry> entries;
    std::size_t articleIndex = 0;
    for (const auto& hour : inPeriod) {
      // articleIndex only moves forward, because entries arrive in ascending article id.
      while (articleIndex < sortedArticles.size() &&
             sortedArticles[articleIndex].id < hour.projectArticleId) {
        ++articleIndex;
      }
      // Entries whose article is not in `articles` are dropped, so the passed article list selects
      // which entries count.
      if (articleIndex >= sortedArticles.size() || sortedArticles[articleIndex].id != hour.projectArticleId)
        continue;
      const bool hasRequired =
          std::any_of(requiredHours.begin(), requiredHours.end(),
                      [&](const RequiredHoursModel& r) { return AppDate::isSameDay(r.date, hour.date); });
      // A single entry on a day without required hours aborts everything; the catch logs it and
      // returns no ranges.
      if (!hasRequired) {
        throw std::runtime_error((QStringLiteral("Kein RequiredHoursModel für ") + hour.date.toIso8601() +
                                  QStringLiteral(" gefunden"))
                                     .toStdString());
      }
      entries.push_back({hour.date, hour.workHours, hour.approval, sortedArticles[articleIndex].name});
    }
    // Entries are re-sorted by date; entries on the same date keep their article-id order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TimeOffEntry& a, const TimeOffEntry& b) { return a.date < b.date; });

    std::vector<TimeOffRange> ranges;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const TimeOffEntry& entry = entries[i];
      if (i > 0) {
        const TimeOffEntry& previous = entries[i - 1];
        // An entry extends the previous range when it has the same article name and falls on the
        // same instant or the next calendar day. For example, holidays on Mon, Tue and Thu give
        // Mon-Tue and Thu. Only the immediately preceding entry is compared, so two articles
        // interleaved over the same days split each other's ranges.
        const bool next =
            entry.date == previous.date || AppDate::calendarDayDifference(entry.date, previous.date) == 1;
        if (entry.projectArticleName == previous.projectArticleName && next) {
          TimeOffRange& range = ranges.back();
          range.end = entry.date;
          range.entries.push_back(entry);
          range.totalAbsenceHours += entry.workHours;
          continue;
        }
      }
      ranges.push_back({entry.date, entry.date, {entry}, entry.workHours});
    }
    return ranges;
  } catch (const std::exception& error) {
    AppLogger::error(
        QStringLiteral("Error while getTimeOffRanges from {from} to {to}."),
        {.data = {{QStringLiteral("from"), from.toIso8601()}, {QStringLiteral("to"), to.toIso8601()}},
         .source = QStringLiteral("WorktimeService/getTimeOffRanges"),
         .error = QString::fromUtf8(error.what())});
    return {};
  }
}

ZoneTime WorktimeService::roundToMinuteGrid(const ZoneTime& instant, int intervalMinutes) {
  // Accepts 1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30 and 60; a value such as 7 or 45 throws.
  if (intervalMinutes < 1 || intervalMinutes > 60 || 60 % intervalMinutes != 0) {
    throw ArgumentError(QStringLiteral("intervalMinutes"), QStringLiteral("must lie in 1..60 and divide 60"));
  }
  // Flooring to whole epoch minutes drops seconds and microseconds before rounding.
  const int64_t epochMinutes = worktimeFloorDiv(instant.microsecondsSinceEpoch(), kWorktimeMicrosPerMinute);
  // With interval 15, 10:07:59 is floored to 10:07 and rounded to 10:00, while 10:08 goes to
  // 10:15.
  const int64_t rounded = MinuteInterval::roundMinutes(epochMinutes, intervalMinutes);
  // The result is rebuilt from the epoch, so its wall-clock reading comes from AppTime's zone.
  return AppTime::fromMicrosecondsSinceEpoch(rounded * kWorktimeMicrosPerMinute);
}

}  // namespace velmora
