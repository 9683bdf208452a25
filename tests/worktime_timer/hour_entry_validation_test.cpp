// The checks of the hour entry form as a table: each row changes the form or the stores and names
// the exact sentence the form shows (empty: the form is saved).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "core/utils/app_time.h"
#include "modules/worktime/domain/hour_entry_validation.h"

namespace velmora::test {
namespace {

// The ISO date is parsed and placed in the app zone at `hour`, which defaults to midnight. Entries
// are kept at midnight, and "today" is kept at 10:00.
ZoneTime validationDay(const char* date, int hour = 0) {
  const QDate d = QDate::fromString(QString::fromLatin1(date), Qt::ISODate);
  return AppTime::dateTime(d.year(), d.month(), d.day(), hour);
}

// The hours are taken as given, not derived from the times, so callers keep them consistent (13:00
// to 19:30 is passed as 6.5). Start and end are set only when supplied, as durations since
// midnight.
HourModel validationHour(int64_t id, const char* date, double hours, std::optional<TimeOfDay> from = std::nullopt,
                         std::optional<TimeOfDay> to = std::nullopt) {
  HourModel hour;
  hour.id = id;
  hour.date = validationDay(date);
  hour.workHours = hours;
  if (from) hour.startTime = AppTime::timeOfDayToDuration(*from);
  if (to) hour.endTime = AppTime::timeOfDayToDuration(*to);
  return hour;
}

// These are the inputs `check` reads besides the comment, the kilometres and today. The form is
// optional so that a row can remove it completely.
struct ValidationWorld {
  std::optional<WorktimeInputState> form;
  std::vector<HourModel> hours;
  std::vector<RequiredHoursModel> required;
};

// A new work entry on Monday 2 June 2025, 08:00-12:00, interval 15, today Wednesday 4 June; the
// week has 8.4 required hours on Monday to Friday.
ValidationWorld validationBase() {
  WorktimeInputState form;
  form.selectedProject = ProjectModel{1, QStringLiteral("Seelsorge")};
  form.selectedProjectStructure = ProjectStructureModel{11, QStringLiteral("Pfarrei"), 1};
  form.selectedProjectSegment = ProjectSegmentModel{21, QStringLiteral("Liturgie"), 11};
  form.selectedProjectArticle =
      ProjectArticleModel{41, QStringLiteral("Gottesdienst"), 11, 21, QStringLiteral("produktiv"), QString()};
  form.selectedDate = validationDay("2025-06-02");
  form.startTime = {8, 0};
  form.endTime = {12, 0};
  form.totalHours = {4, 0};
  form.uiHelperTimeSpacewithBreak = true;
  form.maxWorkHoursPerDay = 10.0;
  form.config = WorktimeConfigModel{15, 7, 10.0, 50};
  ValidationWorld world{form, {}, {}};
  for (const char* day : {"2025-06-02", "2025-06-03", "2025-06-04", "2025-06-05", "2025-06-06"})
    world.required.push_back(RequiredHoursModel{100.0, validationDay(day), 8.4});
  return world;
}

// The form is switched to the absence article "Ferien", and the date range and total are set.
void validationTimeOff(ValidationWorld& w, const char* from, const char* to, TimeOfDay total) {
  w.form->selectedProjectArticle =
      ProjectArticleModel{51, QStringLiteral("Ferien"), 11, 22, QStringLiteral("absenz"), QStringLiteral("ferien")};
  // With this off, the total rather than the start and end is what gets checked. The "hours off
  // the grid" row depends on that.
  w.form->uiHelperTimeSpacewithBreak = false;
  w.form->selectedStartDate = validationDay(from);
  w.form->selectedEndDate = validationDay(to);
  w.form->totalHours = total;
}

// Monday already holds 20 min and 8 h 50 min; the form books 12:00 to `end` on a 10-minute grid.
void validationTenHourDay(ValidationWorld& w, TimeOfDay end) {
  w.form->config->timeMinuteIntervalInput = 10;
  // The two existing entries hold 20 + 530 = 550 minutes. Against the 10-hour day maximum that
  // leaves 50 minutes.
  w.hours.push_back(validationHour(6, "2025-06-02", 20 / 60.0, TimeOfDay{7, 0}, TimeOfDay{7, 20}));
  w.hours.push_back(validationHour(7, "2025-06-02", 530 / 60.0, TimeOfDay{13, 0}, TimeOfDay{21, 50}));
  w.form->startTime = {12, 0};
  w.form->endTime = end;
  // With the start fixed at 12:00, an end of {12, 50} gives 50 minutes, or {0, 50}, and fits
  // exactly. An end of {13, 0} gives {1, 0}, ten minutes too many. In both cases the booking only
  // touches entry 7's 13:00 start.
  const int minutes = (end.hour - 12) * 60 + end.minute;
  w.form->totalHours = {minutes / 60, minutes % 60};
}

struct ValidationCase {
  const char* name;
  std::function<void(ValidationWorld&)> change;
  const char* message;  // "" when the form is valid
};

// Every row starts from a fresh base world and changes just enough to trip a single check. A valid
// row expects an empty message.
TEST(HourEntryValidationTest, ChecksInOrderWithTheirExactSentences) {
  const ValidationCase cases[] = {
      {"no form", [](ValidationWorld& w) { w.form.reset(); }, "Interner Fehler: Kein gültiger Zustand."},
      {"no article", [](ValidationWorld& w) { w.form->selectedProjectArticle.reset(); },
       "Bitte einen Projektartikel auswählen."},
      {"time off without end",
       [](ValidationWorld& w) {
         validationTimeOff(w, "2025-06-02", "2025-06-02", {8, 24});
         // The helper always sets an end date, so the end date is removed afterwards.
         w.form->selectedEndDate.reset();
       },
       "Das Enddatum muss ausgewählt werden."},
      {"time off too far back", [](ValidationWorld& w) { validationTimeOff(w, "2025-05-27", "2025-05-28", {8, 0}); },
       "Der ausgewählte Zeitraum liegt zu weit in der Vergangenheit."},
      {"without configuration: seven days back are allowed",
       [](ValidationWorld& w) {
         // The 28th of May is seven days before today. Without a configuration this is still
         // accepted, whereas the configured world refuses the range from 27 to 28 May.
         validationTimeOff(w, "2025-05-28", "2025-05-28", {8, 24});
         w.form->config.reset();
         // A required day is added for that date so that the later required-hours checks find open
         // hours.
         w.required.push_back(RequiredHoursModel{100.0, validationDay("2025-05-28"), 8.4});
       },
       ""},
      {"interval 7", [](ValidationWorld& w) { w.form->config->timeMinuteIntervalInput = 7; },
       "Der konfigurierte Minutenintervall ist ungültig. Er muss die Zahl 60 ohne Rest teilen."},
      {"start off the grid", [](ValidationWorld& w) { w.form->startTime = {8, 7}; },
       "Die Minuten müssen dem konfigurierten Intervall von 15 Minuten entsprechen."},
      {"hours off the grid",
       [](ValidationWorld& w) {
         w.form->uiHelperTimeSpacewithBreak = false;
         // A total of 4 h 10 min has 10 minutes, which is not a multiple of 15.
         w.form->totalHours = {4, 10};
       },
       "Die Minuten müssen dem konfigurierten Intervall von 15 Minuten entsprechen."},
      {"an edited entry keeps its own off-grid start",
       [](ValidationWorld& w) {
         // Entry 5 already starts at 08:07. Editing it with that same start passes the grid check,
         // and the overlap with itself is ignored.
         w.hours.push_back(validationHour(5, "2025-06-02", 4.0, TimeOfDay{8, 7}, TimeOfDay{12, 0}));
         w.form->hourDataId = 5;
         w.form->startTime = {8, 7};
       },
       ""},
      {"day maximum",
       [](ValidationWorld& w) { w.hours.push_back(validationHour(6, "2025-06-02", 6.5, TimeOfDay{13, 0}, TimeOfDay{19, 30})); },
       "Die maximale Anzahl Stunden pro Tag kann nicht überschritten werden."},
      {"exactly the day maximum on a 10-minute grid (20 min + 8 h 50 min + 50 min)",
       [](ValidationWorld& w) { validationTenHourDay(w, {12, 50}); },
       ""},
      {"ten minutes above the day maximum on a 10-minute grid",
       [](ValidationWorld& w) { validationTenHourDay(w, {13, 0}); },
       "Die maximale Anzahl Stunden pro Tag kann nicht überschritten werden."},
      {"an unproductive article counts as work for the day maximum",
       [](ValidationWorld& w) {
         w.form->selectedProjectArticle->txtSysProductiv = QStringLiteral("unproduktiv");
         // The 6.5 hours already booked plus the form's 4 hours make 10.5, which exceeds the
         // 10-hour maximum even for an unproductive article.
         w.hours.push_back(validationHour(6, "2025-06-02", 6.5, TimeOfDay{13, 0}, TimeOfDay{19, 30}));
       },
       "Die maximale Anzahl Stunden pro Tag kann nicht überschritten werden."},
      {"week maximum",
       [](ValidationWorld& w) {
         w.form->config->maxHoursWeekLimit = 40;
         // `day + 8` points at the day digits, so the ids are 3 to 6. Four days at 9.5 hours each
         // make 38 hours, and the form's 4 hours bring the week to 42, over 40.
         for (const char* day : {"2025-06-03", "2025-06-04", "2025-06-05", "2025-06-06"})
           w.hours.push_back(validationHour(std::atoi(day + 8), day, 9.5));
       },
       "Die maximale Anzahl Stunden pro Woche kann nicht überschritten werden."},
      {"overlapping another entry",
       [](ValidationWorld& w) {
         w.hours.push_back(validationHour(7, "2025-06-02", 1.0, TimeOfDay{12, 0}, TimeOfDay{13, 0}));
         // The period 11:30 to 12:30 overlaps entry 7's 12:00 to 13:00 by half an hour.
         w.form->startTime = {11, 30};
         w.form->endTime = {12, 30};
         w.form->totalHours = {1, 0};
       },
       "Der ausgewählte Zeitraum ist schon gebucht."},
      {"touching another entry",
       [](ValidationWorld& w) { w.hours.push_back(validationHour(7, "2025-06-02", 1.0, TimeOfDay{12, 0}, TimeOfDay{13, 0})); },
       ""},
      {"an edited entry moved onto another one",
       [](ValidationWorld& w) {
         w.hours.push_back(validationHour(7, "2025-06-02", 1.0, TimeOfDay{12, 0}, TimeOfDay{13, 0}));
         w.hours.push_back(validationHour(8, "2025-06-02", 4.0, TimeOfDay{7, 0}, TimeOfDay{11, 0}));
         // Entry 8's old period of 07:00 to 11:00 is left out. Its new end of 12:30 still overlaps
         // entry 7 from 12:00.
         w.form->hourDataId = 8;
         w.form->startTime = {9, 0};
         w.form->endTime = {12, 30};
         w.form->totalHours = {3, 30};
       },
       "Der ausgewählte Zeitraum ist schon gebucht."},
      {"an edited entry overlapping only its old self",
       [](ValidationWorld& w) {
         w.hours.push_back(validationHour(8, "2025-06-02", 4.0, TimeOfDay{7, 0}, TimeOfDay{11, 0}));
         // The old 07:00 to 11:00 overlaps the form's 08:00 to 12:00, but as the entry being
         // edited it is not counted.
         w.form->hourDataId = 8;
       },
       ""},
      {"time off of zero hours", [](ValidationWorld& w) { validationTimeOff(w, "2025-06-02", "2025-06-02", {0, 0}); },
       "Bitte eine Anzahl Stunden grösser als 0 auswählen."},
      {"an edited holiday over two days",
       [](ValidationWorld& w) {
         validationTimeOff(w, "2025-06-02", "2025-06-03", {8, 0});
         // Id 9 is not among the hours, so the refusal rests on the two-day range of the edit
         // alone.
         w.form->hourDataId = 9;
       },
       "Bestehende Ferien- und Absenzbuchungen können nur für einen einzelnen Tag bearbeitet werden."},
      {"more than the open hours",
       [](ValidationWorld& w) {
         validationTimeOff(w, "2025-06-02", "2025-06-02", {5, 0});
         // A 1-minute grid lets 4.2 hours and 5 hours pass the grid check. Then 8.4 - 4.2 = 4.2
         // hours, or 4 h 12 min, are still open, which is less than 5 hours.
         w.form->config->timeMinuteIntervalInput = 1;
         w.hours.push_back(validationHour(10, "2025-06-02", 4.2));
       },
       "Am Montag, 02.06.2025 können höchstens 4h 12min gebucht werden."},
      {"no open hours",
       [](ValidationWorld& w) {
         validationTimeOff(w, "2025-06-02", "2025-06-02", {1, 0});
         // The 8.4 hours already booked fill Monday's required hours completely.
         w.hours.push_back(validationHour(10, "2025-06-02", 8.4));
       },
       "Am Montag, 02.06.2025 sind keine offenen Sollstunden vorhanden."},
      {"time off above the day maximum",
       [](ValidationWorld& w) {
         validationTimeOff(w, "2025-06-03", "2025-06-03", {8, 0});
         // Tuesday's 8 hours stay below its 8.4 open hours but exceed the day maximum of 6.
         w.form->maxWorkHoursPerDay = 6.0;
       },
       "Die maximale Anzahl Stunden pro Tag wird am Dienstag, 03.06.2025 überschritten."},
      {"time off above the week maximum",
       [](ValidationWorld& w) {
         validationTimeOff(w, "2025-06-02", "2025-06-06", {8, 0});
         // Five days at 8 hours each make 40 hours, twice the weekly limit of 20.
         w.form->config->maxHoursWeekLimit = 20;
       },
       "Die maximale Anzahl Stunden pro Woche wird in der Woche ab Montag, 02.06.2025 überschritten."},
      {"time off on a weekend only",
       [](ValidationWorld& w) { validationTimeOff(w, "2025-06-07", "2025-06-08", {8, 0}); },
       "Für den ausgewählten Zeitraum sind keine Sollstunden vorhanden."},
  };
  // The app zone is initialized before any world is built. The rows only hold lambdas, so no time
  // value exists before this point.
  AppTime::initialize();
  const ZoneTime today = validationDay("2025-06-04", 10);
  for (const auto& c : cases) {
    ValidationWorld world = validationBase();
    c.change(world);
    // Besides the world, `check` receives the comment, 12 kilometres and Wednesday at 10:00. It
    // returns either a message or a plan.
    const auto result = HourEntryValidation::check(world.form, QStringLiteral("Notiz"), 12, world.hours, world.required, today);
    // The pointer is null when the result is a plan, so a valid row compares an empty string.
    const QString* message = std::get_if<QString>(&result);
    EXPECT_EQ(message ? *message : QString(), QString::fromUtf8(c.message)) << c.name;
  }
}

TEST(HourEntryValidationTest, WhatAValidFormSaves) {
  AppTime::initialize();
  const ZoneTime today = validationDay("2025-06-04", 10);

  // A holiday Monday to Sunday of 8.4 h: five entries at noon; the weekend has no required hours.
  ValidationWorld holiday = validationBase();
  validationTimeOff(holiday, "2025-06-02", "2025-06-08", {8, 24});
  // A 1-minute grid lets the 24 minutes of 8 h 24 min count as on-grid.
  holiday.form->config->timeMinuteIntervalInput = 1;
  const auto holidayPlan = HourEntryValidation::check(holiday.form, QStringLiteral("Sommer"), 12, holiday.hours,
                                                      holiday.required, today);
  ASSERT_TRUE(std::holds_alternative<HourEntryPlan>(holidayPlan));
  const auto& days = std::get<HourEntryPlan>(holidayPlan).entries;
  // Saturday and Sunday have no required hours, so the Monday-to-Sunday range yields five entries.
  ASSERT_EQ(days.size(), 5u);
  EXPECT_EQ(days.front().date, validationDay("2025-06-02", 12));
  EXPECT_EQ(days.back().date, validationDay("2025-06-06", 12));
  EXPECT_NEAR(days.front().workHours, 8.4, 1e-9);
  // The 12 kilometres passed to `check` are not copied into time-off entries.
  EXPECT_EQ(days.front().km, 0);
  EXPECT_EQ(days.front().comment, QStringLiteral("Sommer"));
  EXPECT_FALSE(days.front().startTime);
  EXPECT_EQ(days.front().projectArticleName, QStringLiteral("Ferien"));

  // A holiday on a day with 4.2 h booked takes the remaining 4.2 h.
  ValidationWorld half = validationBase();
  // The booked 4.2 hours plus 4 h 12 min fill Monday's 8.4 hours exactly, so the plan is accepted.
  validationTimeOff(half, "2025-06-02", "2025-06-02", {4, 12});
  half.form->config->timeMinuteIntervalInput = 1;
  half.hours.push_back(validationHour(10, "2025-06-02", 4.2));
  EXPECT_TRUE(std::holds_alternative<HourEntryPlan>(
      HourEntryValidation::check(half.form, QString(), 0, half.hours, half.required, today)));

  // Editing a holiday on its own day leaves its own hours out of the open hours.
  ValidationWorld edited = validationBase();
  validationTimeOff(edited, "2025-06-02", "2025-06-02", {8, 24});
  edited.form->config->timeMinuteIntervalInput = 1;
  edited.form->hourDataId = 10;
  // Entry 10's own 8.4 hours would leave nothing open if they were counted. Because they are left
  // out, the edit fits.
  edited.hours.push_back(validationHour(10, "2025-06-02", 8.4));
  const auto editPlan = HourEntryValidation::check(edited.form, QString(), 0, edited.hours, edited.required, today);
  ASSERT_TRUE(std::holds_alternative<HourEntryPlan>(editPlan));
  EXPECT_TRUE(std::get<HourEntryPlan>(editPlan).isUpdate);
  EXPECT_EQ(std::get<HourEntryPlan>(editPlan).entries.at(0).id, 10);

  // A work entry: the form's period, lunch, kilometres and comment.
  ValidationWorld work = validationBase();
  // Lunch is switched on. The expected break below is still zero.
  work.form->isLunch = true;
  const auto workPlan = HourEntryValidation::check(work.form, QStringLiteral("Notiz"), 12, work.hours, work.required, today);
  ASSERT_TRUE(std::holds_alternative<HourEntryPlan>(workPlan));
  const HourModel& entry = std::get<HourEntryPlan>(workPlan).entries.at(0);
  // `hourDataId` 0 makes the entry new, so its id stays 0 and the plan is not an update.
  EXPECT_EQ(entry.id, 0);
  EXPECT_EQ(entry.startTime, std::optional<Duration>(std::chrono::hours(8)));
  EXPECT_EQ(entry.endTime, std::optional<Duration>(std::chrono::hours(12)));
  EXPECT_EQ(entry.breakTime, std::optional<Duration>(Duration::zero()));
  EXPECT_DOUBLE_EQ(entry.workHours, 4.0);
  EXPECT_TRUE(entry.lunch);
  // For work entries the kilometres passed to `check` are kept.
  EXPECT_EQ(entry.km, 12);
  EXPECT_EQ(entry.projectName, QStringLiteral("Seelsorge"));
}

}  // namespace
}  // namespace velmora::test
