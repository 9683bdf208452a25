// The settings panel driven as a person does against the demo parish of the fake backend: the tab
// list, the key-set catalogue with its rules for key sets that are handed out, the two code
// tables and what each action sends.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "core.pb.h"
#include "key_management.pb.h"
#include "key_settings_fixture.h"
#include "modules/key_management/presentation/settings/export_template_screen.h"
#include "modules/key_management/presentation/settings/key_configuration_dialog.h"
#include "modules/key_management/presentation/settings/key_configuration_settings_screen.h"
#include "modules/key_management/presentation/settings/txt_configuration_dialog.h"
#include "modules/key_management/presentation/settings/txt_options_settings_screen.h"
#include "shared/components/compact_switch.h"
#include "shared/components/elided_label.h"
#include "shared/components/mode_switch.h"
#include "support/question_answers.h"

namespace velmora::test {
namespace {

// Each test starts with the panel open on its tab list.
class KeySettingsPanelTest : public KeySettingsFixture {
 protected:
  void SetUp() override {
    KeySettingsFixture::SetUp();
    ASSERT_NE(openPanel(), nullptr);
  }

  KeyConfigurationSettingsScreen* openCatalogue() {
    // Tab 0, "Konfiguration". Waiting for the first tile means the key sets have loaded before the
    // test acts.
    auto* screen = openTab<KeyConfigurationSettingsScreen>(0);
    EXPECT_TRUE(pumpUntil([&] { return screen && !screen->tiles().isEmpty(); }));
    return screen;
  }
  static QStringList titles(KeyConfigurationSettingsScreen* screen) {
    QStringList out;
    for (KeyConfigurationTile* tile : screen->tiles()) out << tile->title();
    return out;
  }
  // Null when no tile has that number, which tests use to wait for a tile to go.
  static KeyConfigurationTile* tile(KeyConfigurationSettingsScreen* screen, const QString& number) {
    for (KeyConfigurationTile* t : screen->tiles())
      if (t->title() == number) return t;
    return nullptr;
  }
  static QStringList rowTitles(TxtOptionsSettingsScreen* screen) {
    QStringList out;
    for (TxtOptionRow* row : screen->rows()) out << row->title();
    return out;
  }
  // Null when no dialog has the title or the dialog holds no key form.
  KeyConfigurationForm* keyForm(const QString& title) {
    QDialog* dialog = dialogTitled(title);
    return dialog ? dialog->findChild<KeyConfigurationForm*>() : nullptr;
  }
  // Whether the dialog shows the text (the question of a confirmation).
  static bool shows(QDialog* dialog, const QString& text) {
    for (ElidedLabel* label : dialog->findChildren<ElidedLabel*>())
      if (label->text() == text) return true;
    return false;
  }
  // Typing over the selection replaces the text.
  static void typeInto(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    typeText(edit, text);
  }
};

TEST_F(KeySettingsPanelTest, TheListOpensEachTabAndBackAndEscapeReturnToIt) {
  EXPECT_EQ(panel_->titleLabel()->text(), QStringLiteral("Einstellungen"));
  EXPECT_FALSE(panel_->backButton()->isVisible());
  const QStringList expected = {QStringLiteral("Konfiguration"), QStringLiteral("Schlüsselkategorien"),
                                QStringLiteral("Benutzungsarten"), QStringLiteral("Exportvorlage")};
  ASSERT_EQ(panel_->tabButtons().size(), 4);
  // Even tabs are left with the back button, odd ones with Escape on whatever has the focus, or on
  // the panel itself if nothing has.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(panel_->tabButtons()[i]->text(), expected[i]);
    QTest::mouseClick(panel_->tabButtons()[i], Qt::LeftButton);
    // Waits until the screen for the tab is built and shown.
    ASSERT_TRUE(pumpUntil([&] { return panel_->currentScreen() && panel_->currentScreen()->isVisible(); }));
    EXPECT_EQ(panel_->openTabIndex(), i);
    EXPECT_EQ(panel_->titleLabel()->text(), expected[i]);
    EXPECT_TRUE(panel_->backButton()->isVisible());
    EXPECT_EQ(panel_->backButton()->toolTip(), QStringLiteral("Zurück"));
    if (i % 2 == 0) {
      QTest::mouseClick(panel_->backButton(), Qt::LeftButton);
    } else {
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : panel_, Qt::Key_Escape);
    }
    // Both ways close the tab and return to the tab list.
    ASSERT_TRUE(pumpUntil([&] { return !panel_->openTabIndex().has_value(); }));
    EXPECT_EQ(panel_->currentScreen(), nullptr);
    EXPECT_EQ(panel_->titleLabel()->text(), QStringLiteral("Einstellungen"));
    // The focus is back on the button of the tab just left.
    EXPECT_TRUE(panel_->tabButtons()[i]->hasFocus());
  }
  // Arrows move between the buttons; Enter opens.
  QTest::keyClick(panel_->tabButtons()[3], Qt::Key_Up);
  EXPECT_TRUE(panel_->tabButtons()[2]->hasFocus());
  QTest::keyClick(panel_->tabButtons()[2], Qt::Key_Space);
  ASSERT_TRUE(pumpUntil([&] { return panel_->openTabIndex() == 2; }));

