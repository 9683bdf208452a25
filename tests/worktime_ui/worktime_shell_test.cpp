// The work-time module in the whole application: the drawer's four nodes lead to the four tabs,
// the main command bar follows the chosen tab and the entries' view mode, and the add actions open
// the entry form in a dialog.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <tuple>

#include "modules/worktime/presentation/command_bar/worktime_command_bars.h"
#include "modules/worktime/presentation/tabs/worktime_tabs.h"
#include "modules/worktime/presentation/widgets/date_navigator_widgets.h"
#include "modules/worktime/presentation/widgets/timer_monitor_card.h"
#include "modules/worktime/presentation/work_input/worktime_input_content.h"
#include "modules/worktime/presentation/work_input_live/worktime_input_live_page.h"
#include "modules/worktime/state/worktime_derived_providers.h"
#include "shared/controls/super_commandbar/super_commandbar.h"
#include "shared/controls/super_commandbar/widgets/super_commandbar_item.h"
#include "shared/dialogs/app_dialog.h"
#include "worktime_app_fixture.h"

namespace velmora::test {
namespace {

using Key = WorktimeMainCommandKey;

// Tests the module inside the full application through the helpers of WorktimeAppFixture, adding
// lookups for command bars and the texts on them.
class WorktimeShellRoad : public WorktimeAppFixture {
 protected:
  // Finds the shown widget with the given object name and returns the first SuperCommandbar inside
  // it, or null while that holder is not shown.
  SuperCommandbar* bar(const QString& name) const {
    auto* holder = shown<QWidget>(name);
    return holder ? holder->findChild<SuperCommandbar*>() : nullptr;
  }
  // The texts the main bar shows right now (captions of buttons, text actions, the dropdown).
  QStringList mainBarTexts() const {
    // An empty list means the main bar is not shown, which the waits treat as "not there yet".
    QStringList texts;
    SuperCommandbar* main = bar(QStringLiteral("worktimeMainCommandBar"));
    if (!main) return texts;
    for (SuperCommandbarItem* item : main->items()) {
      // Hidden items and items without a control are skipped, so actions that are kept but hidden,
      // like the day actions in week mode, do not count.
      if (!item->isVisible() || !item->control()) continue;
      if (auto* b = qobject_cast<QAbstractButton*>(item->control())) texts << b->text();
      if (auto* l = qobject_cast<QLabel*>(item->control())) texts << l->text();
      // For a dropdown the current text is taken, so the chosen mode (for example "Woche") shows
      // up among the texts.
      if (auto* c = qobject_cast<QComboBox*>(item->control())) texts << c->currentText();
    }
    return texts;
  }
  // Matches whole texts only; a date range inside a longer caption needs the joined texts and
  // contains(), as in the week test.
  bool mainBarShows(const QString& text) const { return mainBarTexts().contains(text); }
};

TEST_F(WorktimeShellRoad, DrawerNodesLeadToTheTabsAndTheMainBarFollows) {
  openWorktime();
  // The wait is on the last node, "Absenzen", so all four rows exist before they are counted.
  ASSERT_TRUE(pumpUntil([&] { return tree() && treeRow(QStringLiteral("Absenzen")).isValid(); }));
  SuperTreeModel* model = tree()->treeModel();
  ASSERT_EQ(model->rowCount(), 4);
  QStringList titles;
  // Titles are read in row order from column 0, which also fixes the row numbers used by the
  // language test: holiday is 2 and absence is 3.
  for (int row = 0; row < 4; ++row) titles << model->nodeAt(model->index(row, 0))->title;
  EXPECT_EQ(titles, (QStringList{"Erfassen", "Arbeit", "Ferien", "Absenzen"}));
  // The entries tab first, with the day actions of the day mode.
  ASSERT_TRUE(pumpUntil([&] { return shown<WorktimeEntriesTab>() != nullptr; }));
  // The selected day starts on today, Wednesday 26 March 2025 on the fixture clock; the week
  // 24.03–30.03 and the entry of 25.3.2025 in the tests below rest on the same date.
  ASSERT_TRUE(pumpUntil([&] { return mainBarShows(QStringLiteral("Heute")); }))
      << mainBarTexts().join('|').toStdString();
  EXPECT_TRUE(mainBarShows(QStringLiteral("Mittwoch, 26. März 2025")))
      << mainBarTexts().join('|').toStdString();
  // "Aktuelle Woche" belongs to week mode only, so it must be missing in day mode.
  EXPECT_FALSE(mainBarShows(QStringLiteral("Aktuelle Woche")));

  clickTreeRow(QStringLiteral("Ferien"));
  ASSERT_TRUE(pumpUntil([&] { return location() == QStringLiteral("/worktime/holiday"); }))
      << location().toStdString();
  ASSERT_TRUE(pumpUntil([&] { return shown<WorktimeHolidayTab>() != nullptr; }));
  ASSERT_TRUE(pumpUntil([&] { return mainBarShows(QStringLiteral("Jahr 2025")); }))
      << mainBarTexts().join('|').toStdString();
  EXPECT_TRUE(mainBarShows(QStringLiteral("Ferieneintrag hinzufügen")));
  // The day action "Heute" must leave the bar once a tab other than the entries is open.
  EXPECT_FALSE(mainBarShows(QStringLiteral("Heute")));

  // Keys in the tree: up twice reaches the entries node, which brings the day actions back.
  tree()->setFocus();
  // From the holiday node in row 2, Up selects the work node in row 1; the route follows the key
  // without a click.
  QTest::keyClick(tree(), Qt::Key_Up);
  ASSERT_TRUE(pumpUntil([&] { return location() == QStringLiteral("/worktime/work"); }))
      << location().toStdString();
  ASSERT_TRUE(pumpUntil([&] { return shown<WorkTimeWorkTab>() != nullptr; }));
  // Both conditions are checked in one poll, so a half-updated bar that still shows the holiday
  // add action cannot pass.
  ASSERT_TRUE(pumpUntil([&] {
    return !mainBarShows(QStringLiteral("Ferieneintrag hinzufügen")) &&
           mainBarShows(QStringLiteral("Jahr 2025"));
  })) << mainBarTexts().join('|').toStdString();
  // The second Up reaches row 0, the entries node, whose route is "/worktime/actions".
  QTest::keyClick(tree(), Qt::Key_Up);
  ASSERT_TRUE(pumpUntil([&] { return location() == QStringLiteral("/worktime/actions"); }))
      << location().toStdString();
  ASSERT_TRUE(pumpUntil([&] { return mainBarShows(QStringLiteral("Heute")); }))
      << mainBarTexts().join('|').toStdString();
}

// Another language re-titles the drawer's nodes: the node and the bar of the open tab stay.
TEST_F(WorktimeShellRoad, ALanguageSwitchKeepsTheOpenTabSelectedAndItsBar) {
  openWorktime();
  // The row is where the tree's current index must still be after the re-titling, for the holiday
  // and absence nodes in turn.
  for (const auto& [node, route, row] :
       {std::tuple{"Ferien", "/worktime/holiday", 2}, std::tuple{"Absenzen", "/worktime/absence", 3}}) {
    clickTreeRow(QString::fromUtf8(node));
    ASSERT_TRUE(pumpUntil([&] { return location() == QString::fromLatin1(route); })) << node;
    // The bar must have content and no "Heute" before switching, so the tab's own bar is up and
    // the check after the switch is not trivially met.
    ASSERT_TRUE(pumpUntil([&] {
      return !mainBarTexts().isEmpty() && !mainBarShows(QStringLiteral("Heute"));
    })) << mainBarTexts().join('|').toStdString();
    container().notifier(appLocaleProvider).setLocale(QLocale(QStringLiteral("fr")));
    // "Erfassen" missing shows the nodes now carry French titles.
    ASSERT_TRUE(pumpUntil([&] { return tree() && !treeRow(QStringLiteral("Erfassen")).isValid(); }));
    // The current row staying on the node, and the French today caption staying absent, show the
    // bar was not reset to the entries tab by the re-titling.
    EXPECT_TRUE(pumpUntil([&] {
      const QModelIndex current = tree()->currentIndex();
      return current.isValid() && current.row() == row && !mainBarTexts().isEmpty() &&
             !mainBarShows(QStringLiteral("Aujourd'hui"));
    })) << node
        << " row " << tree()->currentIndex().row() << " bar " << mainBarTexts().join('|').toStdString();
    EXPECT_EQ(location(), QString::fromLatin1(route));
    // German is restored and waited for before the next node, because clickTreeRow looks up German
    // titles.
    container().notifier(appLocaleProvider).setLocale(QLocale(QStringLiteral("de_CH")));
    ASSERT_TRUE(pumpUntil([&] { return treeRow(QStringLiteral("Erfassen")).isValid(); }));
  }
}

TEST_F(WorktimeShellRoad, WeekModeHidesTheDayActionsAndTheNavigatorFollowsTheSelectedDay) {
  openWorktime();
  ASSERT_TRUE(pumpUntil([&] { return mainBarShows(QStringLiteral("Heute")); }));
  // The day/week dropdown is the control of the item keyed toggleDayWeek on the main bar.
  auto* combo = qobject_cast<QComboBox*>(
      bar(QStringLiteral("worktimeMainCommandBar"))->itemFor(Key::toggleDayWeek)->control());
  ASSERT_TRUE(combo);
  combo->setFocus();
  // With focus on the combo box, Down moves its selection to the next entry, week mode, without
  // opening the popup.
  QTest::keyClick(combo, Qt::Key_Down);
  ASSERT_TRUE(pumpUntil([&] { return mainBarShows(QStringLiteral("Aktuelle Woche")); }))
      << mainBarTexts().join('|').toStdString();
  ASSERT_TRUE(pumpUntil([&] { return !mainBarShows(QStringLiteral("Heute")); }));
  // The dropdown (rebuilt with the changed actions) shows the week.
  combo = qobject_cast<QComboBox*>(
      bar(QStringLiteral("worktimeMainCommandBar"))->itemFor(Key::toggleDayWeek)->control());
  ASSERT_TRUE(combo);
  EXPECT_EQ(combo->currentText(), QStringLiteral("Woche"));
  // Hidden, but still in the list.
  auto controller = container().read(worktimeMainCommandBarControllerProvider(kWorktimeTenant));
  ASSERT_TRUE(controller->getActionByKey(Key::dayToday));
  EXPECT_FALSE(controller->getActionByKey(Key::dayToday)->isVisible);
  // The tab shows the week navigator of the selected day's week.
  auto* week = shown<WeekDateNavigatorWidget>(QStringLiteral("worktimeWeekNavigator"));
  // The lookup before this wait can run before the navigator is shown, so it is repeated until the
  // widget appears.
  ASSERT_TRUE(pumpUntil(
      [&] { return (week = shown<WeekDateNavigatorWidget>(QStringLiteral("worktimeWeekNavigator"))); }));
  // The week of Wednesday 26 March 2025 runs from Monday 24.03 to Sunday 30.03.
  EXPECT_EQ(week->labelText(), QStringLiteral("Woche 24.03 - 30.03.2025"));
  // Forward moves one week on, so the navigator must read 31.03 – 06.04.2025.
  QTest::mouseClick(week->forwardButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return week->labelText() == QStringLiteral("Woche 31.03 - 06.04.2025"); }))
      << week->labelText().toStdString();
  // The main bar writes the same range without leading zeros; it is searched in the joined texts
  // because the range can sit inside a longer caption.
  ASSERT_TRUE(pumpUntil([&] {
    return mainBarTexts().join('|').contains(QStringLiteral("31.3.2025 - 6.4.2025"));
  })) << mainBarTexts().join('|').toStdString();
}

