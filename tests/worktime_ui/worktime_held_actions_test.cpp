// The work-time actions whose answer is still on its way when the user signs out or switches to the
// other parish: hour entries added, changed and deleted, and each step of the live recording.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "app/held_action_rounds.h"
#include "modules/worktime/presentation/tabs/worktime_tabs.h"
#include "modules/worktime/presentation/widgets/date_navigator_widgets.h"
#include "modules/worktime/presentation/widgets/worktime_live_controls.h"
#include "modules/worktime/presentation/widgets/worktime_project_selector.h"
#include "modules/worktime/presentation/work_input/worktime_input_content.h"
#include "modules/worktime/presentation/work_input_live/worktime_input_live_page.h"
#include "modules/worktime/presentation/work_input_live/worktime_live_project_selector.h"
#include "shared/dialogs/app_dialog.h"
#include "testing/fake_backend/data_store.h"
#include "worktime_app_fixture.h"

namespace velmora::test {
namespace {

class WorktimeHeldActions : public HeldActionRounds<WorktimeAppFixture> {
 protected:
  WorktimeEntriesTab* tab() const { return shown<WorktimeEntriesTab>(); }
  WorkingInputLiveContent* live() const { return shown<WorkingInputLiveContent>(); }
  QPushButton* mainButton() const {
    return live() && live()->controls() ? live()->controls()->mainButton() : nullptr;
  }
  QPushButton* clockOutButton() const {
    return live() && live()->controls() ? live()->controls()->clockOutButton() : nullptr;
  }
  void passMinutes(int minutes) {
    // Jumps to one second before the target and lets advance(1000) cover the last second, so the
    // move ends on an ordinary clock step; for 30 minutes that is setNow(now + 1799 s) and then
    // advance(1000).
    clock_.setNow(clock_.now().addSecs(minutes * 60 - 1));
    clock_.advance(1000);
  }
  // Needs the button enabled before the click, then waits until it reads `next` and is enabled
  // again; on a timeout the message carries the text the button actually shows.
  void clickMainUntil(const QString& next) {
    ASSERT_TRUE(pumpUntil([&] { return mainButton() && mainButton()->isEnabled(); }));
    QTest::mouseClick(mainButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return mainButton()->text() == next && mainButton()->isEnabled(); }))
        << mainButton()->text().toStdString();
  }
  // `daysBack` days before today, with its one entry (`id`) as the current row of the grid.
  void openDayBefore(int daysBack, int64_t id) {
    // The live content being visible shows that the tab has loaded; only then do the back clicks
    // move the day navigator.
    ASSERT_TRUE(pumpUntil([&] { return tab() && tab()->liveContent()->isVisible(); }));
    for (int day = 0; day < daysBack; ++day) QTest::mouseClick(tab()->dayNavigator()->backButton(), Qt::LeftButton);
    // Exactly one row, and it must carry `id`, so Return or Delete afterwards can only act on that
    // entry.
    ASSERT_TRUE(pumpUntil([&] {
      const HourModel* first = tab()->entriesModel()->hourAt(0);
      return tab()->entriesModel()->rowCount() == 1 && tab()->entries()->isVisible() && first && first->id == id;
    }));
    // Focus and a current index are both set because the callers press keys on the grid, and the
    // grid acts on its current row.
    tab()->entries()->setFocus();
    tab()->entries()->setCurrentIndex(tab()->entriesModel()->index(0, 0));
  }
  // Uses EXPECT because gtest's ASSERT macros cannot sit in a function that returns a value; on a
  // timeout it returns nullptr and the caller asserts on that.
  WorktimeInputContent* openedForm() {
    WorktimeInputContent* form = nullptr;
    EXPECT_TRUE(pumpUntil([&] { return (form = shownAnywhere<WorktimeInputContent>()) && form->isLoaded(); }));
    return form;
  }
  // The grid's remarks and the recording's state as the second parish shows them.
  QStringList leftovers() {
    // An empty list means neither an entry remark typed by the rounds nor a running, paused or
    // resumed recording can be seen.
    QStringList left;
    if (WorktimeEntriesTab* entries = tab()) {
      const QAbstractItemModel* grid = entries->entries()->model();
      // Every cell of every row is scanned, so the remark counts in whichever column the grid
      // shows it.
      for (int row = 0; row < grid->rowCount(); ++row)
        for (int column = 0; column < grid->columnCount(); ++column)
          if (grid->index(row, column).data().toString().contains(QStringLiteral("Nachgetragen")))
            left << grid->index(row, column).data().toString();
    }
    // "Start" is taken as the idle label; any other text means a recording is still in progress on
    // this screen.
    if (mainButton() && mainButton()->text() != QStringLiteral("Start"))
      left << QStringLiteral("recording: ") + mainButton()->text();
    return left;
  }
};

