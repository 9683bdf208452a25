// The work, holiday and absence tabs in the whole application against the fake backend's demo
// figures for 2025: what the doughnuts, the week columns, the month gauges and the period lists
// show, and the error text of a year without hours.
#include <gtest/gtest.h>

#include <cmath>

#include <QBarSet>
#include <QLabel>
#include <QValueAxis>

#include "core/widgets/load_failure_panel.h"
#include "modules/worktime/presentation/tabs/worktime_tab_parts.h"
#include "modules/worktime/presentation/tabs/worktime_tabs.h"
#include "modules/worktime/presentation/widgets/worktime_linear_gauge.h"
#include "modules/worktime/state/worktime_derived_providers.h"
#include "modules/worktime/state/worktime_stores.h"
#include "shared/theme/app_theme.h"
#include "worktime_app_fixture.h"

namespace velmora::test {
namespace {

using Segments = std::vector<std::pair<QString, double>>;

Segments segmentsOf(const WorktimeDoughnut* doughnut) {
  Segments shown;
  // Sums of hours compared to a micro-hour.
  for (const auto& segment : doughnut->segments())
    shown.emplace_back(segment.label, std::round(segment.value * 1e6) / 1e6);
  return shown;
}

QStringList textsOf(const QWidget* parent, const QString& name) {
  QStringList texts;
  for (const QLabel* label : parent->findChildren<QLabel*>(name)) texts << label->text();
  return texts;
}

class WorktimeYearTabsRoad : public WorktimeAppFixture {};

TEST_F(WorktimeYearTabsRoad, TheHolidayTabShowsTheBalanceYearAgainstItsPeriods) {
  openWorktime();
  clickTreeRow(QStringLiteral("Ferien"));
  WorktimeHolidayTab* tab = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return (tab = shown<WorktimeHolidayTab>()) && tab->content(); }));
  // 168 h entitlement and 8:24 carried over; Tuesday's holiday is not approved yet: planned.
  EXPECT_EQ(segmentsOf(tab->doughnut()), (Segments{{"Geplant", 8.4}, {"Zu planen", 168.0}}));
  EXPECT_EQ(tab->doughnut()->segments().front().color, QColor::fromRgba(0xFF0664C2));
  EXPECT_EQ(tab->remainingHoursLabel()->text(), AppTime::doubleHoursToFormatted(168.0, true));
  EXPECT_EQ(tab->remainingDaysLabel()->text(), QStringLiteral("20 Tage"));
  EXPECT_EQ(textsOf(tab->content(), QStringLiteral("legendValue")),
            (QStringList{formatHolidayHoursAndDays(0.0, 0.0), formatHolidayHoursAndDays(8.4, 1.0)}));
  EXPECT_EQ(textsOf(tab->content(), QStringLiteral("holidayEntitlement")),
            QStringList{QStringLiteral("Anspruch: ") + formatHolidayHoursAndDays(168.0, 20.0)});
  EXPECT_EQ(textsOf(tab->content(), QStringLiteral("holidayCarryOver")),
            QStringList{QStringLiteral("Übertrag aus Vorjahr: ") + formatHolidayHoursAndDays(8.4, 1.0)});
  EXPECT_EQ(textsOf(tab->content(), QStringLiteral("rangePeriod")), QStringList{"25.03.2025 – 25.03.2025"});
  EXPECT_EQ(textsOf(tab->content(), QStringLiteral("rangeArticle")), QStringList{"Ferien"});
  EXPECT_EQ(textsOf(tab->content(), QStringLiteral("rangeValue")),
            QStringList{formatHolidayHoursAndDays(8.4, 1.0)});
}

TEST_F(WorktimeYearTabsRoad, TheAbsenceTabShowsTheHoursByKindAndThePeriods) {
  openWorktime();
  clickTreeRow(QStringLiteral("Absenzen"));
  WorktimeAbsenceTab* tab = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return (tab = shown<WorktimeAbsenceTab>()) && tab->content(); }));
  EXPECT_EQ(segmentsOf(tab->doughnut()), (Segments{{"Arztbesuch", 2.0}}));
  EXPECT_EQ(tab->doughnut()->segments().front().color, QColor::fromRgba(0xFF0D74FF));
  EXPECT_EQ(tab->centreTotalLabel()->text(), AppTime::doubleHoursToFormatted(2.0, true));
  EXPECT_EQ(tab->totalLine()->text(),
            QStringLiteral("Abwesenheit gesamt: ") + AppTime::doubleHoursToFormatted(2.0, true));
  EXPECT_EQ(textsOf(tab->content(), QStringLiteral("rangePeriod")), QStringList{"26.03.2025 – 26.03.2025"});
  EXPECT_EQ(textsOf(tab->content(), QStringLiteral("rangeValue")),
            QStringList{AppTime::doubleHoursToFormatted(2.0, true)});

  // Without absences the doughnut says so.
  backend().store().remove(static_cast<int>(kWorktimeTenant), QStringLiteral("hours"), 503);
  container().notifier(hoursProvider(kWorktimeTenant)).remove(503);
  ASSERT_TRUE(pumpUntil([&] { return segmentsOf(tab->doughnut()) == Segments{{"Keine Absenzen", 1.0}}; }));
  EXPECT_EQ(textsOf(tab->content(), QStringLiteral("worktimeRangesEmpty")),
            QStringList{"Keine Abwesenheiten erfasst."});
}

