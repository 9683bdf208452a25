// The appointment editor as a user meets it in the whole application with the events tab open:
// opened through its entry function, typed into with the keyboard, the room picked from its menu,
// saved, refused by the room check and answered, failing and sent again, a series shown read-only,
// deleted after the question — and what reached the fake backend.
#include <algorithm>
#include <array>

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDateEdit>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QWheelEvent>
#include <functional>

#include <signal.h>
#include <unistd.h>

#include "app/app_road_fixture.h"
#include "core/providers/app_localizations_provider.h"
#include "core/providers/error_bus.h"
#include "core/providers/super_global_provider.h"
#include "core/providers/theme_provider.h"
#include "core/services/system/browser_link_opener.h"
#include "core/shell/app_message/app_message_card.h"
#include "core/shell/app_message/app_message_provider.h"
#include "core/shell/main_shell.h"
#include "core/shell/statusbar/app_status_bar.h"
#include "core/utils/app_time.h"
#include "core/widgets/load_failure_panel.h"
#include "event.pb.h"
#include "modules/events/events_app.h"
#include "modules/events/presentation/appointment_input/appointment_detail_tab.h"
#include "modules/events/presentation/appointment_input/appointment_input_content.h"
#include "modules/events/presentation/appointment_input/appointment_input_dialog.h"
#include "modules/events/presentation/appointment_input/appointment_tab.h"
#include "modules/events/state/events_stores.h"
#include "platform/router/after_frame.h"
#include "platform/widgets/helper_web_view.h"
#include "shared/components/elided_label.h"
#include "shared/dialogs/app_dialog.h"
#include "support/desktop_windows.h"
#include "support/question_answers.h"
#include "support/screenshots.h"
#include "testing/fake_backend/detail_page_service.h"

namespace velmora::test {
namespace {

ZoneTime at(int year, int month, int day, int hour, int minute = 0) {
  return AppTime::fromWallClock(QDate(year, month, day), QTime(hour, minute));
}

QString messageOf(const AppDialog* dialog) {
  const auto* label = dialog->findChild<ElidedLabel*>(QStringLiteral("dialogMessage"));
  return label ? label->text() : QString();
}

template <typename W>
W* visible(const QString& name = QString()) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* self = qobject_cast<W*>(top);
        self && self->isVisible() && (name.isEmpty() || self->objectName() == name))
      return self;
    for (W* widget : top->findChildren<W*>(name))
      if (widget->isVisible()) return widget;
  }
  return nullptr;
}

class AppointmentEditorRoad : public AppRoadFixture {
 protected:
  void SetUp() override {
    AppRoadFixture::SetUp();
    storeTokensOf(QStringLiteral("anna.muster"));
  }
  void TearDown() override {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<AppDialog*>(top); dialog && dialog->isVisible()) dialog->reject();
    AppRoadFixture::TearDown();
  }

  void openEvents() {
    ASSERT_TRUE(openAppOnTab(AppTabId::events));
    tenant_ = *shell()->activeTenantId();
    // The calendar's data: the tenant's rooms and appointments are loaded.
    ASSERT_TRUE(pumpUntil(
        [&] {
          return !container().read(roomNotifierProvider(tenant_)).empty() &&
                 container().notifier(appointmentNotifierProvider(tenant_)).isLoaded();
        },
        15000));
  }
  // Opens the editor through its entry function and waits for its form (or its read-only lines).
  AppointmentInputContent* openEditor(AppointmentEditorRequest request) {
    request.tenantId = tenant_;
    showAppointmentDialog(root_->app(), request);
    AppointmentInputContent* content = nullptr;
    const bool shown = pumpUntil([&] {
      content = visible<AppointmentInputContent>();
      return content &&
             (field<QLineEdit>("appointmentTitleField") || field<QLabel>("appointmentReadOnlyLines"));
    }, 15000);
    EXPECT_TRUE(shown)
        << "the editor did not show its form: "
        << (content && content->findChild<LoadFailurePanel*>(QStringLiteral("appointmentLoadFailure"))
                ? content->findChild<LoadFailurePanel*>(QStringLiteral("appointmentLoadFailure"))
                      ->message()
                      .toStdString()
                : std::string("no content"));
    return shown ? content : nullptr;
  }
  AppointmentInputContent* editor() const { return visible<AppointmentInputContent>(); }
  template <typename W>
  W* field(const char* name) const {
    AppointmentInputContent* content = editor();
    if (!content) return nullptr;
    W* widget = content->findChild<W*>(QString::fromLatin1(name));
    return widget && widget->isVisible() ? widget : nullptr;
  }
  // A visible dialog other than the editor, found by one of its buttons.
  AppDialog* dialogWith(const QString& buttonText) const {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<AppDialog*>(top);
      if (!dialog || !dialog->isVisible()) continue;
      if (dialog->findChild<AppointmentInputContent*>() &&
          dialog->findChild<AppointmentInputContent*>()->window() == dialog)
        continue;
      // The question is a window of its own above the editor: its buttons are its own.
      QAbstractButton* own = dialog->button(buttonText);
      if (own && own->window() == dialog) return dialog;
    }
    return nullptr;
  }
  void typeTitle(const QString& title) {
    QLineEdit* edit = field<QLineEdit>("appointmentTitleField");
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QTest::keyClicks(edit, title);
  }
  // Opens the room menu with a click on the field and picks the entry with the text.
  void pickRoom(const QString& entryText) {
    QPushButton* roomField = field<QPushButton>("appointment-room-field");
    ASSERT_NE(roomField, nullptr);
    QTest::mouseClick(roomField, Qt::LeftButton);
    QMenu* menu = nullptr;
    ASSERT_TRUE(
        pumpUntil([&] { return (menu = visible<QMenu>(QStringLiteral("appointmentRoomMenu"))) != nullptr; }));
    QAction* entry = nullptr;
    for (QAction* action : menu->actions())
      if (action->text() == entryText) entry = action;
    ASSERT_NE(entry, nullptr) << entryText.toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    ASSERT_TRUE(pumpUntil([&] { return !menu->isVisible() && roomField->text() == entryText; }));
  }
  void clickSave() {
    QPushButton* save = editor() ? editor()->saveButton() : nullptr;
    ASSERT_TRUE(save && save->isVisible() && save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
  }
  std::vector<std::pair<int, event::ProtoAppointment>> commands() {
    std::vector<std::pair<int, event::ProtoAppointment>> out;
    for (const auto& call : backend().calls()) {
      if (call.action() != communicator::EVT_COMMAND_APPOINTMENT || !call.command) continue;
      event::ProtoAppointment appointment;
      call.command->data().UnpackTo(&appointment);
      out.emplace_back(static_cast<int>(call.command->operation()), appointment);
    }
    return out;
  }
  bool stored(const QString& name) {
    const auto all = container().read(appointmentNotifierProvider(tenant_));
    return std::any_of(all.begin(), all.end(), [&](const AppointmentModel& a) { return a.name == name; });
  }

  int64_t tenant_ = 0;
};

TEST_F(AppointmentEditorRoad, ANewAppointmentWithARoomIsSavedAndStored) {
  openEvents();
  AppointmentInputContent* content =
      openEditor({.startDate = at(2026, 5, 4, 10), .endDate = at(2026, 5, 4, 11)});
  ASSERT_NE(content, nullptr);
  EXPECT_FALSE(content->deleteButton()->isVisible()) << "nothing to delete yet";
  EXPECT_EQ(field<QPushButton>("appointment-room-field")->text(), "Bitte einen Raum auswählen");
  EXPECT_EQ(content->detail()->messageText(), "Für diesen Termin ist noch kein Web-Link verfügbar.");

  typeTitle(QStringLiteral("Taufe Keller"));
  pickRoom(QStringLiteral("Sitzungszimmer (Reserviert)"));
  // Enter in the title saves.
  QTest::keyClick(field<QLineEdit>("appointmentTitleField"), Qt::Key_Return);
  ASSERT_TRUE(pumpUntil([&] { return !editor(); }, 10000)) << "the editor closes after the save";

  const auto sent = commands();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, communicator::CRUD_ADD);
  EXPECT_EQ(sent[0].second.name(), "Taufe Keller");
  EXPECT_EQ(sent[0].second.roomid(), 12);
  EXPECT_EQ(sent[0].second.txtidappointmenttyp(), 42);
  EXPECT_EQ(sent[0].second.starttime(), at(2026, 5, 4, 10).millisecondsSinceEpoch());
  EXPECT_TRUE(stored(QStringLiteral("Taufe Keller")));
}

