// The key-set dialog as a person fills it in: the checks on saving and their messages, what the
// dialog answers, the ways out (with the question before typed changes go), and how it shows a key
// set that is being edited.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <limits>

#include "core/session/providers/session_manager_provider.h"
#include "key_settings_fixture.h"
#include "modules/key_management/presentation/settings/key_configuration_dialog.h"
#include "modules/key_management/presentation/settings/key_settings_field.h"
#include "modules/key_management/state/key_management_providers.h"
#include "platform/time/clock.h"
#include "shared/components/app_switch.h"
#include "support/question_answers.h"

namespace velmora::test {
namespace {

// Filled by answerInto. key stays empty for every way out without a save, and done shows the
// dialog's task has finished either way.
struct KeyDialogAnswer {
  bool done = false;
  std::optional<KeyModel> key;
};

// Awaits the dialog's task and stores its result. The answer object is shared, so the coroutine
// writes into the same object the test polls.
QCoro::Task<void> answerInto(QCoro::Task<std::optional<KeyModel>> shown,
                             std::shared_ptr<KeyDialogAnswer> out) {
  out->key = co_await std::move(shown);
  out->done = true;
}

class KeyConfigurationDialogTest : public KeySettingsFixture {
 protected:
  void SetUp() override {
    KeySettingsFixture::SetUp();
    // A fixed clock at 1765700000000 ms since the epoch; a new key set takes this number as its
    // placeholder id.
    clock_.setNow(QDateTime::fromMSecsSinceEpoch(1765700000000, Qt::UTC));
    AppTime::setClock(&clock_);
    ASSERT_NE(openHost(), nullptr);
    // The categories of the demo parish are there before a dialog asks for them.
    const KeyTxtOptionsKey categories{QStringLiteral("schluesseltyp"), readActiveTenantId(container())};
    (void)container().read(keyTxtOptionsProvider(categories));
    // The first read starts the load. Waiting for a value means the category box is already filled
    // when a dialog opens.
    ASSERT_TRUE(pumpUntil([&] { return container().read(keyTxtOptionsProvider(categories)).hasValue(); }));
  }
  void TearDown() override {
    KeySettingsFixture::TearDown();
    AppTime::setClock(nullptr);
  }

  // Opens the dialog and waits for its form.
  KeyConfigurationForm* show(QCoro::Task<std::optional<KeyModel>> shown) {
    // A fresh answer per dialog, so done from an earlier dialog never counts for this one.
    answer_ = std::make_shared<KeyDialogAnswer>();
    // The result is read through answer_, not through the returned task.
    auto task = answerInto(std::move(shown), answer_);
    (void)task;
    KeyConfigurationForm* form = nullptr;
    // Looks through every top-level window for a visible form, the last one found winning. It also
    // waits until the number field has the focus, so typing lands in the dialog.
    EXPECT_TRUE(pumpUntil([&] {
      // Reset on each poll, so a form that has since been hidden is not returned.
      form = nullptr;
      for (QWidget* top : QApplication::topLevelWidgets())
        for (auto* f : top->findChildren<KeyConfigurationForm*>())
          if (f->isVisible()) form = f;
      return form != nullptr && form->numberEdit()->hasFocus();
    }));
    return form;
  }
  // Selects the whole content first so typing replaces it; an empty text clears the selection with
  // Delete instead.
  static void type(QWidget* editor, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) edit->selectAll();
    if (auto* area = qobject_cast<QPlainTextEdit*>(editor)) area->selectAll();
    if (text.isEmpty()) {
      QTest::keyClick(editor, Qt::Key_Delete);
      return;
    }
    typeText(editor, text);
  }
  bool answered() {
    // True once the dialog's coroutine has finished, whatever it answered.
    return pumpUntil([&] { return answer_->done; });
  }