  // closed_ counts the panel's close requests.
  EXPECT_EQ(closed_, 0);
  // The close button asks to close even while a tab is open.
  QTest::mouseClick(panel_->closeButton(), Qt::LeftButton);
  EXPECT_EQ(closed_, 1);
  QTest::mouseClick(panel_->backButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return !panel_->openTabIndex().has_value(); }));
  // Escape on the tab list, with no tab open, closes the panel rather than a tab.
  QTest::keyClick(panel_->tabButtons()[2], Qt::Key_Escape);
  EXPECT_EQ(closed_, 2);
}

TEST_F(KeySettingsPanelTest, TheCatalogueListsKeySetsByViewModeAndQueryWhileTheCountsCoverAll) {
  KeyConfigurationSettingsScreen* screen = openCatalogue();
  ASSERT_NE(screen, nullptr);
  // The active-only view hides the inactive GS-11-alt, which the counts below still include.
  EXPECT_EQ(titles(screen), (QStringList{"HS-01", "KR-21", "SZ-12"}));
  QStringList stats;
  for (KeyConfigurationStatTile* t : screen->statTiles()) stats << t->label() + QLatin1Char('=') + t->value();
  // Total 4, active 3, inactive 1: the counts cover every key set, whatever the view shows.
  EXPECT_EQ(stats, (QStringList{"Gesamt=4", "Aktiv=3", "Inaktiv=1"}));
  KeyConfigurationTile* sz = tile(screen, QStringLiteral("SZ-12"));
  ASSERT_NE(sz, nullptr);
  EXPECT_EQ(sz->subtitle(), QStringLiteral("Sitzungszimmer"));
  // The pills show the amount, the open and total distributions and the hook number.
  EXPECT_EQ(sz->pillTexts(), (QStringList{"5 Stück", "1 offen", "2 total", "Haken 2"}));
  EXPECT_EQ(sz->remark(), QString());
  EXPECT_EQ(tile(screen, QStringLiteral("HS-01"))->remark(), QStringLiteral("Tresor Sekretariat"));

  // All data, by the switch.
  EXPECT_EQ(screen->modeSwitch()->labelText(), QStringLiteral("Aktiv"));
  // One click switches from active only to all data, and the label follows.
  QTest::mouseClick(screen->modeSwitch()->switchButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return titles(screen).size() == 4; }));
  EXPECT_EQ(titles(screen), (QStringList{"GS-11-alt", "HS-01", "KR-21", "SZ-12"}));
  EXPECT_EQ(screen->modeSwitch()->labelText(), QStringLiteral("Alle"));
  EXPECT_EQ(tile(screen, QStringLiteral("GS-11-alt"))->pillTexts(),
            (QStringList{"4 Stück", "0 offen", "0 total", "Haken 7"}));

  // The query matches number, description, hook number and remark, in any case.
  const std::vector<std::pair<QString, QStringList>> queries = {
      {"SAKRISTEI", {"KR-21"}},  // description
      {" 7 ", {"GS-11-alt"}},    // hook number, trimmed
      {"tresor", {"HS-01"}},     // remark
      {"-1", {"GS-11-alt", "SZ-12"}},
  };
  // "-1" matches GS-11-alt through "-11" and SZ-12 through "-12", while HS-01 and KR-21 do not
  // contain it.
  for (const auto& [query, expected] : queries) {
    typeInto(screen->searchEdit(), query);
    ASSERT_TRUE(pumpUntil([&] { return titles(screen) == expected; }))
        << query.toStdString() << ": " << titles(screen).join(',').toStdString();
    // The total stays 4 whatever the query.
    EXPECT_EQ(screen->statTiles().first()->value(), QStringLiteral("4"));
  }
  typeInto(screen->searchEdit(), QStringLiteral("zzz"));
  ASSERT_TRUE(pumpUntil([&] { return screen->tiles().isEmpty(); }));
  // An empty result shows the placeholder.
  EXPECT_EQ(screen->placeholderText(), QStringLiteral("Keine Treffer"));
  // The clear button shows only while there is a query.
  ASSERT_TRUE(screen->clearSearchButton()->isVisible());
  EXPECT_EQ(screen->clearSearchButton()->toolTip(), QStringLiteral("Suche löschen"));
  QTest::mouseClick(screen->clearSearchButton(), Qt::LeftButton);
  // Clearing is immediate; the list then refills with all four.
  EXPECT_TRUE(screen->searchEdit()->text().isEmpty());
  EXPECT_FALSE(screen->clearSearchButton()->isVisible());
  ASSERT_TRUE(pumpUntil([&] { return titles(screen).size() == 4; }));
}