// Dates and times are typed as text: whatever the field showed or had selected, the typed text is
// the value, with or without separators; a text that names no time leaves the previous value.
TEST_F(AppointmentEditorRoad, TypedDatesAndTimesAreTakenAndSaved) {
  openEvents();
  ASSERT_NE(openEditor({.startDate = at(2026, 5, 4, 14, 15), .endDate = at(2026, 5, 4, 15)}), nullptr);
  // Clicks into the field, selects its text as the user does (or leaves the cursor where the click
  // put it), types and leaves the field with Tab.
  const auto typeInto = [&](const char* name, const QString& text, bool selectFirst) {
    auto* edit = field<QAbstractSpinBox>(name);
    EXPECT_NE(edit, nullptr) << name;
    if (!edit) return std::string();
    auto* line = edit->findChild<QLineEdit*>();
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(4, line->height() / 2));
    edit->setFocus();
    if (selectFirst) QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
    return edit->text().toStdString();
  };
  struct TimeCase {
    const char* typed;
    bool selectFirst;
    const char* shown;
  };
  const std::vector<TimeCase> times = {
      {"09:30", true, "09:30"}, {"0930", true, "09:30"}, {"9:30", true, "09:30"}, {"930", true, "09:30"},
      {"9.30", false, "09:30"}, {"7", true, "07:00"},   {"1745", false, "17:45"}, {"25:00", true, "17:45"},
      {"0960", true, "17:45"},
  };
  for (const TimeCase& c : times) {
    EXPECT_EQ(typeInto("appointmentStartTime", QString::fromLatin1(c.typed), c.selectFirst), c.shown)
        << c.typed << (c.selectFirst ? " over the selected text" : "");
  }
  struct DateCase {
    const char* typed;
    const char* shown;
  };
  // Dates show as the locale writes day, month and year, the year in full.
  const std::vector<DateCase> dates = {
      {"15.09.2026", "15.9.2026"}, {"1.10.26", "1.10.2026"},    {"03112026", "3.11.2026"},
      {"150926", "15.9.2026"},     {"31.02.2026", "15.9.2026"},
  };
  for (const DateCase& c : dates) {
    EXPECT_EQ(typeInto("appointmentStartDate", QString::fromLatin1(c.typed), true), c.shown) << c.typed;
  }
  EXPECT_EQ(typeInto("appointmentEndDate", QStringLiteral("15.09.2026"), true), "15.9.2026");
  EXPECT_EQ(typeInto("appointmentEndTime", QStringLiteral("11:45"), false), "11:45");
  EXPECT_EQ(typeInto("appointmentStartTime", QStringLiteral("0930"), true), "09:30");
  // The arrow keys still step the hours where the cursor is.
  auto* start = field<QAbstractSpinBox>("appointmentStartTime");
  ASSERT_NE(start, nullptr);
  auto* startText = start->findChild<QLineEdit*>();
  start->setFocus();
  QTest::mouseClick(startText, Qt::LeftButton, {}, QPoint(4, startText->height() / 2));
  QTest::keyClick(start, Qt::Key_Up);
  EXPECT_EQ(start->text().toStdString(), "10:30");
  QTest::keyClick(start, Qt::Key_Down);
  EXPECT_EQ(start->text().toStdString(), "09:30");

  typeTitle(QStringLiteral("Probe Kinderchor"));
  pickRoom(QStringLiteral("Sitzungszimmer (Reserviert)"));
  clickSave();
  ASSERT_TRUE(pumpUntil([&] { return !editor(); }, 10000)) << "the editor closes after the save";
  const auto sent = commands();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].second.starttime(), at(2026, 9, 15, 9, 30).millisecondsSinceEpoch());
  EXPECT_EQ(sent[0].second.endtime(), at(2026, 9, 15, 11, 45).millisecondsSinceEpoch());
}

// What was typed is not dropped without a question: Escape, the editor's close button and the
// window's close ask "Ungespeicherte Änderungen verwerfen?"; "Abbrechen" keeps the editor as it
// was, "Verwerfen" closes it, and nothing reaches the backend. An untouched editor closes at once.
TEST_F(AppointmentEditorRoad, ClosingWithTypedDataAsksToKeepOrDiscard) {
  openEvents();
  QuestionAnswers questions;
  ASSERT_NE(openEditor({.startDate = at(2026, 5, 4, 10), .endDate = at(2026, 5, 4, 11)}), nullptr);
  QTest::keyClick(field<QLineEdit>("appointmentTitleField"), Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([&] { return !editor(); }));
  EXPECT_TRUE(questions.asked().isEmpty());

  AppointmentInputContent* content =
      openEditor({.startDate = at(2026, 5, 4, 10), .endDate = at(2026, 5, 4, 11)});
  ASSERT_NE(content, nullptr);
  typeTitle(QStringLiteral("Taufe Gerber"));
  auto* start = field<QAbstractSpinBox>("appointmentStartTime");
  ASSERT_NE(start, nullptr);
  start->setFocus();
  QTest::keyClick(start, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(start, QStringLiteral("0930"));
  QTest::keyClick(start, Qt::Key_Tab);
  ASSERT_EQ(start->text(), QStringLiteral("09:30"));

  struct Way {
    const char* name;
    std::function<void()> close;
  };
  const std::vector<Way> ways = {
      {"Escape", [&] { QTest::keyClick(field<QLineEdit>("appointmentTitleField"), Qt::Key_Escape); }},
      {"the close button", [&] { QTest::mouseClick(content->closeButton(), Qt::LeftButton); }},
      {"the window's close", [&] { content->window()->close(); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    ASSERT_TRUE(questions.cancelledDiscardOn(way.close)) << questions.asked().join('|').toStdString();
    ASSERT_EQ(editor(), content) << "the editor stays";
    EXPECT_EQ(field<QLineEdit>("appointmentTitleField")->text(), QStringLiteral("Taufe Gerber"));
    EXPECT_EQ(field<QAbstractSpinBox>("appointmentStartTime")->text(), QStringLiteral("09:30"));
  }

  questions.answer(QStringLiteral("Verwerfen"));
  QTest::keyClick(field<QLineEdit>("appointmentTitleField"), Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([&] { return !editor() && questions.allGone(); }));
  EXPECT_EQ(questions.asked().size(), 4);
  for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
  EXPECT_TRUE(commands().empty());
  EXPECT_FALSE(stored(QStringLiteral("Taufe Gerber")));
}

// The editor opened again for the same appointment or period at the moment the last one is
// discarded (its dialog and form go only at a later turn) starts from what is stored, or from the
// empty form: what was typed and given up does not come back as if it were where the editor began,
// and a way out after typing still asks.
TEST_F(AppointmentEditorRoad, AnEditorOpenedAsTheLastIsDiscardedStartsFromWhatIsStored) {
  openEvents();
  QuestionAnswers questions;
  struct Case {
    const char* name;
    AppointmentEditorRequest request;
    QString stored;  // the title the editor starts with
  };
  const std::vector<Case> cases = {
      {"a new appointment", {.startDate = at(2026, 5, 4, 10), .endDate = at(2026, 5, 4, 11)}, QString()},
      {"a stored appointment", {.appointmentId = 1004}, QStringLiteral("Pfarreilager")},
  };
  const QString typed = QStringLiteral("Taufe Gerber");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppointmentInputContent* first = openEditor(c.request);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(field<QLineEdit>("appointmentTitleField")->text(), c.stored);
    QLineEdit* title = field<QLineEdit>("appointmentTitleField");
    title->setFocus();
    title->selectAll();
    QTest::keyClicks(title, typed);
    ASSERT_EQ(title->text(), typed);
    const QPointer<AppDialog> discarded(qobject_cast<AppDialog*>(first->window()));
    ASSERT_NE(discarded, nullptr);
    AppointmentEditorRequest again = c.request;
    again.tenantId = tenant_;
    bool reopened = false;
    QObject::connect(discarded, &AppDialog::closedWith, root_->app(), [&] {
      reopened = true;
      showAppointmentDialog(root_->app(), again);
    });
    const qsizetype asked = questions.asked().size();
    questions.answer(QStringLiteral("Verwerfen"));
    QTest::keyClick(title, Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return reopened; }));

    AppointmentInputContent* second = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&] {
          second = editor();
          return second && second->window() != discarded.data() && field<QLineEdit>("appointmentTitleField");
        },
        15000));
    const QPointer<AppointmentInputContent> shown(second);
    EXPECT_EQ(field<QLineEdit>("appointmentTitleField")->text(), c.stored);
    EXPECT_FALSE(second->hasChanges());
    EXPECT_EQ(questions.asked().size(), asked + 1);

    // Typed into, its way out asks; "Verwerfen" closes it with nothing sent.
    title = field<QLineEdit>("appointmentTitleField");
    title->setFocus();
    title->selectAll();
    QTest::keyClicks(title, typed);
    questions.answer(QStringLiteral("Verwerfen"));
    QTest::keyClick(title, Qt::Key_Escape);
    ASSERT_TRUE(
        pumpUntil([&] { return (!shown || !shown->isVisible()) && !editor() && questions.allGone(); }));
    EXPECT_EQ(questions.asked().size(), asked + 2);
  }
  for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
  EXPECT_TRUE(commands().empty());
}

TEST_F(AppointmentEditorRoad, WarningsStopTheSaveBeforeAnythingIsSent) {
  openEvents();
  ASSERT_NE(openEditor({.startDate = at(2026, 5, 4, 10), .endDate = at(2026, 5, 4, 11)}), nullptr);
  const auto warningShown = [&](const QString& text) {
    return pumpUntil([&] {
      const auto messages = container().read(appMessageBusProvider);
      return std::any_of(messages.begin(), messages.end(),
                         [&](const AppMessage& m) { return m.message == text; });
    });
  };
  clickSave();
  EXPECT_TRUE(warningShown(QStringLiteral("Bitte wählen Sie einen Raum aus.")));
  pickRoom(QStringLiteral("Grosser Saal (Anfrage)"));
  typeTitle(QStringLiteral("   "));
  clickSave();
  EXPECT_TRUE(warningShown(QStringLiteral("Bitte geben Sie einen Titel ein.")));
  EXPECT_TRUE(editor() != nullptr);
  EXPECT_TRUE(commands().empty());
}

