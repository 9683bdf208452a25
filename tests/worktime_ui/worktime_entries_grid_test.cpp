// The entries tab's day grid and week strip driven as a user does: the context menu edits and
// deletes (after asking), locked entries explain why they stay, and the week shows one card per day
// with required hours. Deletions go through the fake backend.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QJsonObject>
#include <QMenu>
#include <QScrollArea>
#include <QTableView>
#include <QToolButton>
#include <limits>

#include "core/diagnostic/debug_log_model.h"
#include "core/diagnostic/state/debug_log_notifier.h"
#include "core/providers/module_load_failure.h"
#include "core/shell/app_message/app_message_provider.h"
#include "core/utils/app_date.h"
#include "core/widgets/load_failure_panel.h"
#include "modules/worktime/presentation/tabs/worktime_tabs.h"
#include "modules/worktime/presentation/widgets/timer_monitor_card.h"
#include "modules/worktime/state/worktime_derived_providers.h"
#include "modules/worktime/state/worktime_stores.h"
#include "shared/controls/super_context_menu/controller/super_context_menu_controller.h"
#include "shared/dialogs/app_dialog.h"
#include "testing/fake_backend/action_registry.h"
#include "testing/fake_backend/data_store.h"
#include "wire/any_packing.h"
#include "worktime.pb.h"
#include "worktime_app_fixture.h"

namespace velmora::test {
namespace {

// Adds to the app fixture the steps that drive the entries tab: opening it on a day, raising row
// context menus, confirming dialogs, reading the delete commands the fake backend recorded and
// planting hours in its store.
class WorktimeGridRoad : public WorktimeAppFixture {
 protected:
  // The first visible entries tab, or nullptr while the page is still building, which is why
  // callers pump until it is not null.
  WorktimeEntriesTab* tab() const { return shown<WorktimeEntriesTab>(); }

  // Opens the work-time page on the day (a test set-up step; the navigators have tests of their own).
  void openOnDay(const QString& day, int rows) {
    openWorktime();
    ASSERT_TRUE(pumpUntil([&] { return tab() != nullptr; }));
    // Sets the selected-date provider directly; the tab follows that provider.
    container().notifier(selectedWorktimeEntryDateProvider(kWorktimeTenant)).set(AppTime::parse(day));
    // Waits for the row count, the first row's day and the visible grid together, because a
    // matching row count alone could still belong to the previously selected day.
    ASSERT_TRUE(pumpUntil([&] {
      const HourModel* first = tab()->entriesModel()->hourAt(0);
      return tab()->entriesModel()->rowCount() == rows && first &&
             AppDate::isSameDay(first->date, AppTime::parse(day)) && tab()->entries()->isVisible();
    })) << day.toStdString();
  }

  // What a right click on the row (or the menu key on the current row) turns into.
  void contextMenuOnRow(int row, bool keyboard = false) {
    QTableView* grid = tab()->entries();
    // The mouse path aims at the centre of column 1's cell in the row.
    const QPoint at = grid->visualRect(grid->model()->index(row, 1)).center();
    if (keyboard) {
      grid->setFocus();
      grid->setCurrentIndex(grid->model()->index(row, 0));
      // The keyboard path sets focus and the current row, then sends a keyboard-reason event at
      // the grid's top-left corner, so the row that gets the menu comes from the current index,
      // not from a position.
      QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(), grid->mapToGlobal(QPoint()));
      QApplication::sendEvent(grid, &event);
    } else {
      // The mouse path presses the right button and then sends the context-menu event to the
      // viewport itself, so the test does not depend on the click producing that event.
      QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, at);
      QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
      QApplication::sendEvent(grid->viewport(), &event);
    }
  }

  QStringList menuTexts() const { return contextMenuTexts(); }
  void chooseFromMenu(const QString& text) { chooseFromContextMenu(text); }

  // The ids of the entries the backend was told to delete.
  std::vector<int64_t> deletedIds() {
    std::vector<int64_t> ids;
    // Keeps only recorded hour commands whose operation is CRUD_DELETE and whose payload unpacks
    // into ProtoHourData; saves and other payloads are skipped, and ids come out in recorded
    // order.
    for (const fake::RecordedCall& call :
         backend().recorder().callsWithAction(communicator::WT_COMMAND_HOUR_DATA)) {
      worktime::ProtoHourData hour;
      if (call.command && call.command->operation() == communicator::CRUD_DELETE &&
          proto::tryUnpackInto(call.command->data(), &hour))
        ids.push_back(hour.id());
    }
    return ids;
  }