  platform::FakeClock clock_;
  std::shared_ptr<KeyDialogAnswer> answer_;
};

TEST_F(KeyConfigurationDialogTest, SavingChecksTheFieldsAndKeepsTheDialogOpenUntilTheyPass) {
  struct Case {
    const char* name;
    QString number, hook, amount;
    int minimum;
    const char* field;  // the field whose message shows
    QString message;
  };
  // Each case breaks one rule. Eleven digits are more than the record holds, in the amount as in
  // the hook, and give the digits-only message; a minimum of 0 still asks for at least 1.
  const Case cases[] = {
      {"no number", "", "", "1", 1, "number", "Schlüsselnummer ist erforderlich"},
      {"markup in the number", "A<1", "", "1", 1, "number", "Ungültige Sonderzeichen erkannt"},
      {"no amount", "A-1", "", "", 1, "amount", "Bitte mindestens 1 eingeben"},
      {"amount below the open distributions", "A-1", "", "2", 3, "amount", "Bitte mindestens 3 eingeben"},
      {"a minimum below 1 counts as 1", "A-1", "", "0", 0, "amount", "Bitte mindestens 1 eingeben"},
      {"an amount too large for the record", "A-1", "", "99999999999", 1, "amount",
       "Bitte nur Zahlen eingeben"},
      {"a hook number too large for the record", "A-1", "99999999999", "1", 1, "hook",
       "Bitte nur Zahlen eingeben"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The third argument is the smallest amount allowed, as the messages show: 3 gives "Bitte
    // mindestens 3 eingeben".
    KeyConfigurationForm* form = show(showKeyConfigurationDialog(host_, std::nullopt, c.minimum, true, true));
    ASSERT_NE(form, nullptr);
    QPointer<QDialog> dialog = qobject_cast<QDialog*>(form->window());
    type(form->numberEdit(), c.number);
    type(form->hookEdit(), c.hook);
    type(form->amountEdit(), c.amount);
    click(dialog, QStringLiteral("Speichern"));
    // A failed check needs no round trip; one event pass lets the messages show.
    QCoreApplication::processEvents();
    const std::map<std::string, KeySettingsField*> fields = {
        {"number", form->numberField()}, {"amount", form->amountField()}, {"hook", form->hookField()}};
    // Only the named field may show its message; any other visible message is printed with the
    // failure.
    for (const auto& [name, field] : fields) {
      if (name == c.field) {
        EXPECT_TRUE(field->errorLabel()->isVisible()) << name;
        EXPECT_EQ(field->errorLabel()->text(), c.message) << name;
      } else {
        EXPECT_FALSE(field->errorLabel()->isVisible())
            << name << ": " << field->errorLabel()->text().toStdString();
      }
    }
    EXPECT_TRUE(dialog->isVisible());
    // A failed check keeps the dialog open with no answer.
    EXPECT_FALSE(answer_->done);
    // What was typed goes, once asked about (the defaults alone go without a question).
    QuestionAnswers questions;
    // Prepared in case the dialog asks before dropping the typed values; whether it was used is
    // not checked here.
    questions.answer(QStringLiteral("Verwerfen"));
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(answered());
    EXPECT_FALSE(answer_->key.has_value());
    // The dialog is either deleted, leaving the QPointer null, or hidden.
    ASSERT_TRUE(pumpUntil([&] { return !dialog || !dialog->isVisible(); }));
  }
}

TEST_F(KeyConfigurationDialogTest, AnAmountAtTheMinimumPassesAndTheNumberFieldsTakeDigitsOnly) {
  // The minimum is 3, so an amount of exactly 3 must pass.
  KeyConfigurationForm* form = show(showKeyConfigurationDialog(host_, std::nullopt, 3, true, true));
  ASSERT_NE(form, nullptr);
  type(form->numberEdit(), QStringLiteral("A-1"));
  type(form->hookEdit(), QStringLiteral("1x2"));
  type(form->amountEdit(), QStringLiteral("3 Stück"));
  // The number fields drop every non-digit as it is typed: "1x2" becomes "12" and "3 Stück"
  // becomes "3".
  EXPECT_EQ(form->hookEdit()->text(), QStringLiteral("12"));
  EXPECT_EQ(form->amountEdit()->text(), QStringLiteral("3"));
  click(form->window(), QStringLiteral("Speichern"));
  ASSERT_TRUE(answered());
  ASSERT_TRUE(answer_->key.has_value());
  EXPECT_EQ(answer_->key->schluesselAnzahl, 3);
  EXPECT_EQ(answer_->key->schluesselHaken, 12);
}

TEST_F(KeyConfigurationDialogTest, ANewKeySetComesBackWithTrimmedTextsTheChosenCategoryAndAPlaceholderId) {
  // With no further arguments the dialog takes a new key set, with an amount of 1 and the active
  // switch on.
  KeyConfigurationForm* form = show(showKeyConfigurationDialog(host_));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->window()->windowTitle(), QStringLiteral("Schlüssel erfassen"));
  EXPECT_EQ(form->amountEdit()->text(), QStringLiteral("1"));
  ASSERT_NE(form->activeSwitch(), nullptr);
  EXPECT_TRUE(form->activeSwitch()->isChecked());
  // The categories of the code table, the parish's own one with them, in its order; none chosen yet.
  QComboBox* category = form->categoryBox();
  ASSERT_EQ(category->count(), 3);
  EXPECT_EQ(category->itemText(0), QStringLiteral("Hauptschlüssel"));
  EXPECT_EQ(category->itemText(1), QStringLiteral("Zimmerschlüssel"));
  EXPECT_EQ(category->itemText(2), QStringLiteral("Sakristeischlüssel"));
  // No category is chosen until the user picks one.
  EXPECT_EQ(category->currentIndex(), -1);

  type(form->numberEdit(), QStringLiteral("  K-7  "));
  type(form->descriptionEdit(), QStringLiteral(" Hintereingang "));
  category->setFocus();
  // From no choice, the first Down picks index 0 and the second picks index 1, "Zimmerschlüssel".
  QTest::keyClick(category, Qt::Key_Down);
  QTest::keyClick(category, Qt::Key_Down);
  EXPECT_EQ(category->currentText(), QStringLiteral("Zimmerschlüssel"));
  type(form->hookEdit(), QStringLiteral("4"));
  type(form->amountEdit(), QStringLiteral("2"));
  type(form->remarkEdit(), QStringLiteral("Nur werktags "));
  // Turns the active switch off, so the answer carries schluesselActiv 0.
  QTest::mouseClick(form->activeSwitch(), Qt::LeftButton);
  // Enter in a single-line field saves.
  QTest::keyClick(form->numberEdit(), Qt::Key_Return);
  ASSERT_TRUE(answered());
  ASSERT_TRUE(answer_->key.has_value());
  const KeyModel& key = *answer_->key;
  // The placeholder id is the fake clock's time in milliseconds.
  EXPECT_EQ(key.schluesselId, 1765700000000);
  EXPECT_EQ(key.schluesselNummer, QStringLiteral("K-7"));
  EXPECT_EQ(key.schluesselBeschreibung, QStringLiteral("Hintereingang"));
  // 51 is the id of "Zimmerschlüssel" in the demo table.
  EXPECT_EQ(key.txtIdTyp, 51);
  EXPECT_EQ(key.schluesselHaken, 4);
  EXPECT_EQ(key.schluesselAnzahl, 2);
  EXPECT_EQ(key.schluesselBemerkung, QStringLiteral("Nur werktags"));
  EXPECT_EQ(key.schluesselActiv, 0);
  // The dialog sets neither a parish nor a version for a new key set.
  EXPECT_EQ(key.pfarreiId, 0);
  EXPECT_FALSE(key.ts.has_value());
  // Saving closes the dialog without any question.
  EXPECT_FALSE(anyDialogShown());
}

TEST_F(KeyConfigurationDialogTest, EveryWayOutLeavesWithoutAnAnswerAndClosesTheDialog) {
  // "Abbrechen" is the user's own choice to drop what was typed; the other ways ask first, and
  // only when something was typed.
  struct Way {
    const char* name;
    std::function<void(QDialog*)> leave;
    bool asks;
  };
  const std::vector<Way> ways = {
      {"Abbrechen", [](QDialog* d) { click(d, QStringLiteral("Abbrechen")); }, false},
      {"Escape", [](QDialog* d) { QTest::keyClick(d->focusWidget(), Qt::Key_Escape); }, true},
      {"header close",
       [](QDialog* d) { QTest::mouseClick(d->findChild<QAbstractButton*>("dialogClose"), Qt::LeftButton); }, true},
      {"window close", [](QDialog* d) { d->close(); }, true},
  };
  // The only question any way out may ask.
  const QStringList question{QStringLiteral("Ungespeicherte Änderungen verwerfen?")};
  for (const Way& way : ways) {
    // Each way is tried on an untouched form and again after typing a number.
    for (const bool typed : {false, true}) {
      SCOPED_TRACE(std::string(way.name) + (typed ? ", after typing" : ", untouched"));
      // A fresh set of answers per round, so asked and pending cover this round only.
      QuestionAnswers questions;
      KeyConfigurationForm* form = show(showAddKeyDialog(host_));
      ASSERT_NE(form, nullptr);
      QPointer<QDialog> dialog = qobject_cast<QDialog*>(form->window());
      if (typed) {
        type(form->numberEdit(), QStringLiteral("X-1"));
        // An answer is prepared only where a question is expected. pending then shows it was used,
        // and asked shows that no question came otherwise.
        if (way.asks) questions.answer(QStringLiteral("Verwerfen"));
      }
      way.leave(dialog);
      ASSERT_TRUE(answered());
      EXPECT_FALSE(answer_->key.has_value());
      ASSERT_TRUE(pumpUntil([&] { return !dialog || !dialog->isVisible(); }));
      EXPECT_FALSE(questions.pending());
      // The question comes only after typing, and only for the ways other than "Abbrechen".
      EXPECT_EQ(questions.asked(), typed && way.asks ? question : QStringList());
    }
  }
}

TEST_F(KeyConfigurationDialogTest, AnEditedKeySetKeepsWhatTheDialogDoesNotShow) {
  KeyModel existing;
  existing.schluesselId = 4;
  existing.schluesselNummer = QStringLiteral("GS-11-alt");
  existing.schluesselBeschreibung = QStringLiteral("Grosser Saal");
  existing.schluesselHaken = 7;
  existing.txtIdTyp = 999;  // a category the table no longer has
  existing.pfarreiId = 101;
  existing.schluesselActiv = 0;
  existing.schluesselAnzahl = 4;
  existing.schluesselBemerkung = QStringLiteral("Zylinder ersetzt");
  existing.ts = QByteArray("\x01\x02", 2);
  existing.schluesselDelete = 0;

  // From the drawer: no active switch, the state stays as it was.
  KeyConfigurationForm* form = show(showEditKeyDialog(host_, existing, 2));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->window()->windowTitle(), QStringLiteral("Schlüssel bearbeiten"));
  EXPECT_EQ(form->activeSwitch(), nullptr);
  EXPECT_EQ(form->numberEdit()->text(), QStringLiteral("GS-11-alt"));
  EXPECT_EQ(form->hookEdit()->text(), QStringLiteral("7"));
  EXPECT_EQ(form->amountEdit()->text(), QStringLiteral("4"));
  EXPECT_EQ(form->remarkEdit()->toPlainText(), QStringLiteral("Zylinder ersetzt"));
  // The unknown category 999 shows as no choice, yet it is kept in the answer.
  EXPECT_EQ(form->categoryBox()->currentIndex(), -1);
  // Clearing the hook field makes the hook 0 in the answer.
  type(form->hookEdit(), QString());
  type(form->amountEdit(), QStringLiteral("1"));
  click(form->window(), QStringLiteral("Speichern"));
  QCoreApplication::processEvents();
  // An amount of 1 is refused because this edit asks for at least 2.
  EXPECT_EQ(form->amountField()->errorLabel()->text(), QStringLiteral("Bitte mindestens 2 eingeben"));
  type(form->amountEdit(), QStringLiteral("2"));
  click(form->window(), QStringLiteral("Speichern"));
  ASSERT_TRUE(answered());
  ASSERT_TRUE(answer_->key.has_value());
  // Everything the dialog does not show comes back as it went in: the id, parish, version, flags
  // and the unknown category.
  KeyModel expected = existing;
  expected.schluesselHaken = 0;
  expected.schluesselAnzahl = 2;
  EXPECT_EQ(*answer_->key, expected);
}