// The demo parish's "Pfarreiversammlung" holds the large hall on 15 Jan 2026 from 19:30 to 21:30.
TEST_F(AppointmentEditorRoad, AClashAsksAndEachAnswerDoesWhatItSays) {
  openEvents();
  enum class Answer { createAnyway, backToRooms, dismiss };
  struct Case {
    const char* name;
    Answer answer;
    bool sent;
  };
  const std::vector<Case> cases = {
      {"dismissed with Escape", Answer::dismiss, false},
      {"back to the room selection", Answer::backToRooms, false},
      {"created anyway", Answer::createAnyway, true},
  };
  QuestionAnswers questions;
  int minute = 0;  // a slot of its own per case: each editor starts afresh
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    minute += 5;
    const size_t before = commands().size();
    AppointmentInputContent* content =
        openEditor({.startDate = at(2026, 1, 15, 20, minute), .endDate = at(2026, 1, 15, 21)});
    ASSERT_NE(content, nullptr);
    typeTitle(QStringLiteral("Vorstandssitzung"));
    pickRoom(QStringLiteral("Grosser Saal (Anfrage)"));
    clickSave();
    AppDialog* question = nullptr;
    ASSERT_TRUE(
        pumpUntil([&] { return (question = dialogWith(QStringLiteral("Trotzdem erstellen"))) != nullptr; }));
    QPointer<AppDialog> asked(question);
    EXPECT_EQ(messageOf(question),
              QString::fromUtf8(
                  "Der Raum „Grosser Saal“ ist im gewählten Zeitraum bereits belegt. Möchtest du einen "
                  "anderen Raum auswählen oder den Termin trotzdem erstellen?"));
    switch (c.answer) {
      case Answer::createAnyway:
        QTest::mouseClick(question->button(QStringLiteral("Trotzdem erstellen")), Qt::LeftButton);
        break;
      case Answer::backToRooms:
        QTest::mouseClick(question->button(QStringLiteral("Zurück zur Raumauswahl")), Qt::LeftButton);
        break;
      case Answer::dismiss:
        QTest::keyClick(question, Qt::Key_Escape);
        break;
    }
    ASSERT_TRUE(pumpUntil([&] { return !asked || !asked->isVisible(); }))
        << "the question goes after its answer";
    if (c.sent) {
      ASSERT_TRUE(pumpUntil([&] { return !editor(); }, 10000));
      ASSERT_EQ(commands().size(), before + 1);
      EXPECT_EQ(commands().back().second.roomid(), 11);
      continue;
    }
    if (c.answer == Answer::backToRooms) {
      EXPECT_TRUE(pumpUntil([&] { return visible<QMenu>(QStringLiteral("appointmentRoomMenu")) != nullptr; }))
          << "the room menu opens again";
      EXPECT_EQ(content->tabs()->currentWidget(), content->form());
      visible<QMenu>(QStringLiteral("appointmentRoomMenu"))->close();
    }
    for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
    EXPECT_EQ(commands().size(), before) << "nothing is sent";
    ASSERT_EQ(editor(), content) << "the editor stays open";
    EXPECT_EQ(field<QLineEdit>("appointmentTitleField")->text(), "Vorstandssitzung");
    EXPECT_TRUE(content->saveButton()->isEnabled());
    // What was typed goes only after the question.
    questions.answer(QStringLiteral("Verwerfen"));
    QTest::keyClick(content->window(), Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return !editor() && questions.allGone(); })) << "Escape closes the editor";
  }
}

// The editor is window-modal: whatever a failed save offers must be usable with it open, and the
// failure's message must not outlive a later successful save.
TEST_F(AppointmentEditorRoad, AFailedSaveKeepsTheFormAndSavingAgainSendsTheSameRequest) {
  openEvents();
  AppointmentInputContent* content =
      openEditor({.startDate = at(2026, 5, 6, 18), .endDate = at(2026, 5, 6, 19)});
  ASSERT_NE(content, nullptr);
  typeTitle(QStringLiteral("Elternabend"));
  pickRoom(QStringLiteral("Kirchenraum (Anfrage)"));
  backend().faults().setActionFault(
      communicator::EVT_COMMAND_APPOINTMENT,
      fake::ActionFault{.grpcStatus = grpc::StatusCode::INTERNAL, .grpcMessage = "down", .times = 1});
  clickSave();

  const QString failedText = QStringLiteral("Der Termin konnte nicht gespeichert werden.");
  const auto failureCard = [&]() -> AppMessageCard* {
    for (QWidget* top : QApplication::topLevelWidgets())
      for (AppMessageCard* card : top->findChildren<AppMessageCard*>())
        if (card->isVisible() && card->message().message == failedText) return card;
    return nullptr;
  };
  ASSERT_TRUE(pumpUntil([&] { return failureCard() != nullptr && !content->isSaving(); }));
  ASSERT_EQ(editor(), content) << "the editor stays open";
  // The failure shows where the user looks: over the open editor, not in the window behind it.
  EXPECT_EQ(failureCard()->window(), content->window());
  EXPECT_NE(failureCard()->window(), window_.get());
  EXPECT_EQ(field<QLineEdit>("appointmentTitleField")->text(), "Elternabend");
  EXPECT_EQ(field<QPushButton>("appointment-room-field")->text(), "Kirchenraum (Anfrage)");
  EXPECT_EQ(commands().size(), 1u);
  // The refusal is shown once; the error log keeps it.
  container().flush();
  for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
  const auto shownFailures = [&] {
    const auto messages = container().read(appMessageBusProvider);
    return std::count_if(messages.begin(), messages.end(),
                         [&](const AppMessage& m) { return m.message == failedText; });
  };
  EXPECT_EQ(shownFailures(), 1);
  const auto logged = container().read(errorLogProvider);
  EXPECT_EQ(std::count_if(logged.begin(), logged.end(), [&](const ErrorEvent& e) { return e.message == failedText; }),
            1);

  // A link the message offers is clicked the way a person does, through the window system, which
  // keeps input from a window behind a modal one.
  if (QPushButton* link = failureCard()->actionButton(); link && link->isVisible()) {
    QWidget* window = link->window();
    ASSERT_NE(window->windowHandle(), nullptr);
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      link->mapTo(window, link->rect().center()));
    EXPECT_TRUE(pumpUntil([&] { return commands().size() == 2u; }, 3000))
        << "the message offers a link that cannot be used while the editor is open";
    return;
  }

  clickSave();
  ASSERT_TRUE(pumpUntil([&] { return !editor(); }, 10000)) << "the editor closes after the second send";
  const auto sent = commands();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].second.SerializeAsString(), sent[1].second.SerializeAsString());
  EXPECT_TRUE(stored(QStringLiteral("Elternabend")));
  EXPECT_EQ(shownFailures(), 0) << "the failure's message goes once the save succeeded";
  EXPECT_TRUE(pumpUntil([&] { return failureCard() == nullptr; }));
}

// A failed save is told where the user looks: the card shows over the open editor, inside it and
// on top of its fields, and not in the main window behind it. The editor is a window of its own
// under the main window, so each card is counted once, in the window it is drawn in.
TEST_F(AppointmentEditorRoad, AFailedSaveIsToldOverTheEditorOnly) {
  struct Case {
    const char* name;
    fake::ActionFault fault;
  };
  const std::vector<Case> cases = {
      {"a transport failure", {.grpcStatus = grpc::StatusCode::INTERNAL, .grpcMessage = "down", .times = 1}},
      {"the backend's refusal",
       {.errorCode = communicator::VALIDATION_FAILED, .errorMessage = "Termin gesperrt", .times = 1}},
  };
  const QString failedText = QStringLiteral("Der Termin konnte nicht gespeichert werden.");
  openEvents();
  QuestionAnswers questions;
  int hour = 8;  // a slot of its own per case: the room is free for each
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppointmentInputContent* content =
        openEditor({.startDate = at(2026, 5, 7, hour), .endDate = at(2026, 5, 7, hour + 1)});
    hour += 2;
    ASSERT_NE(content, nullptr);
    QPointer<QWidget> dialog = content->window();
    ASSERT_NE(dialog.data(), window_.get()) << "the editor is a window of its own";
    typeTitle(QStringLiteral("Elternabend"));
    pickRoom(QStringLiteral("Kirchenraum (Anfrage)"));
    backend().faults().setActionFault(communicator::EVT_COMMAND_APPOINTMENT, c.fault);
    clickSave();

    // The failure's cards per window: each card counted in the one window it is drawn in.
    const auto cardsIn = [&](QWidget* window) {
      QList<AppMessageCard*> found;
      for (AppMessageCard* card : window->findChildren<AppMessageCard*>())
        if (card->window() == window && card->isVisible() && card->message().message == failedText)
          found << card;
      return found;
    };
    ASSERT_TRUE(pumpUntil([&] { return !cardsIn(dialog).isEmpty() && !content->isSaving(); }))
        << "no card over the editor";
    container().flush();
    for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
    ASSERT_EQ(editor(), content) << "the editor stays open";
    int elsewhere = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top != dialog) elsewhere += static_cast<int>(cardsIn(top).size());
    EXPECT_EQ(elsewhere, 0) << "the card shows in a window behind the editor too";
    const QList<AppMessageCard*> over = cardsIn(dialog);
    ASSERT_EQ(over.size(), 1);
    AppMessageCard* card = over.front();
    // Inside the editor, whole, and on top of what lies under it.
    const QRect box(card->mapTo(dialog, QPoint(0, 0)), card->size());
    EXPECT_FALSE(box.isEmpty());
    EXPECT_TRUE(dialog->rect().contains(box))
        << box.x() << "," << box.y() << " " << box.width() << "x" << box.height() << " in " << dialog->width()
        << "x" << dialog->height();
    QWidget* atCentre = dialog->childAt(box.center());
    EXPECT_TRUE(atCentre == card || card->isAncestorOf(atCentre))
        << (atCentre ? atCentre->metaObject()->className() : "nothing") << " covers the card";

    // The next case starts without this one's message and editor.
    for (const AppMessage& m : container().read(appMessageBusProvider))
      container().notifier(appMessageBusProvider).dismiss(m.id);
    questions.answer(QStringLiteral("Verwerfen"));
    QTest::keyClick(content->window(), Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return !editor() && questions.allGone(); })) << "Escape closes the editor";
  }
  EXPECT_EQ(commands().size(), cases.size());
}