  void clickButton(const QString& text) {
    QAbstractButton* found = nullptr;
    // The assignment inside the predicate keeps the button found on the last poll; button() strips
    // mnemonic ampersands before comparing the text.
    ASSERT_TRUE(pumpUntil([&] { return (found = button(text)) != nullptr; })) << text.toStdString();
    QTest::mouseClick(found, Qt::LeftButton);
  }

  // The whole message bus list; tests compare its size before and after an action and read its
  // last message.
  QList<AppMessage> messages() { return container().read(appMessageBusProvider); }

  void addHour(int64_t id, const QString& date, bool approval) {
    // A fake-store record for user 4711 with three hours; its approval flag makes the entry
    // approved, and its date string is an instant in UTC.
    QJsonObject hour{{"id", static_cast<qint64>(id)},
                     {"userId", 4711},
                     {"date", date},
                     {"projectStructureId", 11},
                     {"projectSegmentId", 111},
                     {"projectArticleId", 1001},
                     {"workHours", 3.0},
                     {"approval", approval},
                     {"status", "erfasst"},
                     {"projectName", "Seelsorge"},
                     {"projectArticleName", "Gottesdienst"}};
    // Written straight into the fake backend's store for the tenant before the page is opened, so
    // the hours query returns it together with the demo data.
    backend().store().upsert(static_cast<int>(kWorktimeTenant), QStringLiteral("hours"), hour);
  }
};

TEST_F(WorktimeGridRoad, TheContextMenuDeletesOnlyAfterConfirmation) {
  // Tuesday holds one holiday entry without times.
  openOnDay(QStringLiteral("2025-03-25T00:00:00"), 1);
  // Row 0 is read cell by cell: the holiday entry has hours but no start, end or break, each shown
  // as '-', and an empty comment.
  const QAbstractItemModel* grid = tab()->entries()->model();
  QStringList cells;
  for (int column = 0; column < grid->columnCount(); ++column)
    cells << grid->index(0, column).data().toString();
  EXPECT_EQ(cells, (QStringList{"8:24", "-", "-", "-", "Verwaltung / Ferien", ""}))
      << cells.join('|').toStdString();
  QStringList headers;
  for (int column = 0; column < grid->columnCount(); ++column)
    headers << grid->headerData(column, Qt::Horizontal).toString();
  EXPECT_EQ(headers, (QStringList{"Stunden", "Von", "Bis", "Pause", "Projekt", "Kommentar"}));

  // The command count before the menu, so cancelling can be shown to send nothing.
  const int commands = callCount(communicator::WT_COMMAND_HOUR_DATA);
  contextMenuOnRow(0);
  ASSERT_TRUE(pumpUntil([&] { return ContextMenuPresenter::openMenu() != nullptr; }));
  EXPECT_EQ(menuTexts(), (QStringList{"Bearbeiten", "Löschen"}));
  // The menu opens at a fixed width of 220.
  EXPECT_EQ(ContextMenuPresenter::openMenu()->width(), 220);
  chooseFromMenu(QStringLiteral("Löschen"));
  // A QPointer, because the dialog may be deleted when it closes; the waits below accept either a
  // null pointer or a hidden dialog.
  QPointer<AppDialog> dialog;
  ASSERT_TRUE(pumpUntil([&] { return (dialog = shownAnywhere<AppDialog>()) != nullptr; }));
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Löschen bestätigen"));
  clickButton(QStringLiteral("Abbrechen"));
  ASSERT_TRUE(pumpUntil([&] { return !dialog || !dialog->isVisible(); }));
  // Cancel sent no hour command and left the row in place.
  EXPECT_EQ(callCount(communicator::WT_COMMAND_HOUR_DATA), commands);
  EXPECT_EQ(tab()->entriesModel()->rowCount(), 1);

  // A second round through the same menu, this time confirmed.
  contextMenuOnRow(0);
  chooseFromMenu(QStringLiteral("Löschen"));
  ASSERT_TRUE(pumpUntil([&] { return (dialog = shownAnywhere<AppDialog>()) != nullptr; }));
  clickButton(QStringLiteral("OK"));
  ASSERT_TRUE(pumpUntil([&] { return !dialog || !dialog->isVisible(); }));
  // The row disappears only once the delete has gone through; the next checks show that exactly
  // one delete was sent, for 502, and that the store no longer holds it.
  ASSERT_TRUE(pumpUntil([&] { return tab()->entriesModel()->rowCount() == 0; }));
  EXPECT_EQ(deletedIds(), std::vector<int64_t>{502});
  EXPECT_FALSE(backend().store().find(static_cast<int>(kWorktimeTenant), QStringLiteral("hours"), 502));
  // With no entries left the grid hides, the empty-day label shows and the totals ring drops to
  // 0:00.
  EXPECT_FALSE(tab()->entries()->isVisible());
  EXPECT_TRUE(shown<QLabel>(QStringLiteral("worktimeEntriesEmpty")));
  EXPECT_EQ(tab()->totalsCard()->rings()->actualText(), QStringLiteral("0:00 Stunden"));
}