// A key set whose hook number or active flag the dialog cannot show as the server has it (a hook
// below 1 shows as an empty field, an active flag other than 0 and 1 as the switch off): a save
// that changes only the remark gives both back as they came.
TEST_F(KeyConfigurationDialogTest, ValuesTheDialogShowsOtherwiseGoBackAsTheyCameWhileLeftAlone) {
  struct Case {
    const char* name;
    int hook;
    int active;
  };
  // Values the form cannot show: hooks of -5, the smallest int and 0 show as an empty field, and
  // active flags of 7 and -1 as the switch off.
  for (const Case& c : {Case{"hook below one", -5, 1}, Case{"smallest hook", std::numeric_limits<int>::min(), 0},
                        Case{"active flag beyond one", 3, 7}, Case{"negative active flag", 0, -1}}) {
    SCOPED_TRACE(c.name);
    KeyModel existing;
    existing.schluesselId = 4;
    existing.schluesselNummer = QStringLiteral("GS-11-alt");
    existing.schluesselHaken = c.hook;
    existing.pfarreiId = 101;
    existing.schluesselActiv = c.active;
    existing.schluesselAnzahl = 4;
    KeyConfigurationForm* form = show(showKeyConfigurationDialog(host_, existing, 1, true, true));
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->activeSwitch(), nullptr);
    type(form->remarkEdit(), QStringLiteral("Zylinder ersetzt"));
    click(form->window(), QStringLiteral("Speichern"));
    ASSERT_TRUE(answered());
    ASSERT_TRUE(answer_->key.has_value());
    // A cleared hook field answers 0, but an untouched one gives the hook back as it came, even
    // the smallest int.
    KeyModel expected = existing;
    expected.schluesselBemerkung = QStringLiteral("Zylinder ersetzt");
    EXPECT_EQ(*answer_->key, expected);
  }
}

