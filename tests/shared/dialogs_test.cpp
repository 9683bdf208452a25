/*
 * Drives the shared dialogs without a person on screen. ScriptedAnswers installs AppDialog's
 * responder, which receives each dialog as it appears, records its title and runs the next
 * scripted step on it, so one call can be answered through several nested dialogs. Each test
 * awaits a dialog function with QCoro::waitFor, then compares the caller's result and the list of
 * titles seen. Only one ScriptedAnswers should be alive at a time, because each destructor clears
 * the responder whichever one is installed.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <qcorotask.h>

#include "shared/dialogs/app_dialog.h"
#include "shared/dialogs/confirmation_dialog.h"
#include "shared/dialogs/input_dialog.h"
#include "shared/dialogs/save_failed_dialog.h"

using namespace velmora;

namespace {

// Answers each dialog in turn with one step of a script.
class ScriptedAnswers {
 public:
  // The responder captures `this`, so this object must outlive every dialog it answers; the
  // destructor removes the responder for that reason.
  explicit ScriptedAnswers(QList<std::function<void(AppDialog*)>> steps) : steps_(std::move(steps)) {
    AppDialog::setResponder([this](AppDialog* d) {
      titles << d->windowTitle();
      // Dialogs beyond the end of the script are still recorded in `titles`, but they get no step.
      if (!steps_.isEmpty()) steps_.takeFirst()(d);
    });
  }
  ~ScriptedAnswers() { AppDialog::setResponder(nullptr); }
  QStringList titles;

 private:
  QList<std::function<void(AppDialog*)>> steps_;
};

// A missing button fails the test; since ASSERT inside a lambda returns only from the lambda, the
// dialog is then left unanswered.
std::function<void(AppDialog*)> click(const QString& text) {
  return [text](AppDialog* d) {
    QAbstractButton* b = d->button(text);
    ASSERT_NE(b, nullptr) << text.toStdString();
    b->click();
  };
}
std::function<void(AppDialog*)> dismiss() {
  // reject() is the dismissal without any button, the path that Escape and the close button share.
  return [](AppDialog* d) { d->reject(); };
}

class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(1000, 700);
    window.show();
  }
  QWidget window;
};

TEST(AppDialogWidthTest, UsableWidthLimitsMinimumAndMaximum) {
  struct Case {
    int window, min, max;
  } cases[] = {{400, 368, 368}, {1200, 420, 700}, {600, 420, 568}, {30, 30, 30}, {32, 32, 32}, {33, 1, 1}};
  for (const auto& c : cases) {
    const AppDialogWidth r = appDialogWidthRange(c.window);
    EXPECT_EQ(r.minimum, c.min) << c.window;
    EXPECT_EQ(r.maximum, c.max) << c.window;
  }
}

TEST_F(DialogsTest, AppDialogIsAsWideAsTheUsableWidthInANarrowWindow) {
  QWidget narrow;
  narrow.resize(400, 600);
  narrow.show();
  int width = 0;
  // The width is read while the dialog is shown, and only then does pop complete the call with
  // "done".
  ScriptedAnswers answers({[&](AppDialog* d) {
    width = d->width();
    d->pop(QStringLiteral("done"));
  }});
  const QVariant v = QCoro::waitFor(showAppDialog(&narrow, [](AppDialog&) { return new QWidget; }));
  EXPECT_EQ(v.toString(), "done");
  // This matches the 400-wide row of the width table above.
  EXPECT_EQ(width, 368);
}

TEST_F(DialogsTest, ConfirmationAnswers) {
  struct Case {
    const char* name;
    std::function<void(AppDialog*)> step;
    bool expected;
  } cases[] = {
      {"confirm", click("Löschen"), true},
      {"cancel", click("Abbrechen"), false},
      {"dismissed", dismiss(), false},
      {"closed with the header button", [](AppDialog* d) { d->findChild<QAbstractButton*>("dialogClose")->click(); },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedAnswers answers({c.step});
    const bool result = QCoro::waitFor(showConfirmationDialog(&window, QStringLiteral("Ordner löschen?"),
                                                              QStringLiteral("Wirklich?"), QStringLiteral("Abbrechen"),
                                                              QStringLiteral("Löschen")));
    EXPECT_EQ(result, c.expected);
    // Exactly one dialog appears per case, so a cancelled confirmation opens nothing further.
    EXPECT_EQ(answers.titles, QStringList{"Ordner löschen?"});
  }
}

TEST_F(DialogsTest, InputDialogTrimsAndTreatsBlankAsNothing) {
  struct Case {
    const char* name;
    QString typed;
    QString button;
    std::optional<QString> expected;
  } cases[] = {
      {"ok", QStringLiteral("  Neuer Name "), QStringLiteral("OK"), QStringLiteral("Neuer Name")},
      {"blank", QStringLiteral("   "), QStringLiteral("OK"), std::nullopt},
      {"cancel", QStringLiteral("Name"), QStringLiteral("Abbrechen"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedAnswers answers({[&](AppDialog* d) {
      auto* edit = d->findChild<QLineEdit*>("inputDialogField");
      ASSERT_NE(edit, nullptr);
      // The field starts with the value passed as the second argument.
      EXPECT_EQ(edit->text(), "alt");
      edit->setText(c.typed);
      click(c.button)(d);
    }});
    EXPECT_EQ(QCoro::waitFor(showCustomInputDialog(&window, QStringLiteral("Umbenennen"), QStringLiteral("alt"))),
              c.expected);
  }
}

// Return submits "erste"; the later edit and the OK click must not replace that answer.
TEST_F(DialogsTest, InputDialogSubmitsOnlyOnce) {
  ScriptedAnswers answers({[](AppDialog* d) {
    auto* edit = d->findChild<QLineEdit*>("inputDialogField");
    edit->setText(QStringLiteral("erste"));
    QTest::keyClick(edit, Qt::Key_Return);
    edit->setText(QStringLiteral("zweite"));
    d->button(QStringLiteral("OK"))->click();
  }});
  EXPECT_EQ(QCoro::waitFor(showCustomInputDialog(&window, QStringLiteral("Name"))), QStringLiteral("erste"));
}

TEST_F(DialogsTest, SaveFailedDecisions) {
  const SaveFailedDialogTexts texts{QStringLiteral("Speichern fehlgeschlagen"), QStringLiteral("Fehler"),
                                    QStringLiteral("Details"), QStringLiteral("Weiterlaufen"),
                                    QStringLiteral("Verwerfen"), QStringLiteral("Erneut versuchen")};
  struct Case {
    const char* name;
    QList<std::function<void(AppDialog*)>> steps;
    std::optional<SaveFailedDecision> expected;
    int dialogs;
  } cases[] = {
      {"retry", {click("Erneut versuchen")}, SaveFailedDecision::retry, 1},
      {"keep running", {click("Weiterlaufen")}, SaveFailedDecision::keepRunning, 1},
      {"dismissed", {dismiss()}, std::nullopt, 1},
      {"discard confirmed", {click("Verwerfen"), click("Trotzdem beenden")}, SaveFailedDecision::discard, 2},
      {"discard cancelled", {click("Verwerfen"), click("Abbrechen")}, SaveFailedDecision::keepRunning, 2},
      {"second dialog dismissed", {click("Verwerfen"), dismiss()}, SaveFailedDecision::keepRunning, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedAnswers answers(c.steps);
    EXPECT_EQ(QCoro::waitFor(showSaveFailedDialog(&window, texts)), c.expected);
    ASSERT_EQ(answers.titles.size(), c.dialogs);
    if (c.dialogs == 2) {
      EXPECT_EQ(answers.titles.at(1), "Wirklich beenden?");
    }
  }
}

// The calling widget is deleted before Discard is clicked, so no confirmation dialog follows (one
// title only) and the answer falls back to keepRunning.
TEST_F(DialogsTest, DiscardAnswersKeepRunningWhenTheCallerIsGone) {
  auto* caller = new QWidget(&window);
  const SaveFailedDialogTexts texts{"T", "M", "", "Weiterlaufen", "Verwerfen", "Erneut"};
  ScriptedAnswers answers({[caller](AppDialog* d) {
    delete caller;
    d->button(QStringLiteral("Verwerfen"))->click();
  }});
  EXPECT_EQ(QCoro::waitFor(showSaveFailedDialog(caller, texts)), SaveFailedDecision::keepRunning);
  EXPECT_EQ(answers.titles.size(), 1);
}

// Deleting the parent takes the dialog with it; the await must still finish, here with false,
// rather than wait forever.
TEST_F(DialogsTest, ADialogTornDownWithoutAnAnswerCompletesWithNothing) {
  auto* parent = new QWidget;
  parent->resize(800, 600);
  parent->show();
  ScriptedAnswers answers({[parent](AppDialog*) { delete parent; }});
  EXPECT_FALSE(QCoro::waitFor(showConfirmationDialog(parent, "T", "M")));
}

}  // namespace