TEST_F(WorktimeGridRoad, TheMenuKeyOpensTheMenuOfTheCurrentRowAndEscapeClosesIt) {
  openOnDay(QStringLiteral("2025-03-25T00:00:00"), 1);
  contextMenuOnRow(0, true);
  QMenu* menu = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return (menu = ContextMenuPresenter::openMenu()) && menu->isVisible(); }));
  // Escape may delete the menu, so it is watched through a QPointer.
  QPointer<QMenu> open(menu);
  QTest::keyClick(menu, Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([&] { return !open || !open->isVisible(); }));
  // Closing the menu with Escape chooses nothing, so no dialog appears.
  EXPECT_EQ(shownAnywhere<AppDialog>(), nullptr);

  contextMenuOnRow(0, true);
  chooseFromMenu(QStringLiteral("Bearbeiten"));
  QPointer<AppDialog> dialog;
  ASSERT_TRUE(pumpUntil([&] { return (dialog = shownAnywhere<AppDialog>()) != nullptr; }));
  // The edit form's title carries the entry's date as day.month.year without leading zeros.
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Stundeneintrag ändern (25.3.2025)"));
  QTest::keyClick(dialog, Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([&] { return !dialog || !dialog->isVisible(); }));
}

// A locked entry opens no menu; the Delete key tells why it stays. Too old wins over approved.
TEST_F(WorktimeGridRoad, LockedEntriesStayAndTheDeleteKeyTellsWhy) {
  // 2025-03-09T23:00:00Z is 00:00 on 10 March in Zurich (UTC+1 before the spring change), so the
  // entry belongs to 10 March; the next line's entry belongs to 11 March in the same way.
  addHour(901, QStringLiteral("2025-03-09T23:00:00Z"), true);   // 10 March: too old and approved
  addHour(902, QStringLiteral("2025-03-10T23:00:00Z"), false);  // 11 March: too old
  const QString tooOld =
      QStringLiteral("Das Datum liegt zu weit in der Vergangenheit, um Einträge zu löschen.");
  const QString approved = QStringLiteral("Einträge können nicht gelöscht werden, wenn sie genehmigt sind.");
  struct Case {
    const char* day;
    const QString& message;
  };
  const Case cases[] = {
      {"2025-03-24T00:00:00", approved},  // Monday's approved entry, inside the edit window
      {"2025-03-10T00:00:00", tooOld},
      {"2025-03-11T00:00:00", tooOld},
  };
  // Monday is opened first because it shows one row; each case then only changes the selected
  // date.
  openOnDay(QString::fromLatin1(cases[0].day), 1);
  // Counted once before all three cases; the check after the loop shows that none of them sent an
  // hour command.
  const int commands = callCount(communicator::WT_COMMAND_HOUR_DATA);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    container().notifier(selectedWorktimeEntryDateProvider(kWorktimeTenant)).set(AppTime::parse(c.day));
    // Waits for the single row of the new day, not just any single row, since every day here has
    // one.
    ASSERT_TRUE(pumpUntil([&] {
      return tab()->entriesModel()->rowCount() == 1 &&
             AppDate::isSameDay(tab()->entriesModel()->hourAt(0)->date, AppTime::parse(c.day));
    }));
    contextMenuOnRow(0);
    QCoreApplication::processEvents();
    // After one pass of the event loop no menu is open for a locked row.
    EXPECT_EQ(ContextMenuPresenter::openMenu(), nullptr);

    const qsizetype before = messages().size();
    // Focus goes to the grid so the Delete key reaches it.
    tab()->entries()->setFocus();
    QTest::keyClick(tab()->entries(), Qt::Key_Delete);
    // The refusal arrives as a new info message on the app message bus, not as a dialog, and the
    // last message carries this day's reason.
    ASSERT_TRUE(pumpUntil([&] { return messages().size() > before; }));
    EXPECT_EQ(messages().back().message, c.message);
    EXPECT_EQ(messages().back().type, AppMessageType::info);
    EXPECT_EQ(shownAnywhere<AppDialog>(), nullptr);
  }
  EXPECT_EQ(callCount(communicator::WT_COMMAND_HOUR_DATA), commands);
}