TEST_F(KeySettingsPanelTest, AKeySetIsCreatedDeactivatedAndDeletedThroughTheServer) {
  KeyConfigurationSettingsScreen* screen = openCatalogue();
  ASSERT_NE(screen, nullptr);
  QTest::mouseClick(screen->newButton(), Qt::LeftButton);
  KeyConfigurationForm* form = keyForm(QStringLiteral("Schlüssel erfassen"));
  ASSERT_NE(form, nullptr);
  ASSERT_NE(form->activeSwitch(), nullptr);  // the catalogue shows it
  typeInto(form->numberEdit(), QStringLiteral("NB-5"));
  typeInto(form->amountEdit(), QStringLiteral("2"));
  // Enter in the number field saves.
  QTest::keyClick(form->numberEdit(), Qt::Key_Return);
  // Waits for the new tile in the list.
  ASSERT_TRUE(pumpUntil([&] { return tile(screen, QStringLiteral("NB-5")) != nullptr; }));
  EXPECT_FALSE(anyDialogShown());
  EXPECT_TRUE(messageShown(QStringLiteral("Schlüssel gespeichert.")));
  auto sent = commands(communicator::KEY_COMMAND_SCHLUESSEL);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command->operation(), communicator::CRUD_ADD);
  auto created = payloadOf<key_management::ProtoSchluessel>(sent[0]);
  EXPECT_EQ(created.schluesselid(), 0);  // the dialog's placeholder id stays home
  EXPECT_EQ(created.schluesselnummer(), "NB-5");
  EXPECT_EQ(created.schluesselanzahl(), 2);
  // The new key set goes out active, as the dialog's switch starts on.
  EXPECT_EQ(created.schluesselactiv(), 1);

  // No distributions: the switch turns it off.
  KeyConfigurationTile* fresh = tile(screen, QStringLiteral("NB-5"));
  // On an active key set the tile's switch offers to deactivate it.
  EXPECT_EQ(fresh->activeSwitch()->toolTip(), QStringLiteral("Deaktivieren"));
  ASSERT_TRUE(fresh->activeSwitch()->isEnabled());
  QTest::mouseClick(fresh->activeSwitch(), Qt::LeftButton);
  // The active-only view drops the key set once it is deactivated.
  ASSERT_TRUE(pumpUntil([&] { return tile(screen, QStringLiteral("NB-5")) == nullptr; }));
  EXPECT_TRUE(messageShown(QStringLiteral("Schlüssel deaktiviert.")));
  sent = commands(communicator::KEY_COMMAND_SCHLUESSEL);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].command->operation(), communicator::CRUD_UPDATE);
  EXPECT_EQ(payloadOf<key_management::ProtoSchluessel>(sent[1]).schluesselactiv(), 0);
  // The inactive count grows from 1 to 2.
  EXPECT_EQ(screen->statTiles()[2]->value(), QStringLiteral("2"));

  // Shown again with all data, and deleted after the question.
  QTest::mouseClick(screen->modeSwitch()->switchButton(), Qt::LeftButton);
  // With all data shown, the inactive NB-5 appears again.
  ASSERT_TRUE(pumpUntil([&] { return tile(screen, QStringLiteral("NB-5")) != nullptr; }));
  QTest::mouseClick(tile(screen, QStringLiteral("NB-5"))->deleteButton(), Qt::LeftButton);
  // Deleting asks first, with the number in the question.
  QDialog* ask = dialogTitled(QStringLiteral("Schlüssel löschen"));
  ASSERT_NE(ask, nullptr);
  EXPECT_TRUE(shows(ask, QStringLiteral("Möchten Sie den Schlüssel \"NB-5\" wirklich löschen?")));
  click(ask, QStringLiteral("Löschen"));
  ASSERT_TRUE(pumpUntil([&] { return tile(screen, QStringLiteral("NB-5")) == nullptr; }));
  EXPECT_TRUE(messageShown(QStringLiteral("Schlüssel gelöscht.")));
  sent = commands(communicator::KEY_COMMAND_SCHLUESSEL);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2].command->operation(), communicator::CRUD_DELETE);
  // The delete carries the same id as the update before it.
  EXPECT_EQ(payloadOf<key_management::ProtoSchluessel>(sent[2]).schluesselid(),
            payloadOf<key_management::ProtoSchluessel>(sent[1]).schluesselid());
}

