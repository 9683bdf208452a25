// The entry form in its dialog, driven as a user does: a refused save keeps the dialog with
// everything entered and shows the rule's sentence; a valid save books the entry and closes it.
#include <gtest/gtest.h>

#include <QApplication>

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <functional>
#include <optional>

#include "core/providers/error_bus.h"
#include "core/providers/super_global_provider.h"
#include "core/shell/app_message/app_message_card.h"
#include "core/shell/app_message/app_message_provider.h"
#include "modules/worktime/presentation/tabs/worktime_tabs.h"
#include "modules/worktime/presentation/widgets/date_navigator_widgets.h"
#include "modules/worktime/presentation/widgets/worktime_project_selector.h"
#include "modules/worktime/presentation/work_input/worktime_input_content.h"
#include "modules/worktime/state/worktime_input_provider.h"
#include "shared/controls/super_time_picker/super_time_picker.h"
#include "shared/dialogs/app_dialog.h"
#include "support/question_answers.h"
#include "testing/fake_backend/data_store.h"
#include "testing/fake_backend/fault_injector.h"
#include "wire/any_packing.h"
#include "worktime.pb.h"
#include "worktime_app_fixture.h"

namespace velmora::test {
namespace {

class WorktimeInputFormRoad : public WorktimeAppFixture {
 protected:
  WorktimeInputContent* openForm(const QString& action) {
    QAbstractButton* add = nullptr;
    // Returns nullptr instead of asserting so that it can return a value; every caller asserts on
    // the result.
    if (!pumpUntil([&] { return (add = button(action)) && add->isEnabled(); })) return nullptr;
    QTest::mouseClick(add, Qt::LeftButton);
    WorktimeInputContent* form = nullptr;
    if (!pumpUntil([&] { return (form = shownAnywhere<WorktimeInputContent>()) && form->isLoaded(); }))
      return nullptr;
    return form;
  }
  QStringList messages() {
    QStringList out;
    // Only the message texts are kept, so tests can check membership and count duplicates.
    for (const AppMessage& m : container().read(appMessageBusProvider)) out << m.message;
    return out;
  }
  // The form's work fields with start and end.
  static void chooseFromTo(WorktimeInputContent* form) {
    ASSERT_TRUE(pumpUntil([&] { return form->workForm()->isVisible(); }));
    // Checked means start-and-end mode; the box is only clicked when it is unchecked, so calling
    // this twice leaves it checked.
    auto* mode = form->findChild<QCheckBox*>(QStringLiteral("worktimeInputMode"));
    ASSERT_TRUE(mode);
    if (!mode->isChecked()) {
      // The click lands 6 px from the left edge at mid height, not in the widget's centre.
      QTest::mouseClick(mode, Qt::LeftButton, {}, QPoint(6, mode->height() / 2));
      ASSERT_TRUE(pumpUntil([&] { return mode->isChecked(); }));
    }
    // Field 0 being visible and enabled shows the start and end buttons have replaced the
    // total-only field.
    ASSERT_TRUE(
        pumpUntil([&] { return form->timeButton(0)->isVisible() && form->timeButton(0)->isEnabled(); }));
  }
  // Opens the picker of a time button with a click and waits for its wheels to take the keys.
  SuperTimePicker* openPicker(WorktimeInputContent* form, int which) {
    QTest::mouseClick(form->timeButton(which), Qt::LeftButton);
    SuperTimePicker* picker = nullptr;
    // The pumpUntil result is ignored and the focus is checked again below, so a picker without
    // keyboard focus gives nullptr.
    pumpUntil([&] { return (picker = shownAnywhere<SuperTimePicker>()) && picker->hourWheel()->hasFocus(); });
    return picker && picker->hourWheel()->hasFocus() ? picker : nullptr;
  }
  // Keys as the user types them: to whatever has the keyboard focus.
  static void press(const QString& keys) {
    // Each character goes through toLatin1, so only Latin-1 text such as digits and ':' can be
    // typed this way.
    for (const QChar c : keys) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
  }
  static void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
};

TEST_F(WorktimeInputFormRoad, ARefusedSaveKeepsTheFormAndAValidOneBooksAndCloses) {
  openWorktime();
  WorktimeInputContent* form = openForm(QStringLiteral("Stundeneintrag hinzufügen"));
  ASSERT_TRUE(form);
  QPointer<AppDialog> dialog = qobject_cast<AppDialog*>(form->window());
  ASSERT_TRUE(dialog);
  // The last productive entry's article is preselected: the work fields show.
  ASSERT_TRUE(pumpUntil([&] { return form->workForm()->isVisible(); }));
  // Index 3 of the selector is the article combo; the same index is read in the other tests.
  EXPECT_EQ(form->projectSelector()->combo(3)->currentText(), QStringLiteral("Gottesdienst"));
  // Work with a total only.
  ASSERT_NO_FATAL_FAILURE(chooseTotalOnly(form));
  // Nine hours on a day that already has two: more than the day's ten.
  form->pickTime(3, {9, 0});
  ASSERT_TRUE(pumpUntil([&] { return form->timeButton(3)->text() == QStringLiteral("09:00"); }));
  form->remarkField()->setFocus();
  QTest::keyClicks(form->remarkField(), QStringLiteral("Predigt"));
  // The count before saving lets the check after the refusal show that nothing was sent.
  const int commands = callCount(communicator::WT_COMMAND_HOUR_DATA);
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  const QString rule = QStringLiteral("Die maximale Anzahl Stunden pro Tag kann nicht überschritten werden.");
  // On a timeout all messages are printed joined with '|'.
  ASSERT_TRUE(pumpUntil([&] { return messages().contains(rule); })) << messages().join('|').toStdString();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(form->remarkField()->toPlainText(), QStringLiteral("Predigt"));
  EXPECT_EQ(form->timeButton(3)->text(), QStringLiteral("09:00"));
  // The refusal comes from the form itself, so the backend command count stays the same.
  EXPECT_EQ(callCount(communicator::WT_COMMAND_HOUR_DATA), commands);

  // Two hours fit: the entry is booked with the remark and the dialog closes.
  form->pickTime(3, {2, 0});
  ASSERT_TRUE(pumpUntil([&] { return form->saveButton()->isEnabled(); }));
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  // A QPointer becomes null if the dialog is deleted, so both a deleted and a hidden dialog count
  // as closed.
  ASSERT_TRUE(pumpUntil([&] { return !dialog || !dialog->isVisible(); }));
  // Exactly one command: the booking, and no extra send left over from the refused attempt.
  EXPECT_EQ(callCount(communicator::WT_COMMAND_HOUR_DATA), commands + 1);
  bool booked = false;
  // Any stored hour carrying the remark counts as the booking; the store is read directly, not the
  // grid.
  for (const auto& value :
       backend().store().records(static_cast<int>(kWorktimeTenant), QStringLiteral("hours")))
    if (value.toObject().value(QStringLiteral("comment")).toString() == QStringLiteral("Predigt"))
      booked = true;
  EXPECT_TRUE(booked);
}

// The time pickers take the keyboard as the appointment editor's time fields do: a typed time
// ("0930", "9:30", "930") turns the wheels and Enter takes it, Up and Down turn the wheel with the
// focus, Left and Right move between the wheels; a text that names no time takes nothing.
TEST_F(WorktimeInputFormRoad, TheTimePickersTakeTypedTimesArrowKeysAndEnter) {
  openWorktime();
  WorktimeInputContent* form = openForm(QStringLiteral("Stundeneintrag hinzufügen"));
  ASSERT_TRUE(form);
  ASSERT_NO_FATAL_FAILURE(chooseFromTo(form));
  struct Case {
    int field;
    const char* typed;
    const char* shown;
  };
  // Trace: "715" gives 07:15 and "8" gives 08:00; the last case for field 0 is "8", so field 0
  // shows 08:00 when the invalid text is tried later.
  const Case cases[] = {
      {0, "0930", "09:30"}, {1, "9:30", "09:30"}, {1, "1745", "17:45"},
      {0, "715", "07:15"},  {0, "8", "08:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    SuperTimePicker* picker = openPicker(form, c.field);
    ASSERT_TRUE(picker);
    QPointer<QWidget> dialog = picker->window();
    press(QString::fromLatin1(c.typed));
    press(Qt::Key_Return);
    // Enter must close the picker's window; QPointer also covers a window that is deleted on
    // close.
    ASSERT_TRUE(pumpUntil([&] { return !dialog || !dialog->isVisible(); })) << "Enter takes the time";
    ASSERT_TRUE(pumpUntil([&] { return form->timeButton(c.field)->text() == QString::fromLatin1(c.shown); }))
        << form->timeButton(c.field)->text().toStdString();
  }

  // The arrows: an hour back on the hour wheel, then a step on the minute wheel.
  SuperTimePicker* picker = openPicker(form, 1);
  ASSERT_TRUE(picker);
  QPointer<QWidget> dialog = picker->window();
  // The picker is reopened on field 1, whose last case left 17:45 if the picker opens on the
  // button's time.
  const TimeOfDay opened = picker->state().selectedTime();
  press(Qt::Key_Up);
  // Up sets the hour one back with wrap-around: 17 gives 16, and 0 gives 23 because (0 + 23) % 24
  // = 23.
  EXPECT_EQ(picker->state().selectedTime().hour, (opened.hour + 23) % 24);
  EXPECT_EQ(picker->state().selectedTime().minute, opened.minute);
  press(Qt::Key_Right);
  EXPECT_TRUE(picker->minuteWheel()->hasFocus());
  press(Qt::Key_Down);
  const TimeOfDay stepped = picker->state().selectedTime();
  EXPECT_EQ(stepped.hour, (opened.hour + 23) % 24);
  // Only a change is required, because the size of the minute step is not fixed here.
  EXPECT_NE(stepped.minute, opened.minute) << "the minute wheel turned";
  press(Qt::Key_Left);
  EXPECT_TRUE(picker->hourWheel()->hasFocus());
  press(Qt::Key_Return);
  ASSERT_TRUE(pumpUntil([&] { return !dialog || !dialog->isVisible(); }));
  // Zero-padded to two digits on both sides, e.g. hour 6 and minute 5 give "06:05".
  const QString shown = QStringLiteral("%1:%2")
                            .arg(stepped.hour, 2, 10, QLatin1Char('0'))
                            .arg(stepped.minute, 2, 10, QLatin1Char('0'));
  ASSERT_TRUE(pumpUntil([&] { return form->timeButton(1)->text() == shown; }));

  // A text that names no time: Enter takes nothing, Escape leaves the time as it was.
  picker = openPicker(form, 0);
  ASSERT_TRUE(picker);
  dialog = picker->window();
  // "2560" would need hour 25 and minute 60, so the text names no time.
  press(QStringLiteral("2560"));
  press(Qt::Key_Return);
  // A fixed number of event turns rather than pumpUntil, because the expected outcome is that
  // nothing changes.
  for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
  EXPECT_TRUE(dialog && dialog->isVisible());
  press(Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([&] { return !dialog || !dialog->isVisible(); }));
  // Escape discards the picker, so field 0 keeps the 08:00 set by the last typed case.
  EXPECT_EQ(form->timeButton(0)->text(), QStringLiteral("08:00"));
}

// The entry form asks before what was entered goes: Escape and the dialog's own close ask
// "Ungespeicherte Änderungen verwerfen?"; "Abbrechen" keeps the form, "Verwerfen" closes it, and
// nothing is booked. A form left as it was opened closes at once.
TEST_F(WorktimeInputFormRoad, ClosingWithEnteredDataAsksToKeepOrDiscard) {
  openWorktime();
  // Created before the form opens so every question asked during the test is recorded.
  QuestionAnswers questions;
  WorktimeInputContent* form = openForm(QStringLiteral("Stundeneintrag hinzufügen"));
  ASSERT_TRUE(form);
  QPointer<AppDialog> dialog = qobject_cast<AppDialog*>(form->window());
  ASSERT_TRUE(pumpUntil([&] { return form->workForm()->isVisible(); }));
  // A form left as it was opened closes on Escape without any question.
  QTest::keyClick(dialog, Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([&] { return !dialog || !dialog->isVisible(); }));
  EXPECT_TRUE(questions.asked().isEmpty());

  form = openForm(QStringLiteral("Stundeneintrag hinzufügen"));
  ASSERT_TRUE(form);
  dialog = qobject_cast<AppDialog*>(form->window());
  ASSERT_TRUE(pumpUntil([&] { return form->workForm()->isVisible(); }));
  form->remarkField()->setFocus();
  QTest::keyClicks(form->remarkField(), QStringLiteral("Predigt"));
  // Counted so the final check shows that discarding books nothing.
  const int commands = callCount(communicator::WT_COMMAND_HOUR_DATA);
  struct Way {
    const char* name;
    std::function<void()> close;
  };
  const std::vector<Way> ways = {
      {"Escape", [&] { QTest::keyClick(form->remarkField(), Qt::Key_Escape); }},
      {"the dialog's close button",
       [&] {
         QTest::mouseClick(dialog->findChild<QToolButton*>(QStringLiteral("dialogClose")), Qt::LeftButton);
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    // Each way must ask and be answered with cancel, leaving the dialog open with the remark.
    ASSERT_TRUE(questions.cancelledDiscardOn(way.close)) << questions.asked().join('|').toStdString();
    ASSERT_TRUE(dialog && dialog->isVisible()) << "the form stays";
    EXPECT_EQ(form->remarkField()->toPlainText(), QStringLiteral("Predigt"));
  }
  // Both cancels came first, so this third question gets "Verwerfen".
  questions.answer(QStringLiteral("Verwerfen"));
  QTest::keyClick(form->remarkField(), Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([&] { return (!dialog || !dialog->isVisible()) && questions.allGone(); }));
  // Two cancelled questions plus the discarded one: exactly three.
  EXPECT_EQ(questions.asked().size(), 3);
  EXPECT_EQ(callCount(communicator::WT_COMMAND_HOUR_DATA), commands);
}

// A save the backend refuses is told once: the form's message, while the error log keeps the
// refusal (it used to show on the error bus as well, as a second card with the same text).
TEST_F(WorktimeInputFormRoad, ASaveTheBackendRefusesIsToldOnce) {
  struct Case {
    const char* name;
    int grpcStatus;
    int errorCode;
    const char* errorMessage;
    const char* shown;
  };
  // A refusal with gRPC OK but an error code shows the backend's message; a transport failure
  // (INTERNAL, no code) shows the form's own text.
  const Case cases[] = {
      {"the backend's own message", grpc::StatusCode::OK, communicator::VALIDATION_FAILED, "Periode abgeschlossen",
       "Periode abgeschlossen"},
      {"a transport failure", grpc::StatusCode::INTERNAL, 0, "", "Arbeitszeit konnte nicht verarbeitet werden."},
  };
  openWorktime();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorktimeInputContent* form = openForm(QStringLiteral("Stundeneintrag hinzufügen"));
    ASSERT_TRUE(form);
    QPointer<AppDialog> dialog = qobject_cast<AppDialog*>(form->window());
    ASSERT_NO_FATAL_FAILURE(chooseTotalOnly(form));
    form->pickTime(3, {1, 0});
    ASSERT_TRUE(pumpUntil([&] { return form->saveButton()->isEnabled(); }));

    fake::ActionFault fault;
    fault.grpcStatus = c.grpcStatus;
    fault.errorCode = c.errorCode;
    fault.errorMessage = c.errorMessage;
    // times = 1 limits the fault to one call, so the next case's save is not refused by this one.
    fault.times = 1;
    backend().faults().setActionFault(communicator::WT_COMMAND_HOUR_DATA, fault);
    const int before = callCount(communicator::WT_COMMAND_HOUR_DATA);
    // The log size before the save; the refusal must add exactly one entry.
    const int logged = static_cast<int>(container().read(errorLogProvider).size());
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    const QString shown = QString::fromUtf8(c.shown);
    // The save button being enabled again shows that the form has finished handling the refusal.
    ASSERT_TRUE(pumpUntil([&] { return messages().contains(shown) && form->saveButton()->isEnabled(); }))
        << messages().join('|').toStdString();
    // Flushing and extra event turns let any late second message arrive before the counts are
    // checked.
    container().flush();
    for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
    EXPECT_EQ(callCount(communicator::WT_COMMAND_HOUR_DATA), before + 1);
    EXPECT_EQ(messages().count(shown), 1) << messages().join('|').toStdString();
    // Told over the dialog the user looks at, once.
    int cards = 0;
    // Only visible cards that belong to their own top-level window count, so one card shown twice
    // in the tree is not counted twice.
    for (QWidget* top : QApplication::topLevelWidgets())
      for (AppMessageCard* card : top->findChildren<AppMessageCard*>())
        if (card->window() == top && card->isVisible() && card->message().message == shown) ++cards;
    EXPECT_EQ(cards, 1);
    const auto log = container().read(errorLogProvider);
    EXPECT_EQ(static_cast<int>(log.size()), logged + 1) << "the refusal is kept in the error log";
    EXPECT_TRUE(dialog && dialog->isVisible());

    // The next case starts without this one's message and form.
    for (const AppMessage& m : container().read(appMessageBusProvider))
      container().notifier(appMessageBusProvider).dismiss(m.id);
    dialog->reject();
    ASSERT_TRUE(pumpUntil([&] { return !dialog || !dialog->isVisible(); }));
  }
}

TEST_F(WorktimeInputFormRoad, TheAbsenceActionPreselectsAnAbsenceWithTheDateRange) {
  openWorktime();
  // Switches the tree to absences, which enables the absence action and the time-off form.
  clickTreeRow(QStringLiteral("Absenzen"));
  WorktimeInputContent* form = openForm(QStringLiteral("Absenzeneintrag hinzufügen"));
  ASSERT_TRUE(form);
  ASSERT_TRUE(pumpUntil([&] { return form->timeOffForm()->isVisible(); }));
  EXPECT_EQ(form->projectSelector()->combo(3)->currentText(), QStringLiteral("Arztbesuch"));
  auto* from = form->findChild<QLabel*>(QStringLiteral("worktimeInputRangeFrom"));
  // The range label fills in after loading, so the test waits for the date text.
  ASSERT_TRUE(pumpUntil([&] { return from->text().contains(QStringLiteral("26.03.2025")); }))
      << from->text().toStdString();
  QPointer<QWidget> window = form->window();
  QTest::keyClick(window, Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([&] { return !window || !window->isVisible(); }));
}

}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

TEST_F(WorktimeInputFormRoad, AnApprovedEntryOpensBlockedWithoutSaving) {
  openWorktime();
  WorktimeEntriesTab* tab = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return (tab = shown<WorktimeEntriesTab>()) != nullptr; }));
  // Monday's entry is approved.
  QTest::mouseClick(tab->dayNavigator()->backButton(), Qt::LeftButton);
  QTest::mouseClick(tab->dayNavigator()->backButton(), Qt::LeftButton);
  // The label and the row count together confirm that Monday's data has loaded, not just the
  // navigator text.
  ASSERT_TRUE(pumpUntil([&] {
    return tab->dayNavigator()->labelText() == QStringLiteral("Montag, 24. März 2025") &&
           tab->entriesModel()->rowCount() == 1;
  })) << tab->dayNavigator()->labelText().toStdString();
  tab->entries()->setFocus();
  tab->entries()->setCurrentIndex(tab->entriesModel()->index(0, 0));
  // Enter on the current row opens the approved entry; the form still loads its values for
  // display.
  QTest::keyClick(tab->entries(), Qt::Key_Enter);
  WorktimeInputContent* form = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return (form = shownAnywhere<WorktimeInputContent>()) && form->isLoaded(); }));
  ASSERT_TRUE(pumpUntil([&] { return form->workForm()->isVisible(); }));
  EXPECT_EQ(form->projectSelector()->combo(3)->currentText(), QStringLiteral("Gottesdienst"));
  // Selector and work form are disabled and Save is hidden: the entry can be viewed but not saved.
  EXPECT_FALSE(form->projectSelector()->isEnabled());
  EXPECT_FALSE(form->workForm()->isEnabled());
  EXPECT_FALSE(form->saveButton()->isVisible());
  EXPECT_EQ(form->remarkField()->toPlainText(), QStringLiteral("Sonntagsgottesdienst vorbereitet"));
  QPointer<QWidget> window = form->window();
  QTest::keyClick(window, Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([&] { return !window || !window->isVisible(); }));
}