TEST_F(KeyConfigurationDialogTest, TheActiveSwitchOfAKeySetWithOpenDistributionsCannotBeTurnedOff) {
  KeyModel active;
  active.schluesselId = 1;
  active.schluesselNummer = QStringLiteral("HS-01");
  active.txtIdTyp = 50;
  active.schluesselActiv = 1;
  active.schluesselAnzahl = 3;
  // With the fourth argument false, an active key set shows its switch on and disabled, so it
  // cannot be turned off.
  KeyConfigurationForm* form = show(showKeyConfigurationDialog(host_, active, 1, false, true));
  ASSERT_NE(form, nullptr);
  // The category with id 50 is preselected.
  EXPECT_EQ(form->categoryBox()->currentText(), QStringLiteral("Hauptschlüssel"));
  ASSERT_NE(form->activeSwitch(), nullptr);
  EXPECT_TRUE(form->activeSwitch()->isChecked());
  EXPECT_FALSE(form->activeSwitch()->isEnabled());
  // Nothing was changed, so Escape leaves without a question.
  QTest::keyClick(form->window()->focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(answered());

  // An inactive key set may be switched on whatever the flag says.
  active.schluesselActiv = 0;
  form = show(showKeyConfigurationDialog(host_, active, 1, false, true));
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->activeSwitch()->isEnabled());
  // Turns the inactive key set on.
  QTest::mouseClick(form->activeSwitch(), Qt::LeftButton);
  click(form->window(), QStringLiteral("Speichern"));
  ASSERT_TRUE(answered());
  ASSERT_TRUE(answer_->key.has_value());
  EXPECT_EQ(answer_->key->schluesselActiv, 1);
  // The category is kept as it came.
  EXPECT_EQ(answer_->key->txtIdTyp, 50);
}

}  // namespace
}  // namespace velmora::test