TEST_F(KeySettingsPanelTest, KeySetsHandedOutAreNeitherDeactivatedNorDeletedNorReducedBelowTheOpenCount) {
  KeyConfigurationSettingsScreen* screen = openCatalogue();
  ASSERT_NE(screen, nullptr);
  KeyConfigurationTile* handedOut = tile(screen, QStringLiteral("HS-01"));
  ASSERT_NE(handedOut, nullptr);
  // HS-01 is handed out, so its switch is disabled and the click changes nothing.
  EXPECT_FALSE(handedOut->activeSwitch()->isEnabled());
  QTest::mouseClick(handedOut->activeSwitch(), Qt::LeftButton);

  QTest::mouseClick(handedOut->deleteButton(), Qt::LeftButton);
  // Deleting is refused with a message and no question at all.
  EXPECT_TRUE(messageShown(QStringLiteral("Schlüssel mit offenen Ausgaben können nicht gelöscht werden.")));
  EXPECT_FALSE(anyDialogShown());

  // Edit with the keyboard: the tile takes the focus, Enter opens the dialog.
  handedOut->setFocus();
  QTest::keyClick(handedOut, Qt::Key_Return);
  KeyConfigurationForm* form = keyForm(QStringLiteral("Schlüssel bearbeiten"));
  ASSERT_NE(form, nullptr);
  ASSERT_NE(form->activeSwitch(), nullptr);
  // The dialog's switch is disabled too.
  EXPECT_FALSE(form->activeSwitch()->isEnabled());
  typeInto(form->amountEdit(), QStringLiteral("0"));
  click(form->window(), QStringLiteral("Speichern"));
  QCoreApplication::processEvents();
  // An amount of 0 is refused.
  EXPECT_EQ(form->amountField()->errorLabel()->text(), QStringLiteral("Bitte mindestens 1 eingeben"));
  QuestionAnswers questions;
  questions.answer(QStringLiteral("Verwerfen"));
  // The typed amount is a change, so Escape asks before dropping it.
  QTest::keyClick(form->amountEdit(), Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([&] { return !anyDialogShown(); }));
  EXPECT_EQ(questions.asked(), QStringList{QStringLiteral("Ungespeicherte Änderungen verwerfen?")});
  // Nothing in this test reaches the server.
  EXPECT_TRUE(commands(communicator::KEY_COMMAND_SCHLUESSEL).empty());
}

