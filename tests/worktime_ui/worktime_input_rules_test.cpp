// The entry form's transitions as tables: clamping of start, end, break and total, the cascade of
// project choices, the holiday and absence preselection, the booking window and the proposed total
// of a date range.
#include <gtest/gtest.h>

#include "core/utils/app_time.h"
#include "modules/worktime/domain/worktime_input_rules.h"

namespace velmora::test {
namespace {

namespace R = WorktimeInputRules;

// Parses an ISO date-time string into a `ZoneTime` through `AppTime`, so the test dates go through
// the app's own time handling.
ZoneTime rulesAt(const char* iso) {
  return AppTime::parse(QString::fromLatin1(iso));
}

// Builds a `TimeOfDay` from hour and minute to keep the case tables short.
TimeOfDay t(int h, int m) {
  return {h, m};
}

// Builds a project tree with a different shape on each branch, so each cascade case has one path
// to follow. Project 1 has one structure (11), which has one segment (111), which has one article
// (1001). Project 2 has two structures; structure 22 has two segments, and only segment 221 has an
// article. Project 3 has no structures. The three "absenz" articles under segment 211 cover both
// categories seen here: 2003 and 2001 are "ferien", 2002 is "einzeln".
WorktimeInputSources demo() {
  WorktimeInputSources s;
  s.projects = {{1, "Seelsorge"}, {2, "Verwaltung"}, {3, "Leer"}};
  s.structures = {{11, "Pfarreiseelsorge", 1}, {21, "Sekretariat", 2}, {22, "Buchhaltung", 2}};
  s.segments = {{111, "Gottesdienste", 11}, {211, "Büro", 21}, {221, "Rechnungen", 22}, {222, "Löhne", 22}};
  s.articles = {{1001, "Gottesdienst", 11, 111, "produktiv", "arbeit"},
                {2003, "Krank", 21, 211, "absenz", "ferien"},  // a holiday, although "absenz"
                {2001, "Ferien", 21, 211, "absenz", "ferien"},
                {2002, "Arztbesuch", 21, 211, "absenz", "einzeln"},
                {2201, "Rechnung", 22, 221, "produktiv", "arbeit"}};
  // The first field is the time interval, matching how `edited` uses it; `load` reports the 10.0
  // back as `maxWorkHoursPerDay`.
  s.config = WorktimeConfigModel{15, 7, 10.0, 50};
  return s;
}

// Builds the state of an existing entry, since `hourDataId` is nonzero. It has a stale validation
// message, so `expectTimes` can check that each transition clears it. `interval` sets the grid
// that times are clamped to.
WorktimeInputState edited(TimeOfDay start, TimeOfDay end, TimeOfDay pause, int interval = 15) {
  WorktimeInputState state;
  state.hourDataId = 7;
  state.uiHelperTimeSpacewithBreak = true;
  state.config = WorktimeConfigModel{interval, 7, 10.0, 50};
  state.startTime = start;
  state.endTime = end;
  state.breakDuration = pause;
  state.validationMessage = QStringLiteral("old");
  return state;
}

// The four time values a transition is checked against, in the order start, end, break, total.
struct Times {
  TimeOfDay start, end, pause, total;
};

// Checks all four times together, then requires the validation message to be gone, so a clamped
// value counts as accepted and not as refused. `label` names the failing case.
void expectTimes(const WorktimeInputState& s, const Times& want, const std::string& label) {
  EXPECT_EQ(s.startTime, want.start) << label;
  EXPECT_EQ(s.endTime, want.end) << label;
  EXPECT_EQ(s.breakDuration, want.pause) << label;
  EXPECT_EQ(s.totalHours, want.total) << label;
  EXPECT_FALSE(s.validationMessage) << label;
}

// Each row edits one field of a prepared state and checks the whole result. Out-of-range input is
// clamped, and the other fields are moved to fit it. In the rows, the total never drops below one
// interval: a 14-minute span or an empty span still gives 0:15.
TEST(WorktimeInputRules, TimesAreClampedInsteadOfRefused) {
  AppTime::initialize();
  // Chooses which of the three selection rules a case calls.
  enum Op { start, end, pause };
  struct Case {
    const char* label;
    WorktimeInputState state;
    Op op;
    TimeOfDay value;
    Times want;
  };
  // Worked example for a cut break: the span 8:00–10:00 is two hours; less one 15-minute interval
  // that leaves 1:45 as the longest break, and the total stays 0:15. With a 5-minute interval, a
  // 0:45 break on 8:00–17:00 is kept whole, giving 9:00 − 0:45 = 8:15.
  const std::vector<Case> cases = {
      {"start late in the day caps at one interval before midnight",
       edited(t(8, 0), t(17, 0), t(0, 30)),
       start,
       t(23, 55),
       {t(23, 45), t(23, 59), t(0, 0), t(0, 15)}},
      {"start before the end keeps the end and the break",
       edited(t(8, 0), t(17, 0), t(0, 30)),
       start,
       t(9, 0),
       {t(9, 0), t(17, 0), t(0, 30), t(7, 30)}},
      {"start after the end moves the end an hour later",
       edited(t(8, 0), t(12, 0), t(0, 30)),
       start,
       t(13, 0),
       {t(13, 0), t(14, 0), t(0, 30), t(0, 30)}},
      {"end at midnight becomes one interval",
       edited(t(8, 0), t(17, 0), t(0, 30)),
       end,
       t(0, 0),
       {t(0, 0), t(0, 15), t(0, 0), t(0, 15)}},
      {"end before the start moves the start an hour earlier",
       edited(t(10, 0), t(17, 0), t(0, 0)),
       end,
       t(9, 0),
       {t(8, 0), t(9, 0), t(0, 0), t(1, 0)}},
      {"break longer than the span less one interval is cut",
       edited(t(8, 0), t(10, 0), t(0, 0)),
       pause,
       t(3, 0),
       {t(8, 0), t(10, 0), t(1, 45), t(0, 15)}},
      {"break on an empty span becomes zero",
       edited(t(10, 0), t(10, 0), t(0, 0)),
       pause,
       t(0, 30),
       {t(10, 0), t(10, 0), t(0, 0), t(0, 15)}},
      {"break within the span",
       edited(t(8, 0), t(17, 0), t(0, 0), 5),
       pause,
       t(0, 45),
       {t(8, 0), t(17, 0), t(0, 45), t(8, 15)}},
  };
  // Dispatches to the rule for the case's field; each rule returns a new state and leaves
  // `c.state` untouched.
  for (const auto& c : cases) {
    WorktimeInputState next = c.op == start ? R::selectedStartTime(c.state, c.value)
                              : c.op == end ? R::selectedEndTime(c.state, c.value)
                                            : R::selectedBreakTime(c.state, c.value);
    expectTimes(next, c.want, c.label);
  }
}

// For a new entry, moving the start shifts the end by the same amount, and the total is kept.
// Totals snap to the nearest interval.
TEST(WorktimeInputRules, NewEntryStartMovesTheEndAndTotalsRoundToTheInterval) {
  AppTime::initialize();
  WorktimeInputState state = edited(t(8, 0), t(12, 0), t(0, 30));
  // An id of 0 marks a new entry. This is what turns the start rule from keeping the end into
  // shifting it.
  state.hourDataId = 0;
  // A preset total, which the start move must leave as it is.
  state.totalHours = t(3, 30);
  // 9:07 snaps down to 9:00 on the 15-minute grid; the four-hour span carries the end from 12:00
  // to 13:00.
  const WorktimeInputState moved = R::selectedStartTime(state, t(9, 7));
  expectTimes(moved, {t(9, 0), t(13, 0), t(0, 30), t(3, 30)}, "new entry start");
  // 22:00 plus the four-hour span would pass midnight, so the end stops at 23:59.
  const WorktimeInputState late = R::selectedStartTime(state, t(22, 0));
  EXPECT_EQ(late.endTime, t(23, 59));
  // 2:08 lies past the midpoint 2:07:30 between 2:00 and 2:15, so it rounds up; 2:07 lies before
  // it and rounds down.
  EXPECT_EQ(R::selectedTotalHours(state, t(2, 8)).totalHours, t(2, 15));
  EXPECT_EQ(R::selectedTotalHours(state, t(2, 7)).totalHours, t(2, 0));
}

// Choosing a level fills the list below it. Where that list has exactly one entry, it is chosen
// and the cascade continues downward. With two or more entries, the choice stops and every level
// below is cleared.
TEST(WorktimeInputRules, ProjectChoicesCascadeAndTakeTheOnlyCandidate) {
  const WorktimeInputSources s = demo();
  WorktimeInputState state;
  // The rules expect the project list to be filled already.
  state.projectList = s.projects;

  // One structure with one segment with one article: all chosen at once.
  WorktimeInputState one = R::selectProject(state, s.projects[0], s);
  ASSERT_TRUE(one.selectedProjectArticle);
  EXPECT_EQ(one.selectedProjectStructure->id, 11);
  EXPECT_EQ(one.selectedProjectSegment->id, 111);
  EXPECT_EQ(one.selectedProjectArticle->id, 1001);

  // Two structures: the choice stops there and the levels below are cleared.
  WorktimeInputState two = R::selectProject(one, s.projects[1], s);
  // Project 2 owns structures 21 and 22, so neither is chosen.
  EXPECT_EQ(two.projectStructureList.size(), 2u);
  EXPECT_FALSE(two.selectedProjectStructure);
  EXPECT_FALSE(two.selectedProjectSegment);
  EXPECT_FALSE(two.selectedProjectArticle);
  // Two segments below the structure: nothing chosen below it.
  WorktimeInputState structure = R::selectProjectStructure(two, s.structures[2], s);
  EXPECT_EQ(structure.projectSegmentList.size(), 2u);
  EXPECT_FALSE(structure.selectedProjectSegment);
  // The only article of the segment is taken.
  WorktimeInputState segment = R::selectProjectSegment(structure, s.segments[2], s);
  ASSERT_TRUE(segment.selectedProjectArticle);
  EXPECT_EQ(segment.selectedProjectArticle->id, 2201);
  // A project without structures leaves everything open.
  WorktimeInputState empty = R::selectProject(segment, s.projects[2], s);
  EXPECT_TRUE(empty.projectStructureList.empty());
  EXPECT_FALSE(empty.selectedProjectArticle);
}

// Both preselections return an empty optional when the article's chain up to its project cannot be
// resolved.
TEST(WorktimeInputRules, HolidayAndAbsencePreselection) {
  const WorktimeInputSources s = demo();
  // Of the two "ferien" articles, 2003 comes first in the list and is the one taken. Its project,
  // 2, is found through structure 21.
  const auto holiday = R::trySelectHoliday(WorktimeInputState{}, s);
  ASSERT_TRUE(holiday);
  EXPECT_EQ(holiday->selectedProjectArticle->id, 2003);
  EXPECT_EQ(holiday->selectedProject->id, 2);
  // An absence never takes a holiday article, even one marked "absenz".
  const auto absence = R::trySelectAbsence(WorktimeInputState{}, s);
  ASSERT_TRUE(absence);
  EXPECT_EQ(absence->selectedProjectArticle->id, 2002);
  // The list holds all three articles of segment 211, including the two it skipped.
  EXPECT_EQ(absence->projectArticleList.size(), 3u);
  // A missing segment: nothing changes.
  WorktimeInputSources broken = s;
  // Without segments, the chain from an article up to its project breaks.
  broken.segments.clear();
  EXPECT_FALSE(R::trySelectHoliday(WorktimeInputState{}, broken));
}

// `load` decides editability from the entry's approval and from the distance between the date and
// `now`. It fills the form from the stored entry, or for a new entry from the last productive one.
TEST(WorktimeInputRules, LoadingTheEditWindowAndApprovedEntries) {
  AppTime::initialize();
  WorktimeInputSources s = demo();
  HourModel approved;
  approved.id = 501;
  approved.date = rulesAt("2025-03-24T00:00:00");
  approved.projectStructureId = 11;
  approved.projectSegmentId = 111;
  approved.projectArticleId = 1001;
  approved.workHours = 4.0;
  // An approved entry is read-only whatever its date.
  approved.approval = true;
  approved.km = 12;
  approved.comment = QStringLiteral("Vorbereitet");
  approved.startTime = std::chrono::hours(8);
  approved.endTime = std::chrono::hours(12);
  // A copy that differs only in id and approval, so the approval alone decides between the first
  // two cases.
  HourModel open = approved;
  open.id = 502;
  open.approval = false;
  s.hours = {approved, open};
  // Both input kinds are granted write access, so no case fails on authorization.
  s.authorizations.fromToInput = WorktimeAuthorizationLevel::write;
  s.authorizations.hoursInput = WorktimeAuthorizationLevel::write;
  const ZoneTime now = rulesAt("2025-03-26T10:00:00");

  struct Case {
    const char* label;
    int64_t id;
    const char* date;
    bool editable;
  };
  // The window's edge lies between seven and eight days before `now`. A future date on a new entry
  // is editable.
  const std::vector<Case> cases = {
      {"approved entry", 501, "2025-03-24T00:00:00", false},
      {"open entry inside the window", 502, "2025-03-24T00:00:00", true},
      {"seven days back", 502, "2025-03-19T00:00:00", true},
      {"eight days back", 502, "2025-03-18T00:00:00", false},
      {"a future day", 0, "2025-04-20T00:00:00", true},
  };
  for (const auto& c : cases) {
    const WorktimeInputState state = R::load(s, c.id, rulesAt(c.date), now);
    EXPECT_EQ(state.isEditable, c.editable) << c.label;
  }
  // Worked example: article 1001 leads through structure 11 to project 1. The stored 4.0 hours
  // become a total of 4:00. The start and end come from the stored hour offsets.
  const WorktimeInputState edit = R::load(s, 502, rulesAt("2025-03-24T00:00:00"), now);
  EXPECT_EQ(edit.selectedProjectArticle->id, 1001);
  EXPECT_EQ(edit.selectedProject->id, 1);
  EXPECT_EQ(edit.startTime, t(8, 0));
  EXPECT_EQ(edit.endTime, t(12, 0));
  EXPECT_EQ(edit.totalHours, t(4, 0));
  EXPECT_EQ(edit.initialKm, 12);
  EXPECT_EQ(edit.initialComment, QStringLiteral("Vorbereitet"));
  EXPECT_TRUE(edit.uiHelperTimeSpacewithBreak);
  // A new entry takes the last productive entry's article, without its kilometres and remark.
  const WorktimeInputState fresh = R::load(s, 0, rulesAt("2025-03-26T00:00:00"), now);
  EXPECT_EQ(fresh.selectedProjectArticle->id, 1001);
  EXPECT_EQ(fresh.initialKm, 0);
  EXPECT_TRUE(fresh.initialComment.isEmpty());
  EXPECT_EQ(fresh.maxWorkHoursPerDay, 10.0);
}

// For a range, the rule proposes the required hours of the first weekday in it that is not yet
// fully booked. It keeps the chosen start and end dates, and checks the start against the booking
// window.
TEST(WorktimeInputRules, DateRangeProposesTheFirstOpenWeekday) {
  AppTime::initialize();
  WorktimeInputSources s = demo();
  // Required hours for Monday and Tuesday. The entry booked below covers all of Monday's 8.4.
  s.requiredHours = {{100.0, rulesAt("2025-03-24T00:00:00"), 8.4},
                     {50.0, rulesAt("2025-03-25T00:00:00"), 8.0}};
  HourModel booked;
  booked.id = 9;
  booked.date = rulesAt("2025-03-24T00:00:00");
  booked.workHours = 8.4;
  booked.projectArticleId = 1001;
  s.hours = {booked};
  WorktimeInputState state;
  // The state needs the config for the interval that the total is rounded to.
  state.config = s.config;
  const ZoneTime now = rulesAt("2025-03-26T10:00:00");
  struct Case {
    const char* label;
    const char* start;
    std::optional<const char*> end;
    TimeOfDay total;
  };
  // Saturday to Wednesday skips the weekend and the booked Monday, so the total comes from
  // Tuesday, the same as Tuesday alone. A range of only weekend days proposes 0:00.
  const std::vector<Case> cases = {
      {"weekend then a booked Monday then Tuesday", "2025-03-22T00:00:00", "2025-03-26T00:00:00", t(4, 0)},
      {"a weekend alone", "2025-03-22T00:00:00", "2025-03-23T00:00:00", t(0, 0)},
      {"one day without an end", "2025-03-25T00:00:00", std::nullopt, t(4, 0)},
  };
  for (const auto& c : cases) {
    // Converts an absent end into `std::nullopt` so the rule sees a one-day selection.
    const std::optional<ZoneTime> end = c.end ? std::optional(rulesAt(*c.end)) : std::nullopt;
    const WorktimeInputState next = R::selectDateRange(state, rulesAt(c.start), end, s, now);
    EXPECT_EQ(next.totalHours, c.total) << c.label;
    EXPECT_EQ(next.selectedStartDate, rulesAt(c.start)) << c.label;
    // The end is stored as given, including when it is absent.
    EXPECT_EQ(next.selectedEndDate, end) << c.label;
  }
  // A range that starts outside the booking window is not editable.
  EXPECT_FALSE(
      R::selectDateRange(state, rulesAt("2025-03-10T00:00:00"), rulesAt("2025-03-12T00:00:00"), s, now)
          .isEditable);
}

}  // namespace
}  // namespace velmora::test
