// Every dialog of the client, left each way it offers: each of its answers, the close button of
// its header, Escape and the window's own close. After each way out the dialog is gone, the
// caller has the answer, and the window underneath takes clicks again.
#include <gtest/gtest.h>
#include <qcorotask.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "core/generated/app_localizations.h"
#include "core/utils/app_time.h"
#include "modules/documents/presentation/sync/document_sync_dialogs.h"
#include "modules/worktime/presentation/dialogs/forgotten_clock_out_dialog.h"
#include "shared/controls/super_time_picker/super_time_picker.h"
#include "shared/dialogs/app_dialog.h"
#include "shared/dialogs/confirmation_dialog.h"
#include "shared/dialogs/input_dialog.h"
#include "shared/dialogs/save_failed_dialog.h"

namespace velmora::test::dialog_exits {
namespace {

const AppLocalizations& german() {
  return lookupAppLocalizations(QLocale(QStringLiteral("de")));
}

// The dialogs shown over `window` that are on screen, oldest first.
QList<QDialog*> visibleDialogs(QWidget* window) {
  QList<QDialog*> shown;
  for (QDialog* dialog : window->findChildren<QDialog*>()) {
    if (dialog->isVisible()) shown << dialog;
  }
  return shown;
}

// A click through the window system, as a person's: it reaches `button` only when no modal
// dialog blocks its window.
bool clickReaches(QAbstractButton* button) {
  QSignalSpy clicked(button, &QAbstractButton::clicked);
  QWidget* window = button->window();
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                    button->mapTo(window, button->rect().center()));
  QCoreApplication::processEvents();
  return clicked.count() == 1;
}

// What a person does in the dialog on top.
using Act = std::function<void(QDialog*)>;

QAbstractButton* buttonWithText(QDialog* dialog, const QString& text) {
  for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
    if (button->isVisible() && button->text().remove(QLatin1Char('&')) == text) return button;
  }
  return nullptr;
}
Act click(const QString& text) {
  return [text](QDialog* dialog) {
    QAbstractButton* button = buttonWithText(dialog, text);
    ASSERT_NE(button, nullptr) << text.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
  };
}
Act clickNamed(const char* name) {
  return [name](QDialog* dialog) {
    auto* button = dialog->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(button->isVisible()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
  };
}
Act headerClose() {
  return clickNamed("dialogClose");
}
Act escape() {
  return [](QDialog* dialog) {
    QWidget* focus = dialog->focusWidget();
    QTest::keyClick(focus && dialog->isAncestorOf(focus) ? focus : dialog, Qt::Key_Escape);
  };
}
Act windowClose() {
  return [](QDialog* dialog) { dialog->close(); };
}
Act typeAndReturn(const char* field, const QString& text) {
  return [field, text](QDialog* dialog) {
    auto* edit = dialog->findChild<QLineEdit*>(QString::fromLatin1(field));
    ASSERT_NE(edit, nullptr) << field;
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  };
}
Act openTimeField(const char* field) {
  return [field](QDialog* dialog) {
    auto* trigger = dialog->findChild<QWidget*>(QString::fromLatin1(field));
    ASSERT_NE(trigger, nullptr) << field;
    auto* edit = trigger->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr) << field;
    QTest::mouseClick(edit, Qt::LeftButton);
  };
}

// The callers, each turning its dialog's answer into a word to compare.
QCoro::Task<QString> confirmation(QWidget* window) {
  const bool yes =
      co_await showConfirmationDialog(window, QStringLiteral("Ordner löschen?"), QStringLiteral("Wirklich?"),
                                      QStringLiteral("Abbrechen"), QStringLiteral("Löschen"));
  co_return yes ? QStringLiteral("ja") : QStringLiteral("nein");
}

QCoro::Task<QString> input(QWidget* window) {
  const auto text =
      co_await showCustomInputDialog(window, QStringLiteral("Umbenennen"), QStringLiteral("alt"));
  co_return text.value_or(QStringLiteral("nichts"));
}

SaveFailedDialogTexts saveFailedTexts() {
  return {QStringLiteral("Speichern fehlgeschlagen"),
          QStringLiteral("Fehler"),
          QStringLiteral("Details"),
          QStringLiteral("Weiterlaufen"),
          QStringLiteral("Verwerfen"),
          QStringLiteral("Erneut versuchen")};
}
QCoro::Task<QString> saveFailed(QWidget* window) {
  const auto decision = co_await showSaveFailedDialog(window, saveFailedTexts());
  if (!decision) co_return QStringLiteral("nichts");
  switch (*decision) {
    case SaveFailedDecision::retry:
      co_return QStringLiteral("retry");
    case SaveFailedDecision::keepRunning:
      co_return QStringLiteral("keepRunning");
    case SaveFailedDecision::discard:
      co_return QStringLiteral("discard");
  }
  co_return QString();
}