// One failure, one card: a save refused by the server or lost with the backend away shows the
// editor's own sentence once, and no other card in any window; that the backend is away shows in
// the status bar.
TEST_F(AppointmentEditorRoad, AFailedSaveShowsOneCardAndTheStatusBarTellsTheConnection) {
  struct Case {
    const char* name;
    fake::ActionFault fault;
    const char* status;  // the status bar's connection text once the save failed
  };
  const std::vector<Case> cases = {
      {"the server's internal error",
       {.errorCode = communicator::SYSTEM_INTERNAL_ERROR, .errorMessage = "Interner Fehler", .times = 1},
       "Verbunden"},
      {"the backend away",
       {.grpcStatus = grpc::StatusCode::UNAVAILABLE, .grpcMessage = "Backend nicht erreichbar"},
       "Offline"},
  };
  const QString failedText = QStringLiteral("Der Termin konnte nicht gespeichert werden.");
  openEvents();
  QuestionAnswers questions;
  int hour = 8;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppointmentInputContent* content =
        openEditor({.startDate = at(2026, 5, 8, hour), .endDate = at(2026, 5, 8, hour + 1)});
    hour += 2;
    ASSERT_NE(content, nullptr);
    typeTitle(QStringLiteral("Elternabend"));
    pickRoom(QStringLiteral("Kirchenraum (Anfrage)"));
    backend().faults().setActionFault(communicator::EVT_COMMAND_APPOINTMENT, c.fault);
    clickSave();
    // Every card on screen, in whichever window it is drawn.
    const auto cards = [] {
      QStringList shown;
      for (QWidget* top : QApplication::topLevelWidgets())
        for (AppMessageCard* card : top->findChildren<AppMessageCard*>())
          if (card->window() == top && card->isVisible())
            shown << card->message().title.value_or(QString()) + " | " + card->message().message;
      return shown;
    };
    ASSERT_TRUE(pumpUntil([&] { return !cards().isEmpty() && !content->isSaving(); }, 30000));
    // Whatever else the failure sets off has shown by now.
    container().flush();
    for (int turn = 0; turn < 5; ++turn) {
      QCoreApplication::processEvents();
      platform::pumpAfterFrame();
    }
    EXPECT_EQ(cards(), QStringList{QStringLiteral(" | ") + failedText});
    ASSERT_EQ(editor(), content) << "the editor stays open";
    EXPECT_TRUE(pumpUntil([&] {
      return shell()->statusBar()->statusText()->text() == QLatin1String(c.status);
    })) << shell()->statusBar()->statusText()->text().toStdString();

    backend().faults().clearAll();
    for (const AppMessage& m : container().read(appMessageBusProvider))
      container().notifier(appMessageBusProvider).dismiss(m.id);
    questions.answer(QStringLiteral("Verwerfen"));
    QTest::keyClick(content->window(), Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return !editor() && questions.allGone(); })) << "Escape closes the editor";
  }
}

// A sign-out ends the application's state while a save waits for the server; the late answer must
// touch nothing of the ended state.
TEST_F(AppointmentEditorRoad, ASaveAnsweredAfterTheApplicationEndedTouchesNothingOfIt) {
  openEvents();
  ASSERT_NE(openEditor({.startDate = at(2026, 5, 7, 18), .endDate = at(2026, 5, 7, 19)}), nullptr);
  typeTitle(QStringLiteral("Chorprobe"));
  pickRoom(QStringLiteral("Sitzungszimmer (Reserviert)"));
  fake::ActionFault hang;
  hang.hang = true;
  backend().faults().setActionFault(communicator::EVT_COMMAND_APPOINTMENT, hang);
  clickSave();
  ASSERT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 1; }, 10000));
  window_.reset();
  root_ = nullptr;
  backend().faults().releaseHangs();
  EXPECT_TRUE(pumpUntil(
      [] { return GrpcCallRegister::openCount() == 0 && UiDispatcher::queued() == 0; }, 10000));
}

TEST_F(AppointmentEditorRoad, ASeriesOpensAsInformationOnly) {
  openEvents();
  AppointmentInputContent* content = openEditor({.appointmentId = 1002});
  ASSERT_NE(content, nullptr);
  ASSERT_NE(field<QLabel>("appointmentReadOnlyLines"), nullptr);
  EXPECT_EQ(field<QLabel>("appointmentSeriesHeading")->text(), "Informationen zur Terminserie (nur lesen)");
  const QString lines = field<QLabel>("appointmentReadOnlyLines")->text();
  EXPECT_TRUE(lines.contains(QStringLiteral("Titel: Chorprobe"))) << lines.toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("Raum: Sitzungszimmer"))) << lines.toStdString();
  EXPECT_EQ(field<QLineEdit>("appointmentTitleField"), nullptr);
  EXPECT_FALSE(content->saveButton()->isVisible());
  EXPECT_FALSE(content->deleteButton()->isVisible());
  QTest::mouseClick(content->closeButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return !editor(); }));
  EXPECT_TRUE(commands().empty());
}

TEST_F(AppointmentEditorRoad, DeletingAsksFirst) {
  openEvents();
  AppointmentInputContent* content = openEditor({.appointmentId = 1004});
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(field<QLineEdit>("appointmentTitleField")->text(), "Pfarreilager");
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm);
    ASSERT_TRUE(content->deleteButton()->isVisible());
    QTest::mouseClick(content->deleteButton(), Qt::LeftButton);
    AppDialog* question = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (question = dialogWith(QStringLiteral("Löschen"))) != nullptr; }));
    QPointer<AppDialog> asked(question);
    EXPECT_EQ(messageOf(question), "Soll der Termin \"Pfarreilager\" wirklich gelöscht werden?");
    QTest::mouseClick(question->button(confirm ? QStringLiteral("Löschen") : QStringLiteral("Abbrechen")),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !asked || !asked->isVisible(); }));
    if (!confirm) {
      for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
      EXPECT_TRUE(commands().empty());
      EXPECT_EQ(editor(), content);
    }
  }
  ASSERT_TRUE(pumpUntil([&] { return !editor(); }, 10000));
  const auto sent = commands();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, communicator::CRUD_DELETE);
  EXPECT_EQ(sent[0].second.id(), 1004);
  EXPECT_FALSE(stored(QStringLiteral("Pfarreilager")));
}

TEST_F(AppointmentEditorRoad, TheDetailTabSaysWhyItShowsNoPage) {
  openEvents();
  AppointmentInputContent* content = openEditor({.appointmentId = 1001});
  ASSERT_NE(content, nullptr);
  QTest::mouseClick(content->tabs()->tabBar(), Qt::LeftButton, {},
                    content->tabs()->tabBar()->tabRect(1).center());
  ASSERT_TRUE(pumpUntil([&] {
    return content->detail()->messageText() ==
           "Die Detailansicht wird auf dieser Plattform nicht unterstützt.";
  }));
  EXPECT_FALSE(content->detail()->hasWebView());
  EXPECT_FALSE(content->saveButton()->isVisible()) << "no buttons on the detail tab";
}

// A web view whose engine cannot start here: its page process ends as soon as a page is asked
// for, as it does when the program runs as root.
class WebViewThatCannotStart final : public platform::EmbeddedWebView {
 public:
  using EmbeddedWebView::EmbeddedWebView;
  void load(const QUrl&) override {
    QMetaObject::invokeMethod(
        this,
        [this] {
          emit engineFailed();
          emit loadFinished(false);
        },
        Qt::QueuedConnection);
  }
};

// Both kinds of view that cannot show pages here: one whose engine stops at once, and the view of
// the page program, here a program that ends as soon as it starts.
TEST_F(AppointmentEditorRoad, ADetailViewThatCannotStartSaysSoAndTheEditorGoesOn) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString endingProgram = dir.filePath(QStringLiteral("page-program"));
  {
    QFile file(endingProgram);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexit 1\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  struct Case {
    const char* what;
    platform::EmbeddedWebViewFactory make;
  };
  const std::vector<Case> cases = {
      {"an engine that stops", [](QWidget* parent) -> platform::EmbeddedWebView* {
         return new WebViewThatCannotStart(parent);
       }},
      {"a page program that ends", [endingProgram](QWidget* parent) -> platform::EmbeddedWebView* {
         return new platform::HelperWebView(endingProgram, {}, parent);
       }},
  };
  struct Uninstall {
    ~Uninstall() { platform::installEmbeddedWebViewFactory(nullptr); }
  } uninstall;
  openEvents();
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    int created = 0;
    platform::installEmbeddedWebViewFactory([&created, make = tc.make](QWidget* parent) {
      ++created;
      return make(parent);
    });
    AppointmentInputContent* content = openEditor({.appointmentId = 1001});
    ASSERT_NE(content, nullptr);
    QTabBar* tabs = content->tabs()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    const auto notSupported = [&] {
      return content->detail()->messageText() == "Die Detailansicht wird auf dieser Plattform nicht unterstützt.";
    };
    ASSERT_TRUE(pumpUntil(notSupported)) << content->detail()->messageText().toStdString();
    EXPECT_EQ(created, 1);
    EXPECT_TRUE(pumpUntil([&] { return !content->detail()->hasWebView(); }));
    // The editor goes on, and the tab does not try the engine again.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    ASSERT_TRUE(pumpUntil([&] {
      auto* title = field<QLineEdit>("appointmentTitleField");
      return title && title->isVisible();
    }));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_TRUE(pumpUntil(notSupported)) << content->detail()->messageText().toStdString();
    EXPECT_EQ(created, 1);
    EXPECT_EQ(editor(), content);
    QTest::keyClick(content->window(), Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return !editor(); }));
  }
}