TEST_F(KeySettingsPanelTest, AnEditedKeySetIsSavedWithItsIdAndVersion) {
  KeyConfigurationSettingsScreen* screen = openCatalogue();
  ASSERT_NE(screen, nullptr);
  QTest::mouseClick(tile(screen, QStringLiteral("SZ-12"))->editButton(), Qt::LeftButton);
  KeyConfigurationForm* form = keyForm(QStringLiteral("Schlüssel bearbeiten"));
  ASSERT_NE(form, nullptr);
  typeInto(form->descriptionEdit(), QStringLiteral("Sitzungszimmer 1. OG"));
  click(form->window(), QStringLiteral("Speichern"));
  // Waits until the tile shows the new description.
  ASSERT_TRUE(pumpUntil([&] { return tile(screen, QStringLiteral("SZ-12"))->subtitle().endsWith("OG"); }));
  EXPECT_TRUE(messageShown(QStringLiteral("Schlüssel gespeichert.")));
  const auto sent = commands(communicator::KEY_COMMAND_SCHLUESSEL);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command->operation(), communicator::CRUD_UPDATE);
  const auto updated = payloadOf<key_management::ProtoSchluessel>(sent[0]);
  // The edited key set keeps its id, 2.
  EXPECT_EQ(updated.schluesselid(), 2);
  EXPECT_EQ(updated.schluesselbeschreibung(), "Sitzungszimmer 1. OG");
  // The version from the loaded record goes back unchanged.
  EXPECT_EQ(updated.ts(), "\x01");
}

// The catalogue's tiles and the code table's rows: Up and Down move the focus along the list and
// stop at its ends; Enter opens the edit dialog of the focused one.
TEST_F(KeySettingsPanelTest, ArrowsMoveAlongTheListsAndEnterEdits) {
  KeyConfigurationSettingsScreen* screen = openCatalogue();
  ASSERT_NE(screen, nullptr);
  tile(screen, QStringLiteral("HS-01"))->setFocus(Qt::TabFocusReason);
  // Down from HS-01 reaches KR-21, then SZ-12. A third Down stays on SZ-12 at the end of the list,
  // and Up goes back to KR-21.
  const std::vector<std::pair<Qt::Key, QString>> steps = {
      {Qt::Key_Down, "KR-21"}, {Qt::Key_Down, "SZ-12"}, {Qt::Key_Down, "SZ-12"}, {Qt::Key_Up, "KR-21"}};
  for (const auto& [key, focused] : steps) {
    QTest::keyClick(QApplication::focusWidget(), key);
    EXPECT_TRUE(tile(screen, focused)->hasFocus()) << focused.toStdString();
  }
  // Enter opens the edit dialog of KR-21, the focused tile.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  KeyConfigurationForm* form = keyForm(QStringLiteral("Schlüssel bearbeiten"));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->descriptionEdit()->text(), QStringLiteral("Kirchenraum Sakristei"));
  click(form->window(), QStringLiteral("Abbrechen"));
  ASSERT_TRUE(pumpUntil([] { return !anyDialogShown(); }));
  // Cancelling sends nothing.
  EXPECT_TRUE(commands(communicator::KEY_COMMAND_SCHLUESSEL).empty());
}