TEST_F(WorktimeHeldActions, AnActionWaitingWhenTheUserSignsOutOrSwitchesTheParishShowsNothingThere) {
  // Monday's work entry may be changed: it is not approved here.
  QJsonArray hours = backend().store().records(static_cast<int>(kWorktimeTenant), QStringLiteral("hours"));
  // Every object is written back, and only id 501 is changed, which lets the "changed" row open
  // that entry as editable.
  for (int index = 0; index < hours.size(); ++index) {
    QJsonObject hour = hours[index].toObject();
    if (hour.value(QStringLiteral("id")).toInt() == 501) hour.insert(QStringLiteral("approval"), false);
    hours[index] = hour;
  }
  // A snapshot of the recordings, written back together with the hours by the restore lambda.
  const QJsonArray timers =
      backend().store().records(static_cast<int>(kWorktimeTenant), QStringLiteral("liveTimers"));
  // Captured once so each round starts from the same moment, even though the recording rows move
  // the clock forward.
  const QDateTime now = clock_.now();
  const std::vector<HeldActionRow> rows = {
      {"hour entry added", communicator::WT_COMMAND_HOUR_DATA,
       [this] {
         QAbstractButton* add = nullptr;
         ASSERT_TRUE(pumpUntil(
             [&] { return (add = button(QStringLiteral("Stundeneintrag hinzufügen"))) && add->isEnabled(); }));
         QTest::mouseClick(add, Qt::LeftButton);
         WorktimeInputContent* form = openedForm();
         ASSERT_TRUE(form);
         ASSERT_NO_FATAL_FAILURE(chooseTotalOnly(form));
         // Two hours on time field 3; the form test shows that two hours fit on this day, so the
         // save button becomes enabled.
         form->pickTime(3, {2, 0});
         form->remarkField()->setFocus();
         // This remark is what leftovers() looks for in the grid.
         QTest::keyClicks(form->remarkField(), QStringLiteral("Nachgetragen"));
         ASSERT_TRUE(pumpUntil([&] { return form->saveButton()->isEnabled(); }));
         QTest::mouseClick(form->saveButton(), Qt::LeftButton);
       }},
      {"hour entry changed", communicator::WT_COMMAND_HOUR_DATA,
       [this] {
         // Monday's work entry, no longer approved for the test.
         openDayBefore(2, 501);
         // Return on the current row opens that entry in the form.
         QTest::keyClick(tab()->entries(), Qt::Key_Return);
         WorktimeInputContent* form = openedForm();
         ASSERT_TRUE(form);
         ASSERT_TRUE(pumpUntil([&] { return form->remarkField()->isVisible(); }));
         form->remarkField()->setFocus();
         QTest::keyClicks(form->remarkField(), QStringLiteral("Nachgetragen"));
         ASSERT_TRUE(pumpUntil([&] { return form->saveButton()->isEnabled(); }));
         QTest::mouseClick(form->saveButton(), Qt::LeftButton);
       }},
      {"hour entry deleted after the question", communicator::WT_COMMAND_HOUR_DATA,
       [this] {
         openDayBefore(1, 502);
         // Any dialog that has an "OK" button gets it clicked, which answers the delete question
         // without a user.
         AppDialog::setResponder([](AppDialog* dialog) {
           if (QAbstractButton* ok = dialog->button(QStringLiteral("OK"))) ok->click();
         });
         QTest::keyClick(tab()->entries(), Qt::Key_Delete);
       }},
      {"recording started", communicator::WT_COMMAND_LIVE_TIMER,
       [this] {
         // From idle, one click on the main button starts the recording.
         ASSERT_TRUE(pumpUntil([&] { return mainButton() && mainButton()->isEnabled(); }));
         QTest::mouseClick(mainButton(), Qt::LeftButton);
       }},
      {"recording paused", communicator::WT_COMMAND_LIVE_TIMER,
       [this] { QTest::mouseClick(mainButton(), Qt::LeftButton); },
       [this] {
         clickMainUntil(QStringLiteral("Pause"));
         passMinutes(30);
       }},
      {"recording resumed", communicator::WT_COMMAND_LIVE_TIMER,
       [this] { QTest::mouseClick(mainButton(), Qt::LeftButton); },
       [this] {
         clickMainUntil(QStringLiteral("Pause"));
         passMinutes(30);
         clickMainUntil(QStringLiteral("Fortsetzen"));
         passMinutes(15);
       }},
      {"clock-out", communicator::WT_COMMAND_FINALIZE_LIVE_TIMER,
       [this] { QTest::mouseClick(clockOutButton(), Qt::LeftButton); },
       [this] {
         clickMainUntil(QStringLiteral("Pause"));
         passMinutes(60);
       }},
      {"another project for the recording", communicator::WT_COMMAND_FINALIZE_LIVE_TIMER,
       [this] {
         QTest::mouseClick(live()->projectButton(), Qt::LeftButton);
         WorktimeLiveProjectSelector* chooser = nullptr;
         ASSERT_TRUE(
             pumpUntil([&] { return (chooser = shownAnywhere<WorktimeLiveProjectSelector>()) != nullptr; }));
         QComboBox* project = chooser->selector()->combo(0);
         const int verwaltung = project->findText(QStringLiteral("Verwaltung"));
         ASSERT_GE(verwaltung, 0);
         project->setCurrentIndex(verwaltung);
         // setCurrentIndex alone does not emit activated, which Qt only emits on user interaction,
         // so the signal is sent by hand to drive the selector's reaction.
         emit project->activated(verwaltung);
         QComboBox* article = chooser->selector()->combo(3);
         // Three articles appear only once the project choice has loaded the list; picking earlier
         // would find nothing.
         ASSERT_TRUE(pumpUntil([&] { return article->count() == 3; }));
         const int weiterbildung = article->findText(QStringLiteral("Weiterbildung"));
         article->setCurrentIndex(weiterbildung);
         emit article->activated(weiterbildung);
         ASSERT_TRUE(pumpUntil([&] { return chooser->confirmButton()->isEnabled(); }));
         QTest::mouseClick(chooser->confirmButton(), Qt::LeftButton);
       },
       [this] {
         clickMainUntil(QStringLiteral("Pause"));
         passMinutes(30);
       }},
  };
  // The three lambdas: open the app with the clock and hours reset, report what is still visible,
  // and restore hours and recordings in the store.
  runHeldActionRounds(rows, HeldActionScreens{
                                [this, now, hours] {
                                  // Resets the clock, because recording rows move it by up to an
                                  // hour.
                                  clock_.setNow(now);
                                  backend().store().put(static_cast<int>(kWorktimeTenant), QStringLiteral("hours"),
                                                        hours);
                                  openWorktime();
                                },
                                [this] { return leftovers(); },
                                [this, hours, timers] {
                                  const int tenant = static_cast<int>(kWorktimeTenant);
                                  backend().store().put(tenant, QStringLiteral("hours"), hours);
                                  backend().store().put(tenant, QStringLiteral("liveTimers"), timers);
                                }});
}

}  // namespace
}  // namespace velmora::test