std::function<void(TimeOfDay)> storeTime(std::shared_ptr<QString> into) {
  return [into](TimeOfDay time) {
    *into = QStringLiteral("%1:%2").arg(time.hour).arg(time.minute, 2, 10, QLatin1Char('0'));
  };
}
QCoro::Task<QString> timePicker(QWidget* window) {
  auto picked = std::make_shared<QString>(QStringLiteral("nichts"));
  co_await showCustomTimePicker(window, QStringLiteral("Beginn"), 5, TimeOfDay{9, 30}, storeTime(picked));
  co_return *picked;
}

QCoro::Task<QString> forgottenClockOut(QWidget* window) {
  const ZoneTime start = AppTime::parse(QStringLiteral("2025-06-02T07:00:00+02:00"));
  const auto answer = co_await showForgottenClockOutDialog(window, start, german());
  if (!answer) co_return QStringLiteral("nichts");
  if (answer->decision == ForgottenClockOutDecision::discard) co_return QStringLiteral("discard");
  const ZoneTime end = AppTime::inAppZone(*answer->endUtc);
  co_return QStringLiteral("clockOut %1:%2").arg(end.hour()).arg(end.minute(), 2, 10, QLatin1Char('0'));
}

QString choiceWord(const std::optional<DocumentConflictChoice>& choice) {
  if (!choice) return QStringLiteral("nichts");
  switch (*choice) {
    case DocumentConflictChoice::cancel:
      return QStringLiteral("cancel");
    case DocumentConflictChoice::uploadLocal:
      return QStringLiteral("uploadLocal");
    case DocumentConflictChoice::keepDraft:
      return QStringLiteral("keepDraft");
    case DocumentConflictChoice::useServer:
      return QStringLiteral("useServer");
  }
  return QString();
}
QCoro::Task<QString> openConflict(QWidget* window) {
  co_return choiceWord(co_await showConflictDialogWhenOpenDocument(window, german()));
}
QCoro::Task<QString> saveConflict(QWidget* window) {
  co_return choiceWord(co_await showDocumentSaveDialog(window, german(), QStringLiteral("Eva Keller")));
}
QCoro::Task<QString> syncConfirm(QWidget* window) {
  const bool yes = co_await DocumentSyncOverviewConfirmationDialogs::showSyncConfirmDialog(
      window, german(), DocumentConflictChoice::uploadLocal, QStringLiteral("Eva Keller"));
  co_return yes ? QStringLiteral("ja") : QStringLiteral("nein");
}
QCoro::Task<QString> finishWork(QWidget* window) {
  const bool yes = co_await DocumentSyncOverviewConfirmationDialogs::showFinishWorkDialog(window, german());
  co_return yes ? QStringLiteral("ja") : QStringLiteral("nein");
}
QCoro::Task<QString> syncFailed(QWidget* window) {
  co_await DocumentSyncOverviewConfirmationDialogs::showFailedDialog(window, german(),
                                                                     QStringLiteral("Brief.docx"));
  co_return QStringLiteral("gezeigt");
}

using Opener = QCoro::Task<QString> (*)(QWidget*);

// One step of a way out: the dialog it acts on (by title) and what the person does there.
struct Step {
  QString dialogTitle;
  Act act;
};

struct Way {
  QString dialog;
  Opener open;
  QString name;
  QList<Step> steps;
  QString expected;
};

// A dialog with a title: its answers, and the three ways to dismiss it.
struct TitledDialog {
  QString name;
  Opener open;
  QString title;
  QList<std::pair<QString, QString>> answers;  // button text, expected word
  QString dismissed;
};

