// Saving the hour entry form against the fake backend: what a new and a changed entry send and
// leave in the store, what a refused save tells the form, and that two saves at once are checked
// one after the other.
#include <gtest/gtest.h>

#include "live_timer_scope_fixture.h"
#include "modules/worktime/state/hour_entry_actions.h"
#include "support/run_task.h"
#include "testing/fake_backend/fault_injector.h"

namespace velmora::test {
namespace {

// Each test starts on Wednesday 4 June 2025 at 10:00 with tenant 15 opened. The helpers build a
// form, run one save to its end, and read back the hour commands the fake backend recorded.
class HourEntrySaveTest : public LiveTimerScopeFixture {
 protected:
  void SetUp() override {
    LiveTimerScopeFixture::SetUp();
    // Fixing "now" here puts the forms' Monday, 2 June, two days in the past for every test.
    setNow("2025-06-04T10:00:00+02:00");
    openTenant(15);
  }

  // A work entry on Monday 2 June 2025 from `from` to `to`.
  static WorktimeInputState workForm(TimeOfDay from, TimeOfDay to, int64_t hourDataId = 0) {
    WorktimeInputState form;
    form.selectedProject = ProjectModel{1, QStringLiteral("Seelsorge")};
    form.selectedProjectStructure = ProjectStructureModel{11, QStringLiteral("Pfarrei"), 1};
    form.selectedProjectArticle = ProjectArticleModel{41, QStringLiteral("Gottesdienst"), 11,
                                                      21, QStringLiteral("produktiv"),    QString()};
    form.hourDataId = hourDataId;
    form.selectedDate = AppTime::dateTime(2025, 6, 2);
    form.startTime = from;
    form.endTime = to;
    // Minutes come from the hour and minute differences, so 08:00 to 12:00 gives 240, which
    // becomes {4, 0}. The end is assumed to be later on the same day.
    const int minutes = (to.hour - from.hour) * 60 + to.minute - from.minute;
    form.totalHours = {minutes / 60, minutes % 60};
    form.uiHelperTimeSpacewithBreak = true;
    form.maxWorkHoursPerDay = 10.0;
    form.config = WorktimeConfigModel{15, 7, 10.0, 50};
    return form;
  }