// A theme switch builds the holiday and the absence tab again, whole and in the new theme's colours.
TEST_F(WorktimeYearTabsRoad, TheHolidayAndAbsenceTabsTakeUpANewTheme) {
  const ColorScheme light = buildLightTheme().colorScheme;
  const ColorScheme dark = buildDarkTheme().colorScheme;
  ASSERT_NE(light.surfaceContainerHighest, dark.surfaceContainerHighest);
  ASSERT_NE(light.primary, dark.primary);
  openWorktime();

  clickTreeRow(QStringLiteral("Ferien"));
  WorktimeHolidayTab* holiday = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return (holiday = shown<WorktimeHolidayTab>()) && holiday->content(); }));
  // The entitlement still to plan is drawn in the scheme's highest surface.
  const auto toPlanColor = [&] {
    holiday = shown<WorktimeHolidayTab>();
    return holiday && holiday->doughnut() ? holiday->doughnut()->segments().back().color : QColor();
  };
  EXPECT_EQ(toPlanColor(), light.surfaceContainerHighest);
  container().notifier(themeControllerProvider).setMode(ThemeMode::dark);
  container().flush();
  ASSERT_TRUE(pumpUntil([&] { return toPlanColor() == dark.surfaceContainerHighest; }));
  EXPECT_EQ(segmentsOf(holiday->doughnut()), (Segments{{"Geplant", 8.4}, {"Zu planen", 168.0}}));
  EXPECT_EQ(holiday->remainingHoursLabel()->text(), AppTime::doubleHoursToFormatted(168.0, true));
  EXPECT_EQ(textsOf(holiday->content(), QStringLiteral("rangeValue")),
            QStringList{formatHolidayHoursAndDays(8.4, 1.0)});

  clickTreeRow(QStringLiteral("Absenzen"));
  WorktimeAbsenceTab* absence = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return (absence = shown<WorktimeAbsenceTab>()) && absence->content(); }));
  // The total in the doughnut's centre is in the scheme's primary colour.
  const auto totalColor = [&] {
    absence = shown<WorktimeAbsenceTab>();
    return absence && absence->centreTotalLabel()
               ? absence->centreTotalLabel()->palette().color(QPalette::WindowText)
               : QColor();
  };
  EXPECT_EQ(totalColor(), dark.primary);
  container().notifier(themeControllerProvider).setMode(ThemeMode::light);
  container().flush();
  ASSERT_TRUE(pumpUntil([&] { return totalColor() == light.primary; }));
  EXPECT_EQ(segmentsOf(absence->doughnut()), (Segments{{"Arztbesuch", 2.0}}));
  EXPECT_EQ(textsOf(absence->content(), QStringLiteral("rangeValue")),
            QStringList{AppTime::doubleHoursToFormatted(2.0, true)});
}

TEST_F(WorktimeYearTabsRoad, TheWorkTabShowsTheYearTheWeekAndTheMonths) {
  openWorktime();
  clickTreeRow(QStringLiteral("Arbeit"));
  WorkTimeWorkTab* tab = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return (tab = shown<WorkTimeWorkTab>()) && tab->weekBars(); }));
  // The year: 14:24 booked against 25:12 due to date; with 5 h carried over and 2 h of flexitime
  // the balance is -7:48.
  EXPECT_EQ(segmentsOf(tab->yearDoughnut()), (Segments{{"Ist", 14.4}, {"Rest", 10.8}}));
  EXPECT_EQ(tab->yearBalanceLabel()->text(), AppTime::doubleHoursToFormatted(-7.8, true));
  EXPECT_EQ(tab->yearBalanceLabel()->palette().color(QPalette::WindowText), currentTheme().colorScheme.error);
  EXPECT_EQ(tab->previousYearLabel()->text(),
            QStringLiteral("+") + AppTime::doubleHoursToFormatted(5.0, true));
  // The current week: Monday's 4 h, Tuesday's holiday and Wednesday's absence.
  std::vector<double> week;
  for (int day = 0; day < tab->weekBars()->count(); ++day) week.push_back(tab->weekBars()->at(day));
  EXPECT_EQ(week, (std::vector<double>{4.0, 8.4, 2.0, 0.0, 0.0, 0.0, 0.0}));
  EXPECT_DOUBLE_EQ(tab->weekAxis()->max(), 10.4);
  // Three months, March first: March against what is due to date.
  const QList<WorktimeProgressCard*> months = tab->monthCards();
  ASSERT_EQ(months.size(), 3);
  QStringList names;
  for (WorktimeProgressCard* card : months)
    names << card->findChild<QLabel*>(QStringLiteral("monthName"))->text();
  EXPECT_EQ(names, (QStringList{"März", "Februar", "Januar"}));
  EXPECT_EQ(textsOf(months[0], QStringLiteral("monthLine")).size(), 3);
  EXPECT_EQ(textsOf(months[1], QStringLiteral("monthLine")).size(), 2);
  EXPECT_DOUBLE_EQ(months[1]->gauge()->value(), 0.0);  // no target in February

  // 2024 has a balance year but no hours: only the error text shows.
  auto step = container().notifier(selectedWorkOverviewYearProvider(kWorktimeTenant)).previousYear();
  ASSERT_TRUE(pumpUntil([&] { return tab->frame()->failure()->isVisible(); }));
  EXPECT_EQ(tab->frame()->failure()->message(),
            QStringLiteral("Fehler: Keine Arbeitszeiten für 2024 gefunden."));
  EXPECT_FALSE(tab->frame()->contentWidget()->isVisible());
}

}  // namespace
}  // namespace velmora::test