std::vector<Way> everyWayOut() {
  const QList<TitledDialog> titled = {
      {"confirmation", &confirmation, "Ordner löschen?", {{"Löschen", "ja"}, {"Abbrechen", "nein"}}, "nein"},
      {"input", &input, "Umbenennen", {{"OK", "alt"}, {"Abbrechen", "nichts"}}, "nichts"},
      {"save failed",
       &saveFailed,
       "Speichern fehlgeschlagen",
       {{"Erneut versuchen", "retry"}, {"Weiterlaufen", "keepRunning"}},
       "nichts"},
      {"forgotten clock-out",
       &forgottenClockOut,
       "Laufender Timer vom Vortag",
       {{"Erfassung verwerfen", "discard"}, {"Ausstempeln vergessen", "clockOut 15:00"}},
       "nichts"},
      {"working copy: open conflict",
       &openConflict,
       "Dokument wurde geändert",
       {{"Abbrechen", "cancel"},
        {"Lokal behalten", "keepDraft"},
        {"Server-Version übernehmen", "useServer"},
        {"Meine Version hochladen", "uploadLocal"}},
       "nichts"},
      {"working copy: save conflict",
       &saveConflict,
       "Dokument überschreiben?",
       {{"Später", "keepDraft"}, {"Jetzt überschreiben", "uploadLocal"}},
       "nichts"},
      {"working copy: confirm sync",
       &syncConfirm,
       "Server-Version überschreiben?",
       {{"Abbrechen", "nein"}, {"Hochladen", "ja"}},
       "nein"},
      {"working copy: finish work",
       &finishWork,
       "Arbeit beenden?",
       {{"Abbrechen", "nein"}, {"Arbeit beenden", "ja"}},
       "nein"},
      {"working copy: sync failed",
       &syncFailed,
       "Synchronisierung fehlgeschlagen",
       {{"OK", "gezeigt"}},
       "gezeigt"},
  };
  std::vector<Way> ways;
  for (const TitledDialog& d : titled) {
    for (const auto& [button, expected] : d.answers) {
      ways.push_back(
          {d.name, d.open, QStringLiteral("button ") + button, {{d.title, click(button)}}, expected});
    }
    ways.push_back(
        {d.name, d.open, QStringLiteral("header close button"), {{d.title, headerClose()}}, d.dismissed});
    ways.push_back({d.name, d.open, QStringLiteral("Escape"), {{d.title, escape()}}, d.dismissed});
    ways.push_back({d.name, d.open, QStringLiteral("window close"), {{d.title, windowClose()}}, d.dismissed});
  }

  const QString sure = QStringLiteral("Wirklich beenden?");
  const QString saveFailedTitle = QStringLiteral("Speichern fehlgeschlagen");
  const QString forgotten = QStringLiteral("Laufender Timer vom Vortag");
  const std::vector<Way> more = {
      {"input",
       &input,
       "typed, then Return",
       {{"Umbenennen", typeAndReturn("inputDialogField", "Neu")}},
       "Neu"},
      {"save failed",
       &saveFailed,
       "discard, then sure",
       {{saveFailedTitle, click("Verwerfen")}, {sure, click("Trotzdem beenden")}},
       "discard"},
      {"save failed",
       &saveFailed,
       "discard, then cancel",
       {{saveFailedTitle, click("Verwerfen")}, {sure, click("Abbrechen")}},
       "keepRunning"},
      {"save failed",
       &saveFailed,
       "discard, then Escape",
       {{saveFailedTitle, click("Verwerfen")}, {sure, escape()}},
       "keepRunning"},
      {"time picker", &timePicker, "confirm", {{"", clickNamed("timePickerConfirm")}}, "9:30"},
      {"time picker", &timePicker, "Escape", {{"", escape()}}, "nichts"},
      {"time picker", &timePicker, "window close", {{"", windowClose()}}, "nichts"},
      {"forgotten clock-out",
       &forgottenClockOut,
       "time picked, then clock out",
       {{forgotten, openTimeField("forgottenClockOutEndField")},
        {"", clickNamed("timePickerConfirm")},
        {forgotten, click("Ausstempeln vergessen")}},
       "clockOut 15:00"},
      // The order that took the optimised client down: the picker opened and left with Escape,
      // then the dialog closed with Escape or answered.
      {"forgotten clock-out",
       &forgottenClockOut,
       "time picker left with Escape, then Escape",
       {{forgotten, openTimeField("forgottenClockOutEndField")}, {"", escape()}, {forgotten, escape()}},
       "nichts"},
      {"forgotten clock-out",
       &forgottenClockOut,
       "time picker left with Escape, then clock out",
       {{forgotten, openTimeField("forgottenClockOutEndField")},
        {"", escape()},
        {forgotten, click("Ausstempeln vergessen")}},
       "clockOut 15:00"},
      {"forgotten clock-out",
       &forgottenClockOut,
       "time picker left with Escape, then discard",
       {{forgotten, openTimeField("forgottenClockOutEndField")},
        {"", escape()},
        {forgotten, click("Erfassung verwerfen")}},
       "discard"},
  };
  ways.insert(ways.end(), more.begin(), more.end());
  return ways;
}

class DialogExitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppTime::initialize();
    window_.resize(1000, 700);
    probe_ = new QPushButton(QStringLiteral("Darunter"), &window_);
    probe_->setGeometry(10, 10, 120, 40);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }
  void TearDown() override { closeLeftovers(); }
  // Dialogs a failed case left behind, so that the next case starts clean.
  void closeLeftovers() {
    QList<QPointer<QDialog>> left;
    for (QDialog* dialog : window_.findChildren<QDialog*>()) left << dialog;
    for (const QPointer<QDialog>& dialog : left) delete dialog.data();
  }
  static bool pumpUntil(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }

  // The dialog on top, once one with `title` is.
  QDialog* topDialog(const QString& title) {
    QDialog* top = nullptr;
    pumpUntil([&] {
      const QList<QDialog*> shown = visibleDialogs(&window_);
      top = shown.isEmpty() ? nullptr : shown.last();
      return top && top->windowTitle() == title;
    });
    return top && top->windowTitle() == title ? top : nullptr;
  }

  QWidget window_;
  QPushButton* probe_ = nullptr;
};

TEST_F(DialogExitsTest, EveryWayOutClosesTheDialogAndTheWindowTakesInputAgain) {
  for (const Way& way : everyWayOut()) {
    SCOPED_TRACE((way.dialog + QStringLiteral(" / ") + way.name).toStdString());
    std::optional<QCoro::Task<QString>> task;
    task.emplace(way.open(&window_));
    QList<QPointer<QDialog>> seen;
    for (const Step& step : way.steps) {
      QDialog* dialog = topDialog(step.dialogTitle);
      ASSERT_NE(dialog, nullptr) << step.dialogTitle.toStdString();
      seen << dialog;
      step.act(dialog);
    }
    ASSERT_TRUE(pumpUntil([&] { return task->isReady(); }));
    EXPECT_EQ(QCoro::waitFor(std::move(*task)), way.expected);
    // Gone from the screen, and nothing modal is left in front of the window.
    for (const QPointer<QDialog>& dialog : seen) EXPECT_TRUE(!dialog || !dialog->isVisible());
    EXPECT_TRUE(visibleDialogs(&window_).isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(clickReaches(probe_));
    closeLeftovers();
  }
}

// A dialog that must be answered refuses Escape and the window's close, and still closes with
// its answer.
TEST_F(DialogExitsTest, ADialogThatMustBeAnsweredRefusesEscapeAndCloseButClosesWithItsAnswer) {
  AppDialogOptions options;
  options.title = QStringLiteral("Pflichtfrage");
  options.barrierDismissible = false;
  options.actionsBuilder = [](AppDialog& dialog) {
    auto* yes = new QPushButton(QStringLiteral("Weiter"), &dialog);
    QObject::connect(yes, &QPushButton::clicked, &dialog,
                     [&dialog] { dialog.pop(QStringLiteral("weiter")); });
    return QList<QWidget*>{yes};
  };
  auto task = showAppDialog(
      &window_, [](AppDialog&) { return new QLabel(QStringLiteral("Bitte antworten.")); }, options);
  QPointer<QDialog> dialog = topDialog(QStringLiteral("Pflichtfrage"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QAbstractButton*>(QStringLiteral("dialogClose")), nullptr);

  escape()(dialog);
  windowClose()(dialog);
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialog && dialog->isVisible());
  EXPECT_FALSE(task.isReady());
  EXPECT_FALSE(clickReaches(probe_));

  click(QStringLiteral("Weiter"))(dialog);
  ASSERT_TRUE(pumpUntil([&] { return task.isReady(); }));
  EXPECT_EQ(QCoro::waitFor(std::move(task)).toString(), QStringLiteral("weiter"));
  EXPECT_TRUE(!dialog || !dialog->isVisible());
  EXPECT_TRUE(clickReaches(probe_));
}

// A test can still answer a dialog before a person sees it; the dialog goes all the same.
TEST_F(DialogExitsTest, APreAnsweredDialogClosesToo) {
  QPointer<AppDialog> answered;
  AppDialog::setResponder([&](AppDialog* dialog) {
    answered = dialog;
    dialog->button(QStringLiteral("Löschen"))->click();
  });
  EXPECT_EQ(QCoro::waitFor(confirmation(&window_)), QStringLiteral("ja"));
  AppDialog::setResponder(nullptr);
  EXPECT_TRUE(!answered || !answered->isVisible());
  EXPECT_TRUE(clickReaches(probe_));
}

}  // namespace
}  // namespace velmora::test::dialog_exits