TEST_F(WorktimeGridRoad, TheWeekShowsOneCardPerRequiredDayAndItsTilesDelete) {
  openOnDay(QStringLiteral("2025-03-26T00:00:00"), 1);
  // Switches the entries view to the week through its provider.
  container().notifier(worktimeEntryViewModeProvider(kWorktimeTenant)).set(WorktimeEntryViewModeType::week);
  ASSERT_TRUE(pumpUntil([&] {
    // Waits for five day cards with the last one visible, so the strip is laid out before it is
    // read.
    return tab()->weekStrip()->isVisible() && tab()->dayCards().size() == 5 &&
           tab()->dayCards()[4]->isVisible();
  }));
  // In week mode the day grid is hidden.
  EXPECT_FALSE(tab()->entries()->isVisible());
  EXPECT_EQ(tab()->totalsCard()->title(), QStringLiteral("KW 12"));
  QStringList heads;
  for (QFrame* card : tab()->dayCards())
    heads << card->findChild<QLabel*>(QStringLiteral("dayCardName"))->text() + QLatin1Char(' ') +
                 card->findChild<QLabel*>(QStringLiteral("dayCardDate"))->text() + QLatin1Char(' ') +
                 card->findChild<QLabel*>(QStringLiteral("dayCardTotal"))->text();
  // Today's card is named 'Heute' instead of its weekday; Thursday and Friday have no entries and
  // show 0:00.
  EXPECT_EQ(heads, (QStringList{"Mo 24.3. 4:00", "Di 25.3. 8:24", "Heute 26.3. 2:00", "Do 27.3. 0:00",
                                "Fr 28.3. 0:00"}))
      << heads.join('|').toStdString();

  // Tuesday's holiday tile: no times, a delete icon while the pointer is over it.
  const auto tileOf = [&](int card) { return tab()->dayCards()[card]->findChild<WeekEntryTile*>(); };
  // tileOf looks the tile up on every call rather than keeping it, because a deleted entry's tile
  // goes away.
  WeekEntryTile* holiday = tileOf(1);
  ASSERT_TRUE(holiday);
  // Without times the tile shows placeholders for the times and the break.
  EXPECT_EQ(holiday->findChild<QLabel*>(QStringLiteral("tileTimes"))->text(), QStringLiteral("- - -"));
  EXPECT_EQ(holiday->findChild<QLabel*>(QStringLiteral("tileBreak"))->text(), QStringLiteral("Pause: -"));
  EXPECT_FALSE(holiday->cornerButton()->isVisible());
  // An enter event sent directly makes the tile show its hover-only corner button, which was
  // hidden just before.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), holiday->mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(holiday, &enter);
  EXPECT_TRUE(holiday->cornerButton()->isVisible());
  EXPECT_FALSE(holiday->isLocked());
  // Monday's approved entry gives a locked tile; Tuesday's holiday does not.
  EXPECT_TRUE(tileOf(0)->isLocked());  // Monday's entry is approved

  // Enter on a focused tile opens it in the form.
  holiday->setFocus();
  // Return on the focused tile opens the edit form, as the menu's edit item does in the grid.
  QTest::keyClick(holiday, Qt::Key_Return);
  QPointer<AppDialog> dialog;
  ASSERT_TRUE(pumpUntil([&] { return (dialog = shownAnywhere<AppDialog>()) != nullptr; }));
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Stundeneintrag ändern (25.3.2025)"));
  QTest::keyClick(dialog, Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([&] { return !dialog || !dialog->isVisible(); }));

  // Its icon deletes after asking.
  QTest::mouseClick(tileOf(1)->cornerButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return (dialog = shownAnywhere<AppDialog>()) != nullptr; }));
  clickButton(QStringLiteral("OK"));
  // Waits until Tuesday's card stands again, still one of five, with no tile: a day with required
  // hours keeps its card after its last entry is deleted.
  ASSERT_TRUE(pumpUntil([&] {
    return tab()->dayCards().size() == 5 && tab()->dayCards()[1]->isVisible() && tileOf(1) == nullptr;
  }));
  // Only 502 was deleted.
  EXPECT_EQ(deletedIds(), std::vector<int64_t>{502});
  EXPECT_EQ(tab()->dayCards()[1]->findChild<QLabel*>(QStringLiteral("dayCardTotal"))->text(),
            QStringLiteral("0:00"));

  // A card's add button opens the form for its day.
  QTest::mouseClick(tab()->dayCards()[3]->findChild<QToolButton*>(QStringLiteral("dayCardAdd")),
                    Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return (dialog = shownAnywhere<AppDialog>()) != nullptr; }));
  // The add form is titled with the card's date, 27 March, without the parentheses of the edit
  // title.
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Stundeneintrag hinzufügen 27.3.2025"));
  QTest::keyClick(dialog, Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([&] { return !dialog || !dialog->isVisible(); }));
}