TEST_F(WorktimeShellRoad, AddHourOpensTheFormOnTheSelectedDayAndEveryWayOutClosesIt) {
  openWorktime();
  QAbstractButton* add = nullptr;
  // The button exists before it is enabled, and a click on a disabled button would open nothing.
  ASSERT_TRUE(pumpUntil(
      [&] { return (add = button(QStringLiteral("Stundeneintrag hinzufügen"))) && add->isEnabled(); }));
  QTest::mouseClick(add, Qt::LeftButton);
  // QPointer lets the close waits succeed whether the dialog is hidden or deleted.
  QPointer<AppDialog> dialog;
  ASSERT_TRUE(pumpUntil([&] { return (dialog = shownAnywhere<AppDialog>()) != nullptr; }));
  // The dialog title repeats the add action's caption.
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Stundeneintrag hinzufügen"));
  ASSERT_TRUE(dialog->findChild<WorktimeInputContent*>());
  // Escape is one way out; the holiday case below closes through close() instead.
  QTest::keyClick(dialog, Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([&] { return !dialog || !dialog->isVisible(); }));

  // The holiday tab's add action opens the same form for a holiday.
  clickTreeRow(QStringLiteral("Ferien"));
  ASSERT_TRUE(pumpUntil(
      [&] { return (add = button(QStringLiteral("Ferieneintrag hinzufügen"))) && add->isEnabled(); }));
  QTest::mouseClick(add, Qt::LeftButton);
  // The holiday add action opens an AppDialog as well; only its opening and closing are checked
  // here.
  ASSERT_TRUE(pumpUntil([&] { return (dialog = shownAnywhere<AppDialog>()) != nullptr; }));
  dialog->close();
  ASSERT_TRUE(pumpUntil([&] { return !dialog || !dialog->isVisible(); }));
}

}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