  std::shared_ptr<HourEntryActions> hourActions() {
    return scope().read(hourEntryActionsProvider(kTimerTenant));
  }
  std::pair<bool, QString> save(const WorktimeInputState& form, const QString& comment = QString()) {
    // `run` drives the `saveInput` task to completion and returns its (saved, message) pair.
    // Below, a success always comes with an empty message.
    return run(hourActions()->saveInput(form, comment, 0));
  }
  std::vector<communicator::ProtoOperation> hourCommands() {
    std::vector<communicator::ProtoOperation> operations;
    // Only hour-data calls that carry a command are kept, in the order they were sent, so a test
    // can check the exact sequence of operations.
    for (const auto& call : backend().recorder().calls()) {
      if (call.action() == communicator::WT_COMMAND_HOUR_DATA && call.command) {
        operations.push_back(call.command->operation());
      }
    }
    return operations;
  }
};

TEST_F(HourEntrySaveTest, ANewEntryIsAddedAndAChangedOneUpdated) {
  // With `hourDataId` 0 the form is a new entry. The backend assigns a nonzero id, and the client
  // store must hold that same id.
  EXPECT_EQ(save(workForm({8, 0}, {12, 0}), QStringLiteral("Predigt")), std::make_pair(true, QString()));
  ASSERT_EQ(backendHours().size(), 1u);
  const int64_t id = backendHours()[0].id();
  EXPECT_NE(id, 0);
  EXPECT_EQ(backendHours()[0].starttime().seconds(), 8 * 3600);
  EXPECT_EQ(backendHours()[0].endtime().seconds(), 12 * 3600);
  EXPECT_DOUBLE_EQ(backendHours()[0].workhours(), 4.0);
  EXPECT_EQ(backendHours()[0].comment(), "Predigt");
  ASSERT_EQ(clientHours().size(), 1u);
  EXPECT_EQ(clientHours()[0].id, id);

  // Passing the assigned id back turns the same form into a change of that entry. Moving the end
  // to 11:00 leaves 3 hours.
  EXPECT_EQ(save(workForm({8, 0}, {11, 0}, id)), std::make_pair(true, QString()));
  ASSERT_EQ(backendHours().size(), 1u);
  EXPECT_EQ(backendHours()[0].id(), id);
  EXPECT_EQ(backendHours()[0].endtime().seconds(), 11 * 3600);
  ASSERT_EQ(clientHours().size(), 1u);
  EXPECT_DOUBLE_EQ(clientHours()[0].workHours, 3.0);
  // Exactly two commands are expected: an add for the first save and an update for the second.
  // This shows the id alone picks the operation.
  EXPECT_EQ(hourCommands(), (std::vector{communicator::CRUD_ADD, communicator::CRUD_UPDATE}));
  EXPECT_TRUE(errors.empty());
}

TEST_F(HourEntrySaveTest, ARefusedSaveTellsTheFormWhyAndKeepsTheStore) {
  struct Case {
    const char* name;
    int grpcStatus;
    int errorCode;
    const char* errorMessage;
    const char* message;  // what the form shows
  };
  // The first row has gRPC status OK but a validation error code, and the backend's own text
  // reaches the form. The second row is a transport failure, which produces the form's generic
  // sentence.
  const Case cases[] = {
      {"the backend's own message", grpc::StatusCode::OK, communicator::VALIDATION_FAILED,
       "Periode abgeschlossen", "Periode abgeschlossen"},
      {"a transport failure", grpc::StatusCode::INTERNAL, 0, "",
       "Arbeitszeit konnte nicht verarbeitet werden."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The errors are cleared per row so that each row's expectation sees only the error its own
    // save raised.
    errors.clear();
    fake::ActionFault fault;
    fault.grpcStatus = c.grpcStatus;
    fault.errorCode = c.errorCode;
    fault.errorMessage = c.errorMessage;
    // The fault fires once, so it cannot leak into the next row or into the grid check further
    // down.
    fault.times = 1;
    backend().faults().setActionFault(communicator::WT_COMMAND_HOUR_DATA, fault);
    const auto [saved, message] = save(workForm({8, 0}, {12, 0}));
    EXPECT_FALSE(saved);
    EXPECT_EQ(message, QString::fromUtf8(c.message));
    EXPECT_EQ(errors, std::vector<QString>{QString::fromUtf8(c.message)});
    EXPECT_TRUE(clientHours().empty());
  }

  // A form the checks refuse sends nothing.
  const auto before = hourCommands().size();
  // A start of 08:05 is off the 15-minute grid. The refusal happens before any command is sent, so
  // the recorded count stays the same.
  WorktimeInputState offGrid = workForm({8, 0}, {12, 0});
  offGrid.startTime = {8, 5};
  EXPECT_EQ(
      save(offGrid),
      std::make_pair(false, QStringLiteral("Die Minuten müssen dem konfigurierten Intervall von 15 Minuten "
                                           "entsprechen.")));
  EXPECT_EQ(hourCommands().size(), before);
}

TEST_F(HourEntrySaveTest, TwoSavesAtOnceAreCheckedOneAfterTheOther) {
  std::optional<std::pair<bool, QString>> first;
  std::optional<std::pair<bool, QString>> second;
  auto actions = hourActions();
  // Both tasks start at once. Each one awaits its own save and stores the pair, so the pump below
  // can wait until both have finished.
  auto saveInto = [&](std::optional<std::pair<bool, QString>>& into,
                      WorktimeInputState form) -> QCoro::Task<void> {
    auto saving = actions->saveInput(std::move(form), QString(), 0);
    into = co_await std::move(saving);
  };
  // Both periods overlap; the second is checked only once the first is in the store.
  auto a = saveInto(first, workForm({8, 0}, {12, 0}));
  // The period 10:00 to 11:00 lies inside the first save's 08:00 to 12:00.
  auto b = saveInto(second, workForm({10, 0}, {11, 0}));
  ASSERT_TRUE(pumpUntil([&] { return first && second; }, 10000));
  EXPECT_EQ(*first, std::make_pair(true, QString()));
  // The second save can only be refused as already booked if its check ran after the first entry
  // reached the store.
  EXPECT_EQ(*second, std::make_pair(false, QStringLiteral("Der ausgewählte Zeitraum ist schon gebucht.")));
  EXPECT_EQ(backendHours().size(), 1u);
  EXPECT_EQ(clientHours().size(), 1u);
}

}  // namespace
}  // namespace velmora::test