// One entry of the hours' answer that the client cannot represent (a date no clock reaches, at
// either end of what the wire carries): it is left out and logged once, and the day shows its
// other entries, with no failure.
class WorktimeOutOfRangeEntry : public WorktimeGridRoad, public ::testing::WithParamInterface<int64_t> {};

// The parameter is the seconds of the entry's date; one instance uses the largest int64 and the
// other the smallest.
TEST_P(WorktimeOutOfRangeEntry, IsLeftOutAndTheOthersShow) {
  worktime::ProtoHourData planted;
  planted.set_id(990);
  planted.mutable_date()->set_seconds(GetParam());
  planted.set_workhours(1.0);
  planted.set_projectarticlename("Ausserhalb der Zeit");
  // Replaces the hours query's handler: the answer is the store's 'hours' filtered to the
  // requesting user, with the planted entry put first so the valid entries follow it.
  backend().registry().onQuery(
      communicator::WT_QUERY_STREAM_HOUR_DATA,
      [planted](const fake::RequestContext& context, const communicator::ProtoQuery& request) {
        std::vector<communicator::ProtoQuery> items = fake::reply::collection<worktime::ProtoHourData>(
            context, request, QStringLiteral("hours"),
            [&](const QJsonObject& record) { return record.value("userId").toInteger() == context.userId; });
        items.insert(items.begin(), fake::reply::item(request, planted));
        return items;
      });
  // The answer waits until the application's log record is there to take what it logs.
  fake::ActionFault held;
  // Holds the first hours answer only (times = 1) until it is released.
  held.hang = true;
  held.times = 1;
  backend().faults().setActionFault(communicator::WT_QUERY_STREAM_HOUR_DATA, held);
  openApp();
  ASSERT_TRUE(enterTab(kWorktimeTenant, AppTabId::worktime, QLocale(QStringLiteral("de_CH"))));
  // Waits up to 15 s until exactly one answer is held.
  ASSERT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 1; }, 15000));
  (void)container().read(debugLogProvider);
  // Releasing only after the log is read keeps the order the final check needs: the log is in
  // place first, then the answer that makes the mapper log.
  backend().faults().releaseHangs();
  ASSERT_TRUE(pumpUntil([&] { return tab() != nullptr; }, 15000));
  // Tuesday's holiday entry shows, after the entry left out.
  const auto tuesday = AppTime::parse(QStringLiteral("2025-03-25T00:00:00"));
  container().notifier(selectedWorktimeEntryDateProvider(kWorktimeTenant)).set(tuesday);
  ASSERT_TRUE(pumpUntil([&] {
    const HourModel* first = tab()->entriesModel()->hourAt(0);
    return tab()->entriesModel()->rowCount() == 1 && first && AppDate::isSameDay(first->date, tuesday) &&
           tab()->entries()->isVisible();
  }));
  // Column 4 holds the project and article of the remaining entry.
  EXPECT_EQ(tab()->entries()->model()->index(0, 4).data().toString(), QStringLiteral("Verwaltung / Ferien"));
  std::vector<int64_t> ids;
  // The hours provider holds the three demo entries of this user and not 990.
  for (const HourModel& hour : container().read(hoursProvider(kWorktimeTenant))) ids.push_back(hour.id);
  EXPECT_EQ(ids, (std::vector<int64_t>{501, 502, 503}));
  // No load failure is recorded for the work-time module and no failure panel shows, so one
  // unreadable entry does not fail the whole load.
  EXPECT_TRUE(container().read(moduleLoadFailureProvider(BootModule::worktime)(kWorktimeTenant)).isEmpty());
  EXPECT_EQ(shown<LoadFailurePanel>(), nullptr);
  // Logged once, for the one answer that carried it.
  EXPECT_EQ(callCount(communicator::WT_QUERY_STREAM_HOUR_DATA), 1);
  // Gathers the source of every log entry whose message contains 'übersprungen'; exactly one, from
  // WorktimeMapper, is expected.
  QStringList skipped;
  for (const DebugLogEntry& entry : container().read(debugLogProvider))
    if (entry.message.contains(QStringLiteral("übersprungen"))) skipped << entry.source;
  EXPECT_EQ(skipped, QStringList{QStringLiteral("WorktimeMapper")}) << skipped.join('|').toStdString();
}

// Runs the test once for each end of the int64 range.
INSTANTIATE_TEST_SUITE_P(Dates, WorktimeOutOfRangeEntry,
                         ::testing::Values(std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()));

}  // namespace
}  // namespace velmora::test