TEST_F(WorktimeShellRoad, EntriesOpenWithEnterAndDeleteAsksFirst) {
  openWorktime();
  auto* tab = static_cast<WorktimeEntriesTab*>(nullptr);
  // Written as an assignment inside the poll so the tab pointer is filled in once the entries tab
  // is shown.
  ASSERT_TRUE(pumpUntil([&] { return (tab = shown<WorktimeEntriesTab>()) != nullptr; }));
  // Today shows the live capture; the day before its totals against the required hours.
  ASSERT_TRUE(pumpUntil([&] { return tab->liveContent()->isVisible(); }));
  // On today the live capture replaces the totals card.
  EXPECT_FALSE(tab->totalsCard()->isVisible());
  // One day back is 25 March 2025, which has a booked entry in the fixture.
  QTest::mouseClick(tab->dayNavigator()->backButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return tab->totalsCard()->isVisible() && !tab->liveContent()->isVisible(); }));
  // The day's actual time is written as hours:minutes followed by "Stunden".
  EXPECT_EQ(tab->totalsCard()->rings()->actualText(), QStringLiteral("8:24 Stunden"));
  ASSERT_TRUE(pumpUntil([&] { return tab->entriesModel()->rowCount() == 1; }));

  // Enter opens the entry in the form, titled with its date.
  tab->entries()->setFocus();
  // A current row must be set before the key press, since Enter opens the current entry.
  tab->entries()->setCurrentIndex(tab->entriesModel()->index(0, 0));
  QTest::keyClick(tab->entries(), Qt::Key_Return);
  QPointer<AppDialog> dialog;
  ASSERT_TRUE(pumpUntil([&] { return (dialog = shownAnywhere<AppDialog>()) != nullptr; }));
  // The title of the edit form carries the entry's date in the short form without leading zeros.
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Stundeneintrag ändern (25.3.2025)"));
  QTest::keyClick(dialog, Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([&] { return !dialog || !dialog->isVisible(); }));

  // Delete asks; cancelling keeps the entry, confirming deletes it in the backend.
  const int deletes = callCount(communicator::WT_COMMAND_HOUR_DATA);
  QTest::keyClick(tab->entries(), Qt::Key_Delete);
  QAbstractButton* cancel = nullptr;
  // Delete does not remove anything at once: it opens a confirmation with "Abbrechen" and "OK".
  ASSERT_TRUE(pumpUntil([&] { return (cancel = button(QStringLiteral("Abbrechen"))) != nullptr; }));
  QTest::mouseClick(cancel, Qt::LeftButton);
  // Waiting for the confirmation to disappear ensures the next Delete opens a new one.
  ASSERT_TRUE(pumpUntil([&] { return button(QStringLiteral("Abbrechen")) == nullptr; }));
  EXPECT_EQ(callCount(communicator::WT_COMMAND_HOUR_DATA), deletes);
  QTest::keyClick(tab->entries(), Qt::Key_Delete);
  QAbstractButton* ok = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return (ok = button(QStringLiteral("OK"))) != nullptr; }));
  QTest::mouseClick(ok, Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return tab->entriesModel()->rowCount() == 0; }));
  EXPECT_EQ(callCount(communicator::WT_COMMAND_HOUR_DATA), deletes + 1);
  // The totals card stays visible for a day without entries.
  EXPECT_TRUE(tab->totalsCard()->isVisible());
}

}  // namespace
}  // namespace velmora::test