// Whether the process runs (a zombie that nobody has reaped yet does not).
bool processRuns(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.readAll();
  const qsizetype name = line.lastIndexOf(')');
  return name >= 0 && line.size() > name + 2 && line[name + 2] != 'Z' && line[name + 2] != 'X';
}

// Writes a stand-in for the page program: a shell script only its owner may run.
bool writeProgram(const QString& path, const char* script) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(script) < 0) return false;
  file.close();
  return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The page program (here a stand-in that notes its process id and runs until its input closes)
// starts only once the detail tab shows, and ends with the editor, whichever way it is closed.
TEST_F(AppointmentEditorRoad, TheDetailPageProgramRunsFromItsTabUntilTheEditorCloses) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString program = dir.filePath(QStringLiteral("page-program"));
  const QString startedFile = dir.filePath(QStringLiteral("started"));
  ASSERT_TRUE(writeProgram(program, "#!/bin/sh\necho $$ >> \"$(dirname \"$0\")/started\"\nwhile read cmd arg; do :; done\n"));
  const auto startedPids = [&] {
    QFile file(startedFile);
    QList<qint64> pids;
    if (file.open(QIODevice::ReadOnly))
      for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty()) pids << line.trimmed().toLongLong();
    return pids;
  };
  int created = 0;
  platform::installEmbeddedWebViewFactory([&created, program](QWidget* parent) -> platform::EmbeddedWebView* {
    ++created;
    return new platform::HelperWebView(program, {}, parent);
  });
  struct Uninstall {
    ~Uninstall() { platform::installEmbeddedWebViewFactory(nullptr); }
  } uninstall;
  openEvents();

  struct Case {
    const char* what;
    bool showDetail;
    std::function<void(AppointmentInputContent*)> close;
  };
  const std::vector<Case> cases = {
      {"the form only, closed by Escape", false,
       [](AppointmentInputContent* content) { QTest::keyClick(content->window(), Qt::Key_Escape); }},
      {"the form only, closed by its button", false,
       [](AppointmentInputContent* content) { QTest::mouseClick(content->closeButton(), Qt::LeftButton); }},
      {"the detail tab shown, closed by Escape", true,
       [](AppointmentInputContent* content) { QTest::keyClick(content->window(), Qt::Key_Escape); }},
      {"the detail tab shown, closed by its button", true,
       [](AppointmentInputContent* content) { QTest::mouseClick(content->closeButton(), Qt::LeftButton); }},
      {"the detail tab shown, closed by the window's close", true,
       [](AppointmentInputContent* content) { content->window()->close(); }},
  };
  const AppointmentDetailLinkKey linkKey{tenant_, 1001};
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    const int createdBefore = created;
    const qsizetype startedBefore = startedPids().size();
    AppointmentInputContent* content = openEditor({.appointmentId = 1001});
    ASSERT_NE(content, nullptr);
    // The editor has the link: the tab would show its page now.
    ASSERT_TRUE(pumpUntil([&] { return container().read(appointmentDetailLinkProvider(linkKey)).hasValue(); }));
    QCoreApplication::processEvents();
    if (tc.showDetail) {
      QTabBar* tabs = content->tabs()->tabBar();
      QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
      ASSERT_TRUE(pumpUntil([&] { return startedPids().size() == startedBefore + 1; }));
      // Back on the form the page is kept, not started again.
      QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
      QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
      EXPECT_TRUE(processRuns(startedPids().back()));
    } else {
      EXPECT_FALSE(content->detail()->hasWebView());
    }
    QPointer<QWidget> window(content->window());
    tc.close(content);
    ASSERT_TRUE(pumpUntil([&] { return !editor(); }));
    EXPECT_TRUE(pumpUntil([&] { return !window; })) << "the editor's window stays behind, hidden";
    EXPECT_EQ(created - createdBefore, tc.showDetail ? 1 : 0);
    const QList<qint64> pids = startedPids();
    ASSERT_EQ(pids.size(), startedBefore + (tc.showDetail ? 1 : 0));
    for (const qint64 pid : pids)
      EXPECT_TRUE(pumpUntil([&] { return !processRuns(pid); })) << "the page program " << pid << " still runs";
  }
}

// A page program still ending after its editor closed (here a stand-in that runs on after its input
// closes, as a slow engine would) is ended when the next editor's page needs a program, and that one
// starts only once it has gone, then gets its page: editors opened one right after the other never
// have two programs running at once.
TEST_F(AppointmentEditorRoad, AProgramStillEndingHasGoneBeforeTheNextEditorsProgramStarts) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString program = dir.filePath(QStringLiteral("page-program"));
  const QString linesFile = dir.filePath(QStringLiteral("lines"));
  ASSERT_TRUE(writeProgram(program, "#!/bin/sh\nlines=\"$(dirname \"$0\")/lines\"\n"
        "while read cmd arg; do echo \"$$ $cmd\" >> \"$lines\"; done\nexec sleep 3600\n"));
  // The first words of the lines the program `pid` was sent.
  const auto linesOf = [&](qint64 pid) {
    QFile file(linesFile);
    QStringList words;
    if (file.open(QIODevice::ReadOnly))
      for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(QByteArray::number(pid) + ' '))
          words << QString::fromLatin1(line.mid(line.indexOf(' ') + 1));
    return words;
  };
  // Whether the process is there at all, running or waiting to be reaped.
  const auto isThere = [](qint64 pid) {
    return pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
  };
  platform::installEmbeddedWebViewFactory([program](QWidget* parent) -> platform::EmbeddedWebView* {
    return new platform::HelperWebView(program, {}, parent);
  });
  qint64 earlier = 0;  // the program of the editor closed last
  struct Uninstall {
    const qint64& last;
    ~Uninstall() {
      platform::installEmbeddedWebViewFactory(nullptr);
      if (last > 0) ::kill(static_cast<pid_t>(last), SIGKILL);
    }
  } uninstall{earlier};
  openEvents();

  const AppointmentDetailLinkKey linkKey{tenant_, 1001};
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    AppointmentInputContent* content = openEditor({.appointmentId = 1001});
    ASSERT_NE(content, nullptr);
    ASSERT_TRUE(
        pumpUntil([&] { return container().read(appointmentDetailLinkProvider(linkKey)).hasValue(); }));
    QCoreApplication::processEvents();
    QTabBar* tabs = content->tabs()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    auto* view = content->detail()->findChild<platform::HelperWebView*>();
    ASSERT_NE(view, nullptr);
    auto* process = view->findChild<QProcess*>();
    ASSERT_NE(process, nullptr);
    // Whether this editor's program has started while the earlier one is still there.
    const auto beside = [process, earlier, isThere] {
      return process->state() != QProcess::NotRunning && isThere(earlier);
    };
    bool together = beside();
    QObject::connect(process, &QProcess::stateChanged, view,
                     [&together, beside] { together = together || beside(); });
    ASSERT_TRUE(pumpUntil([&] {
      return process->state() == QProcess::Running && linesOf(process->processId()).contains("load");
    })) << "the page did not reach the program";
    EXPECT_FALSE(together) << "the program started beside the earlier one";
    EXPECT_FALSE(isThere(earlier));
    EXPECT_EQ(linesOf(process->processId()).value(0), "embed");
    earlier = process->processId();

    QPointer<QWidget> window(content->window());
    QTest::keyClick(content->window(), Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return !editor() && !window; }));
  }
  ::kill(static_cast<pid_t>(earlier), SIGKILL);
  EXPECT_TRUE(pumpUntil([&] { return !isThere(earlier); }));
}

// The detail page as users meet it on their desktop: an X display with a window manager, the
// client run by a user without privileges, the page shown by its own program from the link the
// backend gives (served on this machine). What the display holds is checked, not what Qt believes:
// the program's window is never shown on its own on the desktop, lies inside the editor's window,
// shows only while the detail tab does and covers the tab's page area wherever the editor goes and
// whatever its size, and goes with the editor; three openings over, the second in the dark theme.
TEST_F(AppointmentEditorRoad, TheDetailPageShowsInsideItsTabOnADesktop) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "runs on an X display with a window manager, as CTest runs it (tests/support/run_on_desktop.sh)";
#ifndef VELMORA_TEST_WEB_VIEW_PROGRAM
  GTEST_SKIP() << "the web page program is not built here (no QtWebEngine)";