// An entry whose hours or times the form shows rounded to the minute (hours a hair above two, a
// start and end half a minute past the minute): a save that changes only the remark sends them
// back exactly as the server has them.
TEST_F(WorktimeInputFormRoad, HoursAndTimesLeftAloneGoBackAsTheyCame) {
  struct Case {
    const char* name;
    double hours;
    std::optional<int64_t> startSeconds;
    std::optional<int64_t> endSeconds;
  };
  // The first case stores hours just above two; the second stores start and end 30 s past 08:00
  // and 10:00, i.e. 30630 s and 36030 s.
  const std::vector<Case> cases = {
      {"hours off the minute", 2.0000001, std::nullopt, std::nullopt},
      {"times off the minute", 2.0, 8 * 3600 + 30, 10 * 3600 + 30},
  };
  QJsonArray records = backend().store().records(static_cast<int>(kWorktimeTenant), QStringLiteral("hours"));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Ids start at 9100 and go up by the case index, so each case finds its own row.
    QJsonObject record{{QStringLiteral("id"), static_cast<int>(9100 + i)},
                       {QStringLiteral("userId"), 4711},
                       {QStringLiteral("date"), QStringLiteral("2025-03-26T11:00:00Z")},
                       {QStringLiteral("projectStructureId"), 11},
                       {QStringLiteral("projectSegmentId"), 111},
                       {QStringLiteral("projectArticleId"), 1001},
                       {QStringLiteral("workHours"), cases[i].hours},
                       {QStringLiteral("status"), QStringLiteral("erfasst")},
                       {QStringLiteral("projectName"), QStringLiteral("Seelsorge")},
                       {QStringLiteral("projectStructureName"), QStringLiteral("Pfarreiseelsorge")},
                       {QStringLiteral("projectSegmentName"), QStringLiteral("Gottesdienste")},
                       {QStringLiteral("projectArticleName"), QStringLiteral("Gottesdienst")}};
    if (cases[i].startSeconds) {
      // Stored as seconds with an "s" suffix, e.g. "30630s", the JSON form of a protobuf Duration;
      // it arrives as starttime().seconds().
      record.insert(QStringLiteral("startTime"), QStringLiteral("%1s").arg(*cases[i].startSeconds));
      record.insert(QStringLiteral("endTime"), QStringLiteral("%1s").arg(*cases[i].endSeconds));
    }
    records.append(record);
  }
  backend().store().put(static_cast<int>(kWorktimeTenant), QStringLiteral("hours"), records);
  openWorktime();
  WorktimeEntriesTab* tab = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return (tab = shown<WorktimeEntriesTab>()) != nullptr; }));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const int64_t id = static_cast<int64_t>(9100 + i);
    int row = -1;
    ASSERT_TRUE(pumpUntil([&] {
      for (int r = 0; r < tab->entriesModel()->rowCount(); ++r)
        if (const HourModel* hour = tab->entriesModel()->hourAt(r); hour && hour->id == id) row = r;
      return row >= 0 && tab->entries()->isVisible();
    }));
    tab->entries()->setFocus();
    tab->entries()->setCurrentIndex(tab->entriesModel()->index(row, 0));
    QTest::keyClick(tab->entries(), Qt::Key_Enter);
    WorktimeInputContent* form = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (form = shownAnywhere<WorktimeInputContent>()) && form->isLoaded(); }));
    ASSERT_TRUE(pumpUntil([&] { return form->workForm()->isVisible() && form->saveButton()->isEnabled(); }));
    QPointer<QWidget> window = form->window();
    form->remarkField()->setFocus();
    QTest::keyClicks(form->remarkField(), QStringLiteral("Nachtrag"));
    // The recorder is cleared just before the save, so exactly one recorded command must come from
    // it.
    backend().recorder().clear();
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !window || !window->isVisible(); }));
    std::vector<worktime::ProtoHourData> sent;
    for (const fake::RecordedCall& call : backend().recorder().callsWithAction(communicator::WT_COMMAND_HOUR_DATA)) {
      worktime::ProtoHourData hour;
      // Calls without a command or with data that does not unpack as ProtoHourData are skipped, so
      // the size check catches them.
      if (call.command && proto::tryUnpackInto(call.command->data(), &hour)) sent.push_back(hour);
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id(), id);
    EXPECT_EQ(sent[0].comment(), "Nachtrag");
    // Exact double equality: 2.0000001 must come back unchanged, not rounded to 2.0.
    EXPECT_EQ(sent[0].workhours(), c.hours);
    if (c.startSeconds) {
      // The seconds must match the stored 30630 and 36030, not the rounded 08:00 and 10:00.
      EXPECT_EQ(sent[0].starttime().seconds(), *c.startSeconds);
      EXPECT_EQ(sent[0].endtime().seconds(), *c.endSeconds);
    }
  }
}

}  // namespace
}  // namespace velmora::test