TEST_F(KeySettingsPanelTest, AFailedWriteIsReportedAndChangesNothing) {
  KeyConfigurationSettingsScreen* screen = openCatalogue();
  ASSERT_NE(screen, nullptr);
  fake::ActionFault fault;
  fault.errorCode = communicator::VALIDATION_FAILED;
  fault.errorMessage = "Nummer schon vergeben";
  // Set with no count; the test shows it also refuses the later activation.
  backend().faults().setActionFault(communicator::KEY_COMMAND_SCHLUESSEL, fault);

  QTest::mouseClick(screen->newButton(), Qt::LeftButton);
  KeyConfigurationForm* form = keyForm(QStringLiteral("Schlüssel erfassen"));
  ASSERT_NE(form, nullptr);
  typeInto(form->numberEdit(), QStringLiteral("HS-01"));
  click(form->window(), QStringLiteral("Speichern"));
  ASSERT_TRUE(pumpUntil([&] {
    for (const QString& m : messages())
      if (m.startsWith(QStringLiteral("Fehler beim Speichern: ")) && m.contains("Nummer schon vergeben"))
        return true;
    return false;
  }));
  // The refused save adds no tile.
  EXPECT_EQ(titles(screen), (QStringList{"HS-01", "KR-21", "SZ-12"}));
  QTest::mouseClick(screen->modeSwitch()->switchButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return titles(screen).size() == 4; }));
  // Tries to activate the inactive GS-11-alt.
  QTest::mouseClick(tile(screen, QStringLiteral("GS-11-alt"))->activeSwitch(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] {
    for (const QString& m : messages())
      if (m.startsWith(QStringLiteral("Fehler beim Aktualisieren: "))) return true;
    return false;
  }));
  // The switch stays off after the refusal.
  EXPECT_FALSE(tile(screen, QStringLiteral("GS-11-alt"))->activeSwitch()->isChecked());
}