#else
  if (geteuid() == 0) GTEST_SKIP() << "the web engine runs for users without privileges only";
  DesktopWindows display;
  ASSERT_TRUE(display.connected()) << "cannot reach the X display";
  ASSERT_TRUE(display.hasWindowManager()) << "no window manager on the display";
  display.watchRoot();

  // The demo link's page comes from the fake backend, reached as the link names it.
  const QByteArray flagsBefore = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", backend().detailPageEngineFlags().toUtf8());
  struct Restore {
    QByteArray flags;
    ~Restore() {
      platform::installEmbeddedWebViewFactory(nullptr);
      qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
  } restore{flagsBefore};
  ASSERT_TRUE(platform::installHelperWebView(QStringLiteral(VELMORA_TEST_WEB_VIEW_PROGRAM)));
  openEvents();

  const QByteArray program = "velmora-web-view";  // the instance name of the program's windows
  const QRgb pageColour = 0xff000000u | fake::DetailPageService::kGround;
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  std::vector<uint32_t> sockets;
  // Windows of the program that the display ever showed on the root, or that went anywhere but
  // into one of the views' own windows (a window manager's frame, say).
  const auto shownOnItsOwn = [&] {
    QStringList found;
    for (const DesktopWindows::RootChange& change : display.rootChanges()) {
      const std::optional<DesktopWindows::Window> window = display.window(change.window);
      if (!window || window->instance != program) continue;
      if (!change.mapped && std::find(sockets.begin(), sockets.end(), change.parent) != sockets.end()) continue;
      found << QStringLiteral("0x%1 %2 0x%3")
                   .arg(change.window, 0, 16)
                   .arg(change.mapped ? QStringLiteral("mapped on the root") : QStringLiteral("moved into"))
                   .arg(change.parent, 0, 16);
    }
    return found.join(QStringLiteral(", ")).toStdString();
  };
  // The program's windows that show anywhere but inside the editor's window.
  const auto outsideTheEditor = [&](uint32_t editorTop) {
    QStringList found;
    for (const DesktopWindows::Window& window : display.tree())
      if (window.instance == program && window.viewable && display.topLevelOf(window.id) != editorTop)
        found << QStringLiteral("0x%1").arg(window.id, 0, 16);
    return found.join(QStringLiteral(", ")).toStdString();
  };
  const auto programWindows = [&] {
    int count = 0;
    for (const DesktopWindows::Window& window : display.tree()) count += window.instance == program ? 1 : 0;
    return count;
  };
  // The screen with the rectangle blacked out: the page's ground must show nowhere else.
  const auto pageGroundElsewhere = [&](const QRect& rect) {
    QImage whole = display.pixels(screen);
    if (!rect.isEmpty()) {
      QPainter painter(&whole);
      painter.fillRect(rect.translated(-screen.topLeft()), Qt::black);
    }
    return shareOfColour(whole, pageColour) * whole.width() * whole.height();
  };

  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    container().notifier(themeControllerProvider).setMode(round == 1 ? ThemeMode::dark : ThemeMode::light);
    container().flush();
    AppointmentInputContent* content = openEditor({.appointmentId = 1001});
    ASSERT_NE(content, nullptr);
    QWidget* editorWindow = content->window();
    const uint32_t editorTop = display.topLevelOf(static_cast<uint32_t>(editorWindow->winId()));
    ASSERT_NE(editorTop, 0u);

    // While the form shows, no program runs for the page.
    ASSERT_TRUE(pumpUntil([&] {
      return container()
          .read(appointmentDetailLinkProvider(AppointmentDetailLinkKey{tenant_, 1001}))
          .hasValue();
    }));
    QCoreApplication::processEvents();
    EXPECT_EQ(content->tabs()->currentIndex(), 0);
    EXPECT_EQ(content->detail()->findChild<platform::HelperWebView*>(), nullptr);
    EXPECT_EQ(programWindows(), 0);

    // The detail tab starts the program, which places its window inside the editor's.
    QTabBar* tabs = content->tabs()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    platform::HelperWebView* view = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&] {
          view = content->detail()->findChild<platform::HelperWebView*>();
          return view && view->showsPage();
        },
        60000))
        << content->detail()->messageText().toStdString();
    sockets.push_back(static_cast<uint32_t>(view->socketWindow()));
    const auto page = static_cast<uint32_t>(view->pageWindow());
    EXPECT_TRUE(display.liesInside(page, sockets.back()));
    EXPECT_EQ(outsideTheEditor(editorTop), "");
    EXPECT_FALSE(display.liesInside(display.focus(), page)) << "the page took the keyboard";

    QWidget* area = view->findChild<QWidget*>(QStringLiteral("helperWebViewSocket"));
    ASSERT_NE(area, nullptr);
    // Where the display shows the area: on a loaded machine the client may learn where the window
    // manager put a new window later than the page is drawn there.
    const auto areaRect = [&] {
      const std::optional<DesktopWindows::Window> shown = display.window(static_cast<uint32_t>(area->winId()));
      return shown ? shown->rect : QRect(area->mapToGlobal(QPoint(0, 0)), area->size());
    };
    // The page's window shows over the tab's page area, drawn by the program, and nowhere else.
    const auto pageShowsInTheTab = [&] {
      const std::optional<DesktopWindows::Window> shown = display.window(page);
      const QRect rect = areaRect();
      return shown && shown->viewable && shown->rect == rect &&
             shareOfColour(display.pixels(rect), pageColour) > 0.6 && pageGroundElsewhere(rect) < 50;
    };
    const auto whereThePageIs = [&] {
      const std::optional<DesktopWindows::Window> shown = display.window(page);
      QString text;
      QDebug(&text) << "page window" << (shown ? shown->rect : QRect()) << (shown && shown->viewable)
                    << "tab area" << areaRect() << "page ground in it"
                    << shareOfColour(display.pixels(areaRect()), pageColour) << "elsewhere"
                    << pageGroundElsewhere(areaRect());
      return text.toStdString();
    };
    ASSERT_TRUE(pumpUntil(pageShowsInTheTab, 60000)) << whereThePageIs();
    EXPECT_EQ(display.topLevelOf(page), editorTop);
    EXPECT_LT(shareOfColour(display.pixels(QRect(tabs->mapToGlobal(QPoint(0, 0)), tabs->size())), pageColour), 0.01)
        << "the page covers the tabs";

    if (round == 0) {
      // Wherever the editor goes and whatever its size, the page follows its tab.
      editorWindow->resize(editorWindow->size() + QSize(160, 100));
      EXPECT_TRUE(pumpUntil([&] { return area->width() > 0 && pageShowsInTheTab(); }, 30000)) << whereThePageIs();
      const QRect before = areaRect();
      editorWindow->move(editorWindow->pos() + QPoint(120, 60));
      EXPECT_TRUE(pumpUntil([&] { return areaRect() != before && pageShowsInTheTab(); }, 30000))
          << whereThePageIs();
      editorWindow->showMaximized();
      EXPECT_TRUE(pumpUntil([&] { return editorWindow->isMaximized() && pageShowsInTheTab(); }, 30000))
          << whereThePageIs();
      editorWindow->showNormal();
      EXPECT_TRUE(pumpUntil([&] { return !editorWindow->isMaximized() && pageShowsInTheTab(); }, 30000))
          << whereThePageIs();
      // Another tab hides the page; back on its tab it shows again.
      QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
      EXPECT_TRUE(pumpUntil([&] {
        const std::optional<DesktopWindows::Window> shown = display.window(page);
        return shown && !shown->viewable && pageGroundElsewhere(QRect()) < 50;
      })) << whereThePageIs();
      QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
      EXPECT_TRUE(pumpUntil(pageShowsInTheTab, 30000)) << whereThePageIs();
    }
    EXPECT_EQ(shownOnItsOwn(), "");
    EXPECT_EQ(outsideTheEditor(editorTop), "");

    // The page goes with the editor, and with it the program and every window it made.
    QTest::keyClick(editorWindow, Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return !editor(); }));
    EXPECT_TRUE(pumpUntil([&] { return programWindows() == 0 && pageGroundElsewhere(QRect()) < 50; }, 30000))
        << programWindows() << " windows of the program are left";
    EXPECT_EQ(shownOnItsOwn(), "");
  }
#endif
}

// Where a detail page may go, through the page program on a desktop as in the test above: the
// page stays on https addresses. A page that moves on by a script or a refresh goes to another
// https page of its own, and to no other scheme; every other scheme is refused and never reaches
// the desktop. The client hears of the load it asked for only.
TEST_F(AppointmentEditorRoad, TheDetailPageStaysOnHttpsAndAsksBeforeALinkLeavesIt) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "runs on an X display with a window manager, as CTest runs it (tests/support/run_on_desktop.sh)";
#ifndef VELMORA_TEST_WEB_VIEW_PROGRAM
  GTEST_SKIP() << "the web page program is not built here (no QtWebEngine)";
