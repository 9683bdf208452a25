// The entry form in its dialog, driven as a user does: a refused save keeps the dialog with
// everything entered and shows the rule's sentence; a valid save books the entry and closes it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "core/providers/error_bus.h"
#include "core/providers/super_global_provider.h"
#include "core/shell/app_message/app_message_card.h"
#include "core/shell/app_message/app_message_provider.h"
#include "modules/worktime/presentation/tabs/worktime_tabs.h"
#include "modules/worktime/presentation/widgets/date_navigator_widgets.h"
#include "modules/worktime/presentation/widgets/worktime_project_selector.h"
#include "modules/worktime/presentation/work_input/worktime_input_content.h"
#include "modules/worktime/state/worktime_input_provider.h"
#include "shared/dialogs/app_dialog.h"
#include "testing/fake_backend/data_store.h"
#include "testing/fake_backend/fault_injector.h"
#include "worktime_app_fixture.h"

namespace velmora::test {
namespace {

class WorktimeInputFormRoad : public WorktimeAppFixture {
 protected:
  WorktimeInputContent* openForm(const QString& action) {
    QAbstractButton* add = nullptr;
    if (!pumpUntil([&] { return (add = button(action)) && add->isEnabled(); })) return nullptr;
    QTest::mouseClick(add, Qt::LeftButton);
    WorktimeInputContent* form = nullptr;
    if (!pumpUntil([&] { return (form = shownAnywhere<WorktimeInputContent>()) && form->isLoaded(); }))
      return nullptr;
    return form;
  }
  QStringList messages() {
    QStringList out;
    for (const AppMessage& m : container().read(appMessageBusProvider)) out << m.message;
    return out;
  }
};

TEST_F(WorktimeInputFormRoad, ARefusedSaveKeepsTheFormAndAValidOneBooksAndCloses) {
  openWorktime();
  WorktimeInputContent* form = openForm(QStringLiteral("Stundeneintrag hinzufügen"));
  ASSERT_TRUE(form);
  QPointer<AppDialog> dialog = qobject_cast<AppDialog*>(form->window());
  ASSERT_TRUE(dialog);
  // The last productive entry's article is preselected: the work fields show.
  ASSERT_TRUE(pumpUntil([&] { return form->workForm()->isVisible(); }));
  EXPECT_EQ(form->projectSelector()->combo(3)->currentText(), QStringLiteral("Gottesdienst"));
  // Work with a total only.
  ASSERT_NO_FATAL_FAILURE(chooseTotalOnly(form));
  // Nine hours on a day that already has two: more than the day's ten.
  form->pickTime(3, {9, 0});
  ASSERT_TRUE(pumpUntil([&] { return form->timeButton(3)->text() == QStringLiteral("09:00"); }));
  form->remarkField()->setFocus();
  QTest::keyClicks(form->remarkField(), QStringLiteral("Predigt"));
  const int commands = callCount(communicator::WT_COMMAND_HOUR_DATA);
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  const QString rule = QStringLiteral("Die maximale Anzahl Stunden pro Tag kann nicht überschritten werden.");
  ASSERT_TRUE(pumpUntil([&] { return messages().contains(rule); })) << messages().join('|').toStdString();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(form->remarkField()->toPlainText(), QStringLiteral("Predigt"));
  EXPECT_EQ(form->timeButton(3)->text(), QStringLiteral("09:00"));
  EXPECT_EQ(callCount(communicator::WT_COMMAND_HOUR_DATA), commands);

  // Two hours fit: the entry is booked with the remark and the dialog closes.
  form->pickTime(3, {2, 0});
  ASSERT_TRUE(pumpUntil([&] { return form->saveButton()->isEnabled(); }));
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return !dialog || !dialog->isVisible(); }));
  EXPECT_EQ(callCount(communicator::WT_COMMAND_HOUR_DATA), commands + 1);
  bool booked = false;
  for (const auto& value :
       backend().store().records(static_cast<int>(kWorktimeTenant), QStringLiteral("hours")))
    if (value.toObject().value(QStringLiteral("comment")).toString() == QStringLiteral("Predigt"))
      booked = true;
  EXPECT_TRUE(booked);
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
    fault.times = 1;
    backend().faults().setActionFault(communicator::WT_COMMAND_HOUR_DATA, fault);
    const int before = callCount(communicator::WT_COMMAND_HOUR_DATA);
    const int logged = static_cast<int>(container().read(errorLogProvider).size());
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    const QString shown = QString::fromUtf8(c.shown);
    ASSERT_TRUE(pumpUntil([&] { return messages().contains(shown) && form->saveButton()->isEnabled(); }))
        << messages().join('|').toStdString();
    container().flush();
    for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
    EXPECT_EQ(callCount(communicator::WT_COMMAND_HOUR_DATA), before + 1);
    EXPECT_EQ(messages().count(shown), 1) << messages().join('|').toStdString();
    int cards = 0;
    for (AppMessageCard* card : root_->findChildren<AppMessageCard*>())
      if (card->isVisible() && card->message().message == shown) ++cards;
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
  clickTreeRow(QStringLiteral("Absenzen"));
  WorktimeInputContent* form = openForm(QStringLiteral("Absenzeneintrag hinzufügen"));
  ASSERT_TRUE(form);
  ASSERT_TRUE(pumpUntil([&] { return form->timeOffForm()->isVisible(); }));
  EXPECT_EQ(form->projectSelector()->combo(3)->currentText(), QStringLiteral("Arztbesuch"));
  auto* from = form->findChild<QLabel*>(QStringLiteral("worktimeInputRangeFrom"));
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
  ASSERT_TRUE(pumpUntil([&] {
    return tab->dayNavigator()->labelText() == QStringLiteral("Montag, 24. März 2025") &&
           tab->entriesModel()->rowCount() == 1;
  })) << tab->dayNavigator()->labelText().toStdString();
  tab->entries()->setFocus();
  tab->entries()->setCurrentIndex(tab->entriesModel()->index(0, 0));
  QTest::keyClick(tab->entries(), Qt::Key_Enter);
  WorktimeInputContent* form = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return (form = shownAnywhere<WorktimeInputContent>()) && form->isLoaded(); }));
  ASSERT_TRUE(pumpUntil([&] { return form->workForm()->isVisible(); }));
  EXPECT_EQ(form->projectSelector()->combo(3)->currentText(), QStringLiteral("Gottesdienst"));
  EXPECT_FALSE(form->projectSelector()->isEnabled());
  EXPECT_FALSE(form->workForm()->isEnabled());
  EXPECT_FALSE(form->saveButton()->isVisible());
  EXPECT_EQ(form->remarkField()->toPlainText(), QStringLiteral("Sonntagsgottesdienst vorbereitet"));
  QPointer<QWidget> window = form->window();
  QTest::keyClick(window, Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([&] { return !window || !window->isVisible(); }));
}

}  // namespace
}  // namespace velmora::test