TEST_F(KeySettingsPanelTest, ACategoryIsAddedRenamedAndDeleted) {
  // Tab 1 holds the categories.
  auto* screen = openTab<TxtOptionsSettingsScreen>(1);
  ASSERT_NE(screen, nullptr);
  // The shared categories and the parish's own one.
  ASSERT_TRUE(pumpUntil([&] { return screen->rows().size() == 3; }));
  EXPECT_EQ(rowTitles(screen), (QStringList{"Hauptschlüssel", "Zimmerschlüssel", "Sakristeischlüssel"}));
  // The sort column shows the sort number after a #.
  EXPECT_EQ(screen->rows()[0]->sortText(), QStringLiteral("#1"));

  QTest::mouseClick(screen->newButton(), Qt::LeftButton);
  QDialog* dialog = dialogTitled(QStringLiteral("Kategorie erfassen"));
  ASSERT_NE(dialog, nullptr);
  auto* form = dialog->findChild<TxtConfigurationForm*>();
  ASSERT_TRUE(pumpUntil([&] { return form->nameEdit()->hasFocus(); }));
  // Saving with no name is refused at once with a message.
  click(dialog, QStringLiteral("Speichern"));
  QCoreApplication::processEvents();
  EXPECT_EQ(form->nameField()->errorLabel()->text(), QStringLiteral("Bezeichnung ist erforderlich"));
  typeText(form->nameEdit(), QStringLiteral("Tresor"));
  typeText(form->sortEdit(), QStringLiteral("x3"));
  // Non-digits are dropped from the sort field: "x3" becomes "3".
  EXPECT_EQ(form->sortEdit()->text(), QStringLiteral("3"));
  click(dialog, QStringLiteral("Speichern"));
  ASSERT_TRUE(pumpUntil([&] { return rowTitles(screen).contains(QStringLiteral("Tresor")); }));
  EXPECT_TRUE(messageShown(QStringLiteral("Kategorie gespeichert.")));
  auto sent = commands(communicator::KEY_COMMAND_TXT);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command->operation(), communicator::CRUD_ADD);
  auto added = payloadOf<core::ProtoTxt>(sent[0]);
  EXPECT_EQ(added.txtname(), "Tresor");
  // The category goes to the server under "schluesseltyp", and the short name, left empty, is not
  // set at all.
  EXPECT_EQ(added.txtart(), "schluesseltyp");
  EXPECT_FALSE(added.has_txtshortterm());
  EXPECT_EQ(added.txtsort(), 3);

  // A click on the row edits it.
  TxtOptionRow* row = nullptr;
  for (TxtOptionRow* r : screen->rows())
    if (r->title() == QStringLiteral("Tresor")) row = r;
  ASSERT_NE(row, nullptr);
  // Forty pixels in lands on the row itself rather than its delete button, and opens the edit.
  QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(40, row->height() / 2));
  dialog = dialogTitled(QStringLiteral("Kategorie bearbeiten"));
  ASSERT_NE(dialog, nullptr);
  form = dialog->findChild<TxtConfigurationForm*>();
  EXPECT_EQ(form->nameEdit()->text(), QStringLiteral("Tresor"));
  EXPECT_EQ(form->sortEdit()->text(), QStringLiteral("3"));
  // Selecting all lets the new name replace the old one.
  form->nameEdit()->selectAll();
  typeText(form->nameEdit(), QStringLiteral("Tresorschlüssel"));
  typeText(form->shortNameEdit(), QStringLiteral("TS"));
  QTest::keyClick(form->nameEdit(), Qt::Key_Return);
  ASSERT_TRUE(pumpUntil([&] { return rowTitles(screen).contains(QStringLiteral("Tresorschlüssel")); }));
  // The rename replaces the row rather than adding one.
  EXPECT_FALSE(rowTitles(screen).contains(QStringLiteral("Tresor")));
  sent = commands(communicator::KEY_COMMAND_TXT);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].command->operation(), communicator::CRUD_UPDATE);
  const auto renamed = payloadOf<core::ProtoTxt>(sent[1]);
  // The add went out with id 0 and the update with the id the server gave.
  EXPECT_EQ(added.id(), 0);
  EXPECT_NE(renamed.id(), 0);  // the id the server gave
  EXPECT_EQ(renamed.txtname(), "Tresorschlüssel");
  EXPECT_EQ(renamed.txtshortterm(), "TS");

  for (TxtOptionRow* r : screen->rows())
    if (r->title() == QStringLiteral("Tresorschlüssel")) row = r;
  // The short name shows as the row's subtitle.
  EXPECT_EQ(row->subtitle(), QStringLiteral("TS"));
  QTest::mouseClick(row->deleteButton(), Qt::LeftButton);
  QDialog* ask = dialogTitled(QStringLiteral("Kategorie löschen"));
  ASSERT_NE(ask, nullptr);
  EXPECT_TRUE(shows(ask, QStringLiteral("Möchten Sie die Kategorie \"Tresorschlüssel\" wirklich löschen?")));
  click(ask, QStringLiteral("Löschen"));
  ASSERT_TRUE(pumpUntil([&] {
    return rowTitles(screen) == QStringList({"Hauptschlüssel", "Zimmerschlüssel", "Sakristeischlüssel"});
  }));
  EXPECT_TRUE(messageShown(QStringLiteral("Kategorie gelöscht.")));
  sent = commands(communicator::KEY_COMMAND_TXT);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2].command->operation(), communicator::CRUD_DELETE);
  // The delete carries the same id as the rename.
  EXPECT_EQ(payloadOf<core::ProtoTxt>(sent[2]).id(), renamed.id());
}

