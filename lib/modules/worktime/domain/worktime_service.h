#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/utils/zone_time.h"
#include "modules/worktime/domain/timeoff_range.h"
#include "modules/worktime/models/hours_model.h"
#include "modules/worktime/models/project_model.h"
#include "modules/worktime/models/required_hours_model.h"
#include "modules/worktime/models/worktime_config_model.h"

namespace velmora {

// What an entry is, by the two code texts of its article.
enum class WorktimeEntryKind { holiday, absence, productiveWork, unproductiveWork };

// The period suggested for a new entry on a day (durations since the start of the day).
struct SuggestedWorkPeriod {
  Duration start{0};
  Duration end{0};
  Duration breakTime{0};
  Duration length{0};

  bool operator==(const SuggestedWorkPeriod&) const = default;
};

// The rules of the work-time module. Stateless; computed on the lists of the stores.
class WorktimeService {
 public:
  // Sums of hours are compared with a limit with this tolerance: 10.000000000000002 h is 10 h.
  static constexpr double kHoursTolerance = 0.000001;

  // The kind of the article (exact, case-sensitive codes); null for any other combination.
  static std::optional<WorktimeEntryKind> classifyArticle(const ProjectArticleModel& article);
  // The kind of the entry's article; null when its article is not among `articles`.
  static std::optional<WorktimeEntryKind> classifyEntry(const HourModel& hour,
                                                        const std::vector<ProjectArticleModel>& articles);

  // Hours of every kind booked on the date's calendar day, leaving out the entry `excludeId`.
  static double getRegisteredWorkHoursForDay(const ZoneTime& date, std::optional<int64_t> excludeId,
                                             const std::vector<HourModel>& hours);
  // The same over Monday to Sunday of the date's week.
  static double getRegisteredWorkHoursForWeek(const ZoneTime& date, std::optional<int64_t> excludeId,
                                              const std::vector<HourModel>& hours);
  // Whether booking `newHours` more in the date's week goes beyond the week maximum.
  static bool wouldExceedMaxHoursForWeek(const ZoneTime& date, double newHours, double maxHoursWeek,
                                         const std::vector<HourModel>& hours,
                                         std::optional<int64_t> excludeHourDataId = std::nullopt);
  // Whether booking `newHours` more on the date's day goes beyond the day maximum (same tolerance).
  static bool wouldExceedMaxHoursForDay(const ZoneTime& date, double newHours, double maxHoursDay,
                                        const std::vector<HourModel>& hours,
                                        std::optional<int64_t> excludeHourDataId = std::nullopt);
  // The day's effective required hours minus its booked hours, at least 0; 0 without an entry.
  static double getRemainingRequiredHoursForDay(const ZoneTime& date, const std::vector<HourModel>& hours,
                                                const std::vector<RequiredHoursModel>& requiredHours);
  // 08:00-12:00 on a day without periods; else after the latest end: up to 12:00 in the morning,
  // from 13:30 at the earliest to 17:00 in the afternoon.
  static SuggestedWorkPeriod getSuggestedWorkPeriodForDay(const ZoneTime& date,
                                                          const std::vector<HourModel>& hours);
  // The productive entry with the highest id, to preselect its project; null when none.
  static std::optional<HourModel> getLastEntry(const std::vector<HourModel>& hours,
                                               const std::vector<ProjectArticleModel>& articles);
  // The project of the structure; 0 (and an error log) when the structure is unknown.
  static int64_t getProjectIdFromProjectStructureId(int64_t projectStructureId,
                                                    const std::vector<ProjectStructureModel>& structures);
  // Whether an entry of that date may still be changed: at most `returnBookingDuration` calendar
  // days back (0 without a configuration); future entries always.
  static bool checkIsHourEditable(const ZoneTime& entryDate,
                                  const std::optional<WorktimeConfigModel>& config);
  // The entries of `articles` between `from` and `to` grouped into ranges of one article on
  // consecutive days. Empty (and logged) when an entry's day has no required hours.
  static std::vector<TimeOffRange> getTimeOffRanges(const ZoneTime& from, const ZoneTime& to,
                                                    const std::vector<ProjectArticleModel>& articles,
                                                    const std::vector<HourModel>& hours,
                                                    const std::vector<RequiredHoursModel>& requiredHours);

  // The instant rounded to the nearest multiple of the interval (ties up, seconds dropped). The
  // rounding works on minutes since the epoch, so on the days the clocks change it never yields
  // a wall-clock time that does not exist or an instant an hour off. The interval must lie in
  // 1..60 and divide 60 (the zone's offsets are whole hours, so the grid is the wall-clock grid);
  // otherwise ArgumentError.
  static ZoneTime roundToMinuteGrid(const ZoneTime& instant, int intervalMinutes);
};

}  // namespace velmora