#else
  if (geteuid() == 0) GTEST_SKIP() << "the web engine runs for users without privileges only";
  DesktopWindows display;
  ASSERT_TRUE(display.connected()) << "cannot reach the X display";

  QList<QUrl> opened;
  BrowserLinkOpener::install([&opened](const QUrl& url) {
    opened << url;
    return true;
  });
  const QByteArray flagsBefore = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", backend().detailPageEngineFlags().toUtf8());
  struct Restore {
    QByteArray flags;
    ~Restore() {
      BrowserLinkOpener::install(nullptr);
      platform::installEmbeddedWebViewFactory(nullptr);
      qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
  } restore{flagsBefore};
  // The desktop's openers, in place of the real ones for the page program: each notes what it was
  // handed. Nothing the page does may reach them. (The desktop's launcher splits its command at
  // spaces: their folder's name has none.)
  QTemporaryDir openers(QDir::tempPath() + QStringLiteral("/openers-XXXXXX"));
  ASSERT_TRUE(openers.isValid());
  const QString handedFile = openers.filePath(QStringLiteral("handed"));
  for (const char* name : {"xdg-open", "xdg-email"}) {
    QFile opener(openers.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\necho \"$0 $*\" >> '" + handedFile.toUtf8() + "'\n");
    opener.close();
    ASSERT_TRUE(opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  }
  const QByteArray pathBefore = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(openers.path()) + ':' + pathBefore);
  struct RestorePath {
    QByteArray path;
    ~RestorePath() { qputenv("PATH", path); }
  } restorePath{pathBefore};
  const auto handedToTheDesktop = [&] {
    QFile handed(handedFile);
    return handed.open(QIODevice::ReadOnly) ? QString::fromUtf8(handed.readAll()).toStdString() : std::string();
  };

  ASSERT_TRUE(platform::installHelperWebView(QStringLiteral(VELMORA_TEST_WEB_VIEW_PROGRAM)));
  QuestionAnswers questions;
  openEvents();

  const QString site = QStringLiteral("https://termine.example.org");
  const auto pageWith = [](const QString& head, const QString& body) {
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">%1<style>html,body{margin:0;"
                          "height:100%;background:#%2}a{position:fixed;inset:0;display:block}</style></head>"
                          "<body>%3</body></html>")
        .arg(head)
        .arg(fake::DetailPageService::kGround, 6, 16, QLatin1Char('0'))
        .arg(body);
  };
  const auto script = [](const QString& to) {
    return QStringLiteral("<script>addEventListener('load',()=>{location.href='%1'})</script>").arg(to);
  };
  const auto refresh = [](const QString& to) {
    return QStringLiteral("<meta http-equiv=\"refresh\" content=\"0;url=%1\">").arg(to);
  };
  // A link over the whole page, which lights up once the pointer is over it in the page.
  const QRgb underPointer = 0xff000000u | 0x0F6B3Cu;
  const QString lightsUp = QStringLiteral("<style>a:hover{background:#%1}</style>").arg(underPointer & 0xffffffu, 6, 16, QLatin1Char('0'));
  const auto link = [](const QString& to) { return QStringLiteral("<a href=\"%1\"></a>").arg(to); };
  const auto newWindowLink = [](const QString& to) {
    return QStringLiteral("<a href=\"%1\" target=\"_blank\"></a>").arg(to);
  };
  // Another site, whose pages the fake backend would serve were the view to go there.
  const QString elsewherePath = QStringLiteral("/fremd");
  const QString elsewhere = QStringLiteral("https://andere.example.org") + elsewherePath;
  // The site's next page moves on to an address it may not go to: once that is refused, it has loaded.
  const QString nextPath = QStringLiteral("/weiter");
  const QString nextPageLeavesFor = QStringLiteral("mailto:ende@example.org");
  {
    QJsonObject next = *backend().store().find(int(tenant_), QStringLiteral("appointments"), 1004);
    next.insert(QStringLiteral("detailLink"), site + nextPath);
    next.insert(QStringLiteral("detailPageHtml"), pageWith(script(nextPageLeavesFor), {}));
    backend().store().upsert(int(tenant_), QStringLiteral("appointments"), next);
  }

  struct Case {
    const char* what;
    QString head;
    QString body;
    QString answer;         // the answer to the question, when one is expected
    QString offered;        // the address the question offers
    QString refused;        // an address the page may not go to
    bool toNextPage = false;
    bool clicked = false;   // the user clicks the page's link
    bool told = false;      // the click is answered with "Link kann nicht geöffnet werden"
    bool clickBehind = false;  // the user clicks the page again while the question shows
  };
  const std::vector<Case> cases = {
      {"a script to plain http", script(QStringLiteral("http://termine.example.org/klar")), {}, {}, {},
       QStringLiteral("http://termine.example.org/klar")},
      {"a refresh to plain http", refresh(QStringLiteral("http://127.0.0.1:9/klar")), {}, {}, {},
       QStringLiteral("http://127.0.0.1:9/klar")},
      {"a script to the client's own scheme", script(QStringLiteral("velmora://termin/1001")), {}, {}, {},
       QStringLiteral("velmora://termin/1001")},
      {"a script to mail", script(QStringLiteral("mailto:anna@example.org")), {}, {}, {},
       QStringLiteral("mailto:anna@example.org")},
      {"a script to ftp", script(QStringLiteral("ftp://files.example.net/a")), {}, {}, {},
       QStringLiteral("ftp://files.example.net/a")},
      {"a script to the site's next page", script(site + nextPath), {}, {}, {}, nextPageLeavesFor, true},
      {"a refresh to the site's next page", refresh(site + nextPath), {}, {}, {}, nextPageLeavesFor, true},
      {"a click to another site, opened", lightsUp, link(elsewhere), QStringLiteral("Im Browser öffnen"), elsewhere,
       {}, false, true},
      {"a click to another site, not opened", lightsUp, link(elsewhere), QStringLiteral("Abbrechen"), elsewhere, {},
       false, true},
      {"a click to plain http on the same host", lightsUp, link(QStringLiteral("http://termine.example.org/klar")),
       QStringLiteral("Im Browser öffnen"), QStringLiteral("http://termine.example.org/klar"), {}, false, true},
      {"a click to the client's own scheme", lightsUp, link(QStringLiteral("velmora://termin/1001")),
       QStringLiteral("OK"), {}, QStringLiteral("velmora://termin/1001"), false, true, true},
      {"a click to mail", lightsUp, link(QStringLiteral("mailto:anna@example.org")), QStringLiteral("OK"), {},
       QStringLiteral("mailto:anna@example.org"), false, true, true},
      {"a click to ftp", lightsUp, link(QStringLiteral("ftp://files.example.net/a")), QStringLiteral("OK"), {},
       QStringLiteral("ftp://files.example.net/a"), false, true, true},
      {"a click to a file", lightsUp, link(QStringLiteral("file:///etc/hostname")), QStringLiteral("OK"), {},
       QStringLiteral("file:///etc/hostname"), false, true, true},
      {"a click to the site's next page", lightsUp, link(site + nextPath), {}, {}, nextPageLeavesFor, true, true},
      {"a click to another site in a new window, opened", lightsUp, newWindowLink(elsewhere),
       QStringLiteral("Im Browser öffnen"), elsewhere, {}, false, true},
      {"a click to the site's next page in a new window", lightsUp, newWindowLink(site + nextPath), {}, {},
       nextPageLeavesFor, true, true},
      {"a click behind the question does not reach the page", lightsUp, link(elsewhere), QStringLiteral("Abbrechen"),
       elsewhere, {}, false, true, false, true},
  };
  const QRgb ground = 0xff000000u | fake::DetailPageService::kGround;
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    // The same link each time (the client keeps it), with the case's page behind it.
    QJsonObject appointment = *backend().store().find(int(tenant_), QStringLiteral("appointments"), 1001);
    appointment.insert(QStringLiteral("detailLink"), site + QStringLiteral("/seite"));
    appointment.insert(QStringLiteral("detailPageHtml"), pageWith(tc.head, tc.body));
    backend().store().upsert(int(tenant_), QStringLiteral("appointments"), appointment);
    const size_t nextBefore = backend().recorder().httpRequests(nextPath.toStdString()).size();
    const size_t elsewhereBefore = backend().recorder().httpRequests(elsewherePath.toStdString()).size();
    const qsizetype askedBefore = questions.asked().size();
    opened.clear();
    // Behind the question the user clicks before answering it.
    if (!tc.answer.isEmpty() && !tc.clickBehind) questions.answer(tc.answer);

    AppointmentInputContent* content = openEditor({.appointmentId = 1001});
    ASSERT_NE(content, nullptr);
    QTabBar* tabs = content->tabs()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    auto* view = content->detail()->findChild<platform::HelperWebView*>();
    ASSERT_NE(view, nullptr);
    QSignalSpy loaded(view, &platform::EmbeddedWebView::loadFinished);
    QSignalSpy refused(view, &platform::EmbeddedWebView::navigationRefused);
    QSignalSpy offered(view, &platform::EmbeddedWebView::linkOpenRequested);
    ASSERT_TRUE(pumpUntil([&] { return loaded.count() > 0; }, 60000)) << content->detail()->messageText().toStdString();

    if (tc.clicked) {
      // The user's mouse, as the display makes it: over the page once it is drawn, and a click
      // once the link under the pointer shows that the page has the pointer.
      ASSERT_TRUE(pumpUntil([&] { return view->showsPage(); }, 60000));
      const auto page = static_cast<uint32_t>(view->pageWindow());
      QRect rect;
      const auto pageShows = [&](QRgb colour) {
        const std::optional<DesktopWindows::Window> shown = display.window(page);
        if (!shown || !shown->viewable || shown->rect.isEmpty()) return false;
        rect = shown->rect;
        return shareOfColour(display.pixels(rect), colour) > 0.6;
      };
      ASSERT_TRUE(pumpUntil([&] { return pageShows(ground); }, 60000)) << "the page is not drawn";
      ASSERT_TRUE(display.movePointer(rect.topLeft() - QPoint(2, 2))) << "the display makes no input";
      ASSERT_TRUE(display.movePointer(rect.center()));
      ASSERT_TRUE(pumpUntil([&] { return pageShows(underPointer); }, 60000)) << "the pointer does not reach the page";
      ASSERT_TRUE(display.click(rect.center()));
      if (tc.clickBehind) {
        // The question over the page, and a click on a corner of the page it leaves free.
        AppDialog* question = nullptr;
        ASSERT_TRUE(pumpUntil(
            [&] {
              for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<AppDialog*>(top);
                    dialog && dialog->isVisible() && dialog->windowTitle() == "Link im Browser öffnen?")
                  question = dialog;
              return question != nullptr;
            },
            60000));
        ASSERT_TRUE(pumpUntil([&] { return view->holdsPage(); }, 60000))
            << "the page is not held under the question";
        // Where the window manager put the question, as the display shows it (the client's own idea
        // of its place can lag behind), and a corner of the page it leaves free.
        QRect questionOnScreen;
        ASSERT_TRUE(pumpUntil(
            [&] {
              const std::optional<DesktopWindows::Window> shown =
                  display.window(display.topLevelOf(static_cast<uint32_t>(question->winId())));
              if (shown && shown->viewable) questionOnScreen = shown->rect;
              return !questionOnScreen.isEmpty();
            },
            60000))
            << "the question is not on the display";
        const QSize cornerSize(12, 12);
        struct Corner {
          QRect area;     // the page's corner
          QPoint beyond;  // a point just outside the page beside it
        };
        const std::array<Corner, 4> corners = {{
            {QRect(rect.topLeft(), cornerSize), rect.topLeft() - QPoint(2, 2)},
            {QRect(rect.topRight() - QPoint(cornerSize.width() - 1, 0), cornerSize), rect.topRight() + QPoint(2, -2)},
            {QRect(rect.bottomLeft() - QPoint(0, cornerSize.height() - 1), cornerSize),
             rect.bottomLeft() + QPoint(-2, 2)},
            {QRect(rect.bottomRight() - QPoint(cornerSize.width() - 1, cornerSize.height() - 1), cornerSize),
             rect.bottomRight() + QPoint(2, 2)},
        }};
        const auto free = std::find_if(corners.begin(), corners.end(), [&](const Corner& corner) {
          return !questionOnScreen.adjusted(-8, -8, 8, 8).intersects(corner.area);
        });
        ASSERT_NE(free, corners.end()) << "the question covers every corner of the page";
        ASSERT_TRUE(display.movePointer(free->area.center()));
        ASSERT_TRUE(display.click(free->area.center()));
        // The page has handled the click once it has seen the pointer leave after it.
        ASSERT_TRUE(display.movePointer(free->beyond));
        ASSERT_TRUE(pumpUntil([&] { return shareOfColour(display.pixels(free->area), ground) > 0.6; }, 60000))
            << "the page did not see the pointer leave";
        QTest::mouseClick(question->button(tc.answer), Qt::LeftButton);
      }
    }

    const auto refusedTo = [&](const QString& address) {
      for (const QList<QVariant>& signal : refused)
        if (signal.at(0).toUrl() == QUrl(address)) return true;
      return false;
    };
    if (!tc.refused.isEmpty()) {
      EXPECT_TRUE(pumpUntil([&] { return refusedTo(tc.refused); }, 60000)) << "not refused: " << tc.refused.toStdString();
    }
    const QList<QUrl> shouldOpen =
        tc.answer == QStringLiteral("Im Browser öffnen") ? QList<QUrl>{QUrl(tc.offered)} : QList<QUrl>{};
    if (!tc.offered.isEmpty() && !tc.clickBehind) {
      // The browser is asked once the answered question has gone.
      EXPECT_TRUE(pumpUntil(
          [&] {
            return questions.asked().size() == askedBefore + 1 && questions.allGone() &&
                   opened.size() >= shouldOpen.size();
          },
          60000))
          << "no question";
    }
    if (tc.told) {
      EXPECT_TRUE(pumpUntil(
          [&] { return questions.asked().size() == askedBefore + 1 && questions.allGone(); }, 60000))
          << "no message";
      if (questions.asked().size() > askedBefore) {
        EXPECT_EQ(questions.asked().back(), QStringLiteral("Link kann nicht geöffnet werden"));
      }
    }

    EXPECT_EQ(loaded.count(), 1) << "told of loads it did not ask for";
    EXPECT_TRUE(loaded.count() > 0 && loaded.at(0).at(0).toBool());
    EXPECT_EQ(backend().recorder().httpRequests(nextPath.toStdString()).size() - nextBefore, tc.toNextPage ? 1u : 0u);
    EXPECT_EQ(backend().recorder().httpRequests(elsewherePath.toStdString()).size() - elsewhereBefore, 0u)
        << "the view went to another site";
    EXPECT_EQ(handedToTheDesktop(), "");
    ASSERT_EQ(offered.count(), tc.offered.isEmpty() ? 0 : 1);
    if (!tc.offered.isEmpty()) {
      EXPECT_EQ(offered.at(0).at(0).toUrl(), QUrl(tc.offered));
      if (!tc.clickBehind) {
        EXPECT_EQ(questions.asked().back(), QStringLiteral("Link im Browser öffnen?"));
      }
    }
    EXPECT_EQ(opened, shouldOpen);
    // The click behind the question was answered by hand, not from the queue.
    EXPECT_EQ(questions.asked().size(),
              askedBefore + (tc.offered.isEmpty() || tc.clickBehind ? 0 : 1) + (tc.told ? 1 : 0));
    EXPECT_FALSE(questions.pending());

    QTest::keyClick(content->window(), Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return !editor(); }));
  }