TEST_F(KeySettingsPanelTest, TwoNewCategoriesAreRenamedAndDeletedOneAtATime) {
  auto* screen = openTab<TxtOptionsSettingsScreen>(1);
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return screen->rows().size() == 3; }));
  // Adds a category by its name and Enter. An ASSERT failing inside this lambda ends only the
  // lambda, not the test.
  const auto add = [&](const QString& name) {
    QTest::mouseClick(screen->newButton(), Qt::LeftButton);
    QDialog* dialog = dialogTitled(QStringLiteral("Kategorie erfassen"));
    ASSERT_NE(dialog, nullptr);
    auto* form = dialog->findChild<TxtConfigurationForm*>();
    ASSERT_TRUE(pumpUntil([&] { return form->nameEdit()->hasFocus(); }));
    typeText(form->nameEdit(), name);
    QTest::keyClick(form->nameEdit(), Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return rowTitles(screen).contains(name); }));
  };
  add(QStringLiteral("Tresor A"));
  add(QStringLiteral("Tresor B"));
  const auto row = [&](const QString& title) -> TxtOptionRow* {
    for (TxtOptionRow* r : screen->rows())
      if (r->title() == title) return r;
    return nullptr;
  };
  row(QStringLiteral("Tresor A"))->setFocus();
  QTest::keyClick(row(QStringLiteral("Tresor A")), Qt::Key_Return);
  QDialog* dialog = dialogTitled(QStringLiteral("Kategorie bearbeiten"));
  ASSERT_NE(dialog, nullptr);
  auto* form = dialog->findChild<TxtConfigurationForm*>();
  form->nameEdit()->selectAll();
  typeText(form->nameEdit(), QStringLiteral("Tresor C"));
  QTest::keyClick(form->nameEdit(), Qt::Key_Return);
  ASSERT_TRUE(pumpUntil([&] { return rowTitles(screen).contains(QStringLiteral("Tresor C")); }));
  // The renamed row now sits after "Tresor B", so the list is not kept in the order the rows were
  // added.
  EXPECT_EQ(rowTitles(screen),
            (QStringList{"Hauptschlüssel", "Zimmerschlüssel", "Sakristeischlüssel", "Tresor B", "Tresor C"}));

  QTest::mouseClick(row(QStringLiteral("Tresor B"))->deleteButton(), Qt::LeftButton);
  QDialog* ask = dialogTitled(QStringLiteral("Kategorie löschen"));
  ASSERT_NE(ask, nullptr);
  click(ask, QStringLiteral("Löschen"));
  ASSERT_TRUE(pumpUntil([&] { return !rowTitles(screen).contains(QStringLiteral("Tresor B")); }));
  // Only the deleted row goes; "Tresor C" stays.
  EXPECT_EQ(rowTitles(screen), (QStringList{"Hauptschlüssel", "Zimmerschlüssel", "Sakristeischlüssel", "Tresor C"}));
}

TEST_F(KeySettingsPanelTest, TheTypesOfUseShowTheirOwnTableAndLabel) {
  // Tab 2 lists the types of use.
  auto* screen = openTab<TxtOptionsSettingsScreen>(2);
  ASSERT_NE(screen, nullptr);
  // The shared type of use and the parish's own one.
  ASSERT_TRUE(pumpUntil([&] { return screen->rows().size() == 2; }));
  EXPECT_EQ(rowTitles(screen), (QStringList{"Dauerhaft", "Leihweise"}));
  // Deletes the first row each round, checking it is the expected one; after both rounds the table
  // is empty.
  for (const QString& name : {QStringLiteral("Dauerhaft"), QStringLiteral("Leihweise")}) {
    const int before = static_cast<int>(screen->rows().size());
    ASSERT_EQ(screen->rows()[0]->title(), name);
    QTest::mouseClick(screen->rows()[0]->deleteButton(), Qt::LeftButton);
    QDialog* ask = dialogTitled(QStringLiteral("Benutzungsart löschen"));
    ASSERT_NE(ask, nullptr);
    // The question names the type of use, not a category.
    EXPECT_TRUE(shows(ask, QStringLiteral("Möchten Sie die Benutzungsart \"%1\" wirklich löschen?").arg(name)));
    click(ask, QStringLiteral("Löschen"));
    // Waits for exactly one row fewer than before the delete.
    ASSERT_TRUE(pumpUntil([&] { return screen->rows().size() == before - 1; }));
  }
  ASSERT_TRUE(screen->rows().isEmpty());
  // The empty table shows its own placeholder.
  EXPECT_EQ(screen->placeholderText(), QStringLiteral("Keine Benutzungsarten vorhanden."));
}

}  // namespace
}  // namespace velmora::test