#endif
}

// A stored appointment the server holds no web link for says so; it is not a failed load with a
// retry that can never help.
TEST_F(AppointmentEditorRoad, AStoredAppointmentWithoutALinkSaysSoOnTheDetailTab) {
  openEvents();
  AppointmentInputContent* content = openEditor({.appointmentId = 1004});
  ASSERT_NE(content, nullptr);
  QTest::mouseClick(content->tabs()->tabBar(), Qt::LeftButton, {},
                    content->tabs()->tabBar()->tabRect(1).center());
  ASSERT_TRUE(pumpUntil([&] {
    return content->detail()->messageText() == "Für diesen Termin ist noch kein Web-Link verfügbar.";
  })) << content->detail()->messageText().toStdString();
  EXPECT_FALSE(content->detail()->hasWebView());
}

void screenshot(QWidget* widget, const QString& name) {
  saveScreenshot(widget, QStringLiteral("events-") + name, ScreenshotSettle::layouts);
}

TEST_F(AppointmentEditorRoad, ScreenshotsOfTheEditorAndTheClashQuestion) {
  openEvents();
  struct Look {
    const char* name;
    ThemeMode mode;
    const char* locale;
    const char* saveLabel;
    const char* createAnyway;
    const char* discard;
  };
  const std::vector<Look> looks = {
      {"light-de", ThemeMode::light, "de_CH", "Speichern", "Trotzdem erstellen", "Verwerfen"},
      {"dark-de", ThemeMode::dark, "de_CH", "Speichern", "Trotzdem erstellen", "Verwerfen"},
      {"light-en", ThemeMode::light, "en", "Save", "Create anyway", "Discard"},
      {"light-fr", ThemeMode::light, "fr", "Enregistrer", "Créer malgré tout", "Ignorer"},
      {"light-it", ThemeMode::light, "it", "Salva", "Crea comunque", "Ignora"},
  };
  int slot = 0;  // a slot of its own per look: each editor starts afresh
  for (const Look& look : looks) {
    SCOPED_TRACE(look.name);
    slot += 5;
    container().notifier(themeControllerProvider).setMode(look.mode);
    container().notifier(appLocaleProvider).setLocale(QLocale(QString::fromLatin1(look.locale)));
    container().flush();
    AppointmentInputContent* content =
        openEditor({.startDate = at(2026, 1, 15, 20, slot), .endDate = at(2026, 1, 15, 21), .roomId = 11});
    ASSERT_NE(content, nullptr);
    ASSERT_TRUE(
        pumpUntil([&] { return content->saveButton()->text() == QString::fromUtf8(look.saveLabel); }));
    typeTitle(QStringLiteral("Vorstandssitzung"));
    ASSERT_TRUE(pumpUntil([&] {
      QPushButton* room = field<QPushButton>("appointment-room-field");
      return room && room->text().startsWith(QStringLiteral("Grosser Saal ("));
    })) << "the room given when opening is chosen";
    screenshot(content->window(), QStringLiteral("appointment-editor-") + QString::fromLatin1(look.name));
    clickSave();
    AppDialog* question = nullptr;
    ASSERT_TRUE(
        pumpUntil([&] { return (question = dialogWith(QString::fromUtf8(look.createAnyway))) != nullptr; }));
    QPointer<AppDialog> asked(question);
    screenshot(question, QStringLiteral("room-clash-") + QString::fromLatin1(look.name));
    QTest::keyClick(question, Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return !asked || !asked->isVisible(); }));
    // The typed title goes once the question about it is answered.
    QuestionAnswers questions;
    questions.answer(QString::fromUtf8(look.discard));
    QTest::keyClick(content->window(), Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return !editor(); }));
    EXPECT_EQ(questions.asked().size(), 1);
  }
  EXPECT_TRUE(commands().empty());
}

// Scrolling through the editor with the mouse wheel passes over its date and time fields: a
// field without the focus keeps its value, and the appointment is saved with what was entered.
TEST_F(AppointmentEditorRoad, TheWheelOverADateOrTimeFieldWithoutTheFocusChangesNothing) {
  openEvents();
  ASSERT_NE(openEditor({.startDate = at(2026, 5, 4, 10), .endDate = at(2026, 5, 4, 11)}), nullptr);
  typeTitle(QStringLiteral("Chorprobe"));
  pickRoom(QStringLiteral("Sitzungszimmer (Reserviert)"));
  auto* startDate = field<QDateTimeEdit>("appointmentStartDate");
  auto* startTime = field<QDateTimeEdit>("appointmentStartTime");
  auto* endTime = field<QDateTimeEdit>("appointmentEndTime");
  ASSERT_TRUE(startDate && startTime && endTime);
  field<QLineEdit>("appointmentTitleField")->setFocus();
  for (QAbstractSpinBox* box : std::initializer_list<QAbstractSpinBox*>{startDate, startTime, endTime}) {
    SCOPED_TRACE(box->objectName().toStdString());
    EXPECT_EQ(box->focusPolicy(), Qt::StrongFocus) << "the wheel gives it no focus";
    const QPointF local = QPointF(box->rect().center());
    for (const int notches : {1, -1, -1}) {
      QWheelEvent wheel(local, QPointF(box->mapToGlobal(local.toPoint())), QPoint(), QPoint(0, 120 * notches),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(box, &wheel);
    }
    EXPECT_FALSE(box->hasFocus());
  }
  EXPECT_EQ(startDate->date(), QDate(2026, 5, 4));
  EXPECT_EQ(startTime->time(), QTime(10, 0));
  EXPECT_EQ(endTime->time(), QTime(11, 0));
  QTest::keyClick(field<QLineEdit>("appointmentTitleField"), Qt::Key_Return);
  ASSERT_TRUE(pumpUntil([&] { return !editor(); }, 10000));
  const auto sent = commands();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].second.starttime(), at(2026, 5, 4, 10).millisecondsSinceEpoch());
  EXPECT_EQ(sent[0].second.endtime(), at(2026, 5, 4, 11).millisecondsSinceEpoch());
}

}  // namespace
}  // namespace velmora::test
