// Every action of the key management that waits for the server, overtaken by a sign-out or by a
// switch to the other parish: the answer that arrives afterwards, good or bad, touches nothing of
// the ended session (no fault under the sanitizers), and nothing of the first parish shows in the
// second one: no message about the action, no dialog or save dialog it would have gone on with,
// none of the first parish's key sets, distributions or settings.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <utility>

#include "core/providers/super_global_provider.h"
#include "app/held_action_rounds.h"
#include "key_management_app_fixture.h"
#include "modules/key_management/presentation/form/form_widgets/key_detail_summary.h"
#include "modules/key_management/presentation/form/form_widgets/room_assignment_section.h"
#include "modules/key_management/presentation/form/key_management_form.h"
#include "modules/key_management/presentation/settings/export_template_screen.h"
#include "modules/key_management/presentation/settings/key_configuration_dialog.h"
#include "modules/key_management/presentation/settings/key_configuration_settings_screen.h"
#include "modules/key_management/presentation/settings/key_management_settings_panel.h"
#include "modules/key_management/presentation/settings/key_settings_slide_in.h"
#include "modules/key_management/presentation/settings/txt_configuration_dialog.h"
#include "modules/key_management/presentation/settings/txt_options_settings_screen.h"
#include "modules/key_management/presentation/widgets/add_room_assignment_dialog.h"
#include "shared/components/app_switch.h"
#include "shared/components/compact_switch.h"
#include "shared/components/mode_switch.h"
#include "shared/dialogs/app_dialog.h"

namespace velmora::test {
namespace {

// How long a step may take on a busy machine; a wait ends as soon as its condition holds.
constexpr int kHeldWait = 30000;

// What the first parish shows of its distributions; none of it may show in the second one.
const QStringList kFirstParishPeople{"Hans", "Verena", "Peter", "Thomas", "Müller", "Meier", "Schmid"};

// Builds on HeldActionRounds by handing it per-row actions together with the open, restore and
// watch hooks that runRows sets up. The helpers below drive the window the way a user does,
// through visible labels, menus and pumped waits.
class KeyActionsAcrossScopes : public HeldActionRounds<KeyManagementAppFixture> {
 protected:

  // ---- acting as the user ----

  // A button of the window by its label, or by its tooltip where it shows an icon only.
  void pressLabelled(const QString& label) {
    QAbstractButton* button = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&] {
          button = nullptr;
          // The search runs again on every pump, since buttons appear and become enabled
          // asynchronously. It keeps the last visible, enabled match and strips '&' from text(),
          // because mnemonic markers are part of the text.
          for (QAbstractButton* b : window_->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->isEnabled() &&
                (b->text().remove(QLatin1Char('&')) == label || b->toolTip() == label))
              button = b;
          return button != nullptr;
        },
        kHeldWait))
        << label.toStdString();
    // ASSERT_TRUE returns from this helper on a timeout, with the label in the message, so the
    // click only happens on a button that was found.
    QTest::mouseClick(button, Qt::LeftButton);
  }
  KeyManagementPage* page() const { return shown<KeyManagementPage>(); }
  // Returns the form only while it is visible, so a caller waiting on form() waits for the form to
  // show, not merely to exist.
  KeyDistributionForm* form() const {
    KeyManagementPage* p = page();
    KeyDistributionForm* f = p ? p->form() : nullptr;
    return f && f->isVisible() ? f : nullptr;
  }
  // Null unless the key summary is visible, so waits on rooms() also wait for the summary to show.
  RoomAssignmentSection* rooms() const {
    KeyManagementPage* p = page();
    KeyDetailSummary* summary = p ? p->keySummary() : nullptr;
    return summary && summary->isVisible() ? summary->rooms() : nullptr;
  }
  // Takes the panel from the first visible slide-in. It stays null while none is open, which
  // expectSecondParishOnly relies on.
  KeyManagementSettingsPanel* settingsPanel() const {
    for (auto* slideIn : window_->findChildren<KeySettingsSlideIn*>())
      if (slideIn->isVisible()) return slideIn->findChild<KeyManagementSettingsPanel*>();
    return nullptr;
  }
  // The settings slide-in on the tab of the list, once its screen shows.
  template <typename Screen>
  Screen* openSettingsTab(int index) {
    pressBar(QStringLiteral("Einstellungen"));
    KeyManagementSettingsPanel* panel = nullptr;
    EXPECT_TRUE(pumpUntil([&] { return (panel = settingsPanel()) != nullptr; }, kHeldWait));
    if (!panel) return nullptr;
    QTest::mouseClick(panel->tabButtons().at(index), Qt::LeftButton);
    Screen* screen = nullptr;
    EXPECT_TRUE(pumpUntil([&] { return (screen = qobject_cast<Screen*>(panel->currentScreen())) != nullptr; },
                          kHeldWait));
    return screen;
  }
  // Null when no tile carries that title.
  static KeyConfigurationTile* catalogueTile(KeyConfigurationSettingsScreen* screen, const QString& number) {
    for (KeyConfigurationTile* tile : screen->tiles())
      if (tile->title() == number) return tile;
    return nullptr;
  }
  // Null when no row carries that title.
  static TxtOptionRow* codeRow(TxtOptionsSettingsScreen* screen, const QString& title) {
    for (TxtOptionRow* row : screen->rows())
      if (row->title() == title) return row;
    return nullptr;
  }
  // The catalogue in all-data mode, where the inactive key set without distributions shows.
  KeyConfigurationSettingsScreen* catalogueWithAllData() {
    // The mode switch is flipped only after the first tiles have loaded. The wait that follows
    // counts GS-11-alt appearing as proof that all-data mode took effect.
    auto* screen = openSettingsTab<KeyConfigurationSettingsScreen>(0);
    if (!screen) return nullptr;
    EXPECT_TRUE(pumpUntil([&] { return !screen->tiles().isEmpty(); }, kHeldWait));
    QTest::mouseClick(screen->modeSwitch()->switchButton(), Qt::LeftButton);
    EXPECT_TRUE(
        pumpUntil([&] { return catalogueTile(screen, QStringLiteral("GS-11-alt")) != nullptr; }, kHeldWait));
    return screen;
  }
  // The drawer in all-data mode, with the inactive key set's tile.
  void drawerWithAllData() {
    // Waits until the bar's mode switch exists and is enabled before clicking it, then waits until
    // GS-11-alt has a row among the tiles.
    ActiveDataViewModeSwitch* modeSwitch = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&] {
          modeSwitch = mainBar() ? mainBar()->modeSwitch() : nullptr;
          return modeSwitch && modeSwitch->switchButton()->isEnabled();
        },
        kHeldWait));
    QTest::mouseClick(modeSwitch->switchButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return tileRow(QStringLiteral("GS-11-alt")) >= 0; }, kHeldWait));
  }
  // The key set dialog answered: `number` and an amount of 2 typed for a new one, else saved as shown.
  static void answerKeySetDialog(const QString& number) {
    // The responder is set before the dialog opens and answers it at once. It fills number and
    // amount only for a non-empty number, so an edit saves the set as shown. A dialog without a
    // Speichern button is left untouched.
    AppDialog::setResponder([number](AppDialog* dialog) {
      if (auto* fields = dialog->findChild<KeyConfigurationForm*>(); fields && !number.isEmpty()) {
        fields->numberEdit()->setText(number);
        fields->amountEdit()->setText(QStringLiteral("2"));
      }
      if (QAbstractButton* save = dialog->button(QStringLiteral("Speichern"))) save->click();
    });
  }
  // A code table's dialog answered with the name.
  static void answerCodeDialog(const QString& name) {
    // Fills the name only when the dialog holds a TxtConfigurationForm, then saves.
    AppDialog::setResponder([name](AppDialog* dialog) {
      if (auto* fields = dialog->findChild<TxtConfigurationForm*>()) fields->nameEdit()->setText(name);
      if (QAbstractButton* save = dialog->button(QStringLiteral("Speichern"))) save->click();
    });
  }
  static void confirmDeletes() {
    // Answers a confirmation by pressing Löschen; other dialogs are left untouched.
    AppDialog::setResponder([](AppDialog* dialog) {
      if (QAbstractButton* yes = dialog->button(QStringLiteral("Löschen"))) yes->click();
    });
  }
  // Opens the card's menu, picks Bearbeiten and returns the visible form, or null after the wait
  // has failed.
  KeyDistributionForm* editFromCard(const QString& title) {
    cardMenu(title);
    chooseFromMenu(QStringLiteral("Bearbeiten"));
    EXPECT_TRUE(pumpUntil([&] { return form() != nullptr; }, kHeldWait));
    return form();
  }
  // Looks at visible top-level dialogs and at visible dialogs nested inside any top-level widget,
  // so dialogs opened either way are caught.
  static bool dialogShown() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (qobject_cast<QDialog*>(top) && top->isVisible()) return true;
      for (QDialog* dialog : top->findChildren<QDialog*>())
        if (dialog->isVisible()) return true;
    }
    return false;
  }

  // ---- the rounds ----

  // The first parish's records as the round starts (the parish's own and the shared code tables).
  struct Stored {
    QString collection;
    // 0 for the shared code tables, kKeyTenant for the first parish's own records.
    int tenant;
    QJsonArray records;
  };
  // The tenant's records are taken from index shared.size() onward, so the first shared.size()
  // entries count as the shared ones. Each collection is kept as two entries, so the restore puts
  // the shared and the parish's own records back separately.
  std::vector<Stored> storeNow() {
    std::vector<Stored> kept;
    for (const char* collection : {"keys", "roomKeys", "keyDistributions", "keyReceiptTemplates", "txts"}) {
      const QString name = QString::fromLatin1(collection);
      const QJsonArray shared = backend().store().records(0, name);
      const QJsonArray all = backend().store().records(static_cast<int>(kKeyTenant), name);
      QJsonArray own;
      for (qsizetype i = shared.size(); i < all.size(); ++i) own.append(all.at(i));
      kept.push_back({name, 0, shared});
      kept.push_back({name, static_cast<int>(kKeyTenant), own});
    }
    return kept;
  }

  // Whether the second parish's key management shows only what is its own.
  void expectSecondParishOnly(int64_t other) {
    // Switches to the key management tab and waits until the drawer provider for `other` holds a
    // value and the drawer shows at least one tile. Only then are the tiles, cards, form and panel
    // read.
    ASSERT_TRUE(selectTab(AppTabId::keyManagement));
    ASSERT_TRUE(pumpUntil(
        [&] {
          const auto value = container().read(keyManagementDrawerProvider(other));
          return value.valueOrNull() && drawer() && resultView() && drawer()->tileModel()->rowCount() > 0;
        },
        kHeldWait));
    // One more event pass, so updates queued behind the provider's value reach the widgets before
    // they are read.
    QCoreApplication::processEvents();
    // The second parish's data is a single key set, PS-31, with no distributions.
    EXPECT_EQ(tiles(), QStringList{QStringLiteral("PS-31 0 / 0")});
    for (const QString& title : cardTitles())
      ADD_FAILURE() << "a card of the first parish: " << title.toStdString();
    if (KeyDistributionForm* f = form()) {
      for (const char* field : {"vorname", "nachname"})
        EXPECT_FALSE(kFirstParishPeople.contains(f->lineEdit(QString::fromLatin1(field))->text()))
            << "the form shows a distribution of the first parish";
    }
    EXPECT_EQ(settingsPanel(), nullptr) << "the first parish's settings are open";
  }

  void runRows(const std::vector<HeldActionRow>& rows) {
    // Taken once, before any round, so every restore puts back the same first-parish data whatever
    // the earlier rounds changed.
    const std::vector<Stored> stored = storeNow();
    HeldActionScreens screens;
    screens.open = [this] { openKeyManagement(); };
    screens.restore = [this, stored] {
      for (const Stored& kept : stored) backend().store().put(kept.tenant, kept.collection, kept.records);
    };
    // No save dialog, opened file or dialog of the action follows its late answer; after a switch
    // the second parish shows only its own.
    screens.watch = [this]() -> std::function<void(bool)> {
      // The counts are captured when watch is called. The check it returns runs later and is told
      // whether the parish was switched. Growth in either count means the late answer still acted
      // on the ended session.
      const qsizetype savesBefore = dialogs_->suggestedNames.size();
      const qsizetype openedBefore = opener_->opened.size();
      return [this, savesBefore, openedBefore](bool switched) {
        EXPECT_EQ(dialogs_->suggestedNames.size(), savesBefore) << "a save dialog opened";
        EXPECT_EQ(opener_->opened.size(), openedBefore) << "a file was opened";
        EXPECT_FALSE(dialogShown()) << "a dialog of the action opened";
        if (switched) expectSecondParishOnly(102);
      };
    };
    runHeldActionRounds(rows, screens);
  }
};

TEST_F(KeyActionsAcrossScopes, AKeySetChangeFromTheDrawerWaitingAtASignOutOrSwitchShowsNothingThere) {
  runRows({
      {"new key set", communicator::KEY_COMMAND_SCHLUESSEL,
       [this] {
         // The responder is set before the press, so the dialog the press opens is answered
         // straight away with NB-5.
         answerKeySetDialog(QStringLiteral("NB-5"));
         pressLabelled(QStringLiteral("Neuer Schlüsselsatz"));
       }},
      {"key set edited from its tile", communicator::KEY_COMMAND_SCHLUESSEL,
       [this] {
         answerKeySetDialog({});
         tileMenu(QStringLiteral("HS-01"));
         chooseFromMenu(QStringLiteral("Bearbeiten"));
       }},
      {"key set activated from its tile", communicator::KEY_COMMAND_SCHLUESSEL,
       [this] {
         // GS-11-alt shows only in all-data mode, so the drawer is switched before its tile menu
         // is used.
         drawerWithAllData();
         tileMenu(QStringLiteral("GS-11-alt"));
         chooseFromMenu(QStringLiteral("Aktivieren"));
       }},
      {"key set deleted from its tile", communicator::KEY_COMMAND_SCHLUESSEL,
       [this] {
         drawerWithAllData();
         // The delete asks for confirmation, and the responder set here presses Löschen.
         confirmDeletes();
         tileMenu(QStringLiteral("GS-11-alt"));
         chooseFromMenu(QStringLiteral("Löschen"));
       }},
  });
}

TEST_F(KeyActionsAcrossScopes, ADistributionReturnOrRoomChangeWaitingAtASignOutOrSwitchShowsNothingThere) {
  runRows({
      {"new distribution saved", communicator::KEY_COMMAND_SCHLUESSELAUSGABE,
       [this] {
         clickTile(QStringLiteral("SZ-12"));
         pressBar(QStringLiteral("Neue Ausgabe"));
         // The form has to show before its line edits can be reached.
         ASSERT_TRUE(pumpUntil([&] { return form() != nullptr; }, kHeldWait));
         for (const auto& [field, text] : {std::pair{"vorname", "Lea"}, std::pair{"nachname", "Weber"}}) {
           // Each field is clicked and typed into key by key, as a user would.
           QLineEdit* edit = form()->lineEdit(QString::fromLatin1(field));
           QTest::mouseClick(edit, Qt::LeftButton);
           QTest::keyClicks(edit, QString::fromLatin1(text));
         }
         QTest::mouseClick(form()->saveButton(), Qt::LeftButton);
       }},
      {"distribution saved", communicator::KEY_COMMAND_SCHLUESSELAUSGABE,
       [this] {
         // Saves an existing distribution unchanged through its form.
         KeyDistributionForm* f = editFromCard(QStringLiteral("Verena Meier"));
         ASSERT_NE(f, nullptr);
         QTest::mouseClick(f->saveButton(), Qt::LeftButton);
       }},
      {"return from the card", communicator::KEY_COMMAND_SCHLUESSEL_ZURUECKGEBEN,
       [this] {
         cardMenu(QStringLiteral("Verena Meier"));
         chooseFromMenu(QStringLiteral("Zurücknehmen"));
       }},
      {"room assigned", communicator::KEY_COMMAND_RAUMSCHLUESSEL,
       [this] {
         clickTile(QStringLiteral("SZ-12"));
         // Waits for the summary's single existing assignment, so the add starts from a known
         // state.
         ASSERT_TRUE(pumpUntil([&] { return rooms() && rooms()->tiles().size() == 1; }, kHeldWait));
         QTest::mouseClick(rooms()->addButton(), Qt::LeftButton);
         QPointer<AddRoomAssignmentDialog> dialog;
         ASSERT_TRUE(pumpUntil(
             [&] {
               dialog = window_->findChild<AddRoomAssignmentDialog*>();
               return dialog && dialog->isVisible() && dialog->buildingBox()->count() > 0;
             },
             kHeldWait));
         // Walks the buildings until one offers rooms, since the first building may have none.
         for (int i = 0; i < dialog->buildingBox()->count() && dialog->roomBox()->count() == 0; ++i)
           dialog->buildingBox()->setCurrentIndex(i);
         ASSERT_GT(dialog->roomBox()->count(), 0);
         dialog->roomBox()->setCurrentIndex(0);
         QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
       }},
      {"room assignment removed", communicator::KEY_COMMAND_RAUMSCHLUESSEL,
       [this] {
         clickTile(QStringLiteral("SZ-12"));
         ASSERT_TRUE(pumpUntil([&] { return rooms() && rooms()->tiles().size() == 1; }, kHeldWait));
         QTest::mouseClick(
             rooms()->tiles().first()->findChild<QToolButton*>(QStringLiteral("roomAssignmentRemove")),
             Qt::LeftButton);
       }},
  });
}

TEST_F(KeyActionsAcrossScopes, AnExportWaitingAtASignOutOrSwitchStoresAndShowsNothing) {
  // The save dialog answers with a path in the download folder. That file must not exist at the
  // end, because only a late export answer would write it.
  ASSERT_TRUE(downloads_.isValid());
  dialogs_->answer = downloads_.filePath(QStringLiteral("export.pdf"));
  runRows({
      {"receipt from the card", communicator::KEY_QUERY_RECEIPT_AUSGABE,
       [this] {
         cardMenu(QStringLiteral("Hans Müller"));
         chooseFromMenu(QStringLiteral("Quittung herunterladen"));
       }},
      {"receipt from the form", communicator::KEY_QUERY_RECEIPT_AUSGABE,
       [this] {
         KeyDistributionForm* f = editFromCard(QStringLiteral("Verena Meier"));
         ASSERT_NE(f, nullptr);
         // The receipt button may show after the form itself does, so the test waits for it.
         ASSERT_TRUE(pumpUntil([&] { return f->receiptButton()->isVisible(); }, kHeldWait));
         QTest::mouseClick(f->receiptButton(), Qt::LeftButton);
       }},
      {"list export", communicator::KEY_QUERY_AUSGABEN_LIST_EXCEL,
       [this] { pressBar(QStringLiteral("Schlüssel exportieren")); }},
  });
  // Checked after all the rounds, so a file written by any late answer fails the test.
  EXPECT_FALSE(QFileInfo::exists(dialogs_->answer)) << "a file of the ended session was stored";
}

TEST_F(KeyActionsAcrossScopes, AKeySetChangeInTheSettingsWaitingAtASignOutOrSwitchShowsNothingThere) {
  runRows({
      {"key set created in the settings", communicator::KEY_COMMAND_SCHLUESSEL,
       [this] {
         // The dialog answer is set after the screen shows but before the new button is pressed.
         auto* screen = openSettingsTab<KeyConfigurationSettingsScreen>(0);
         ASSERT_NE(screen, nullptr);
         answerKeySetDialog(QStringLiteral("NB-5"));
         QTest::mouseClick(screen->newButton(), Qt::LeftButton);
       }},
      {"key set edited in the settings", communicator::KEY_COMMAND_SCHLUESSEL,
       [this] {
         auto* screen = openSettingsTab<KeyConfigurationSettingsScreen>(0);
         ASSERT_NE(screen, nullptr);
         // The catalogue fills asynchronously, so the tile is awaited before its edit button is
         // used.
         ASSERT_TRUE(
             pumpUntil([&] { return catalogueTile(screen, QStringLiteral("HS-01")) != nullptr; }, kHeldWait));
         answerKeySetDialog({});
         QTest::mouseClick(catalogueTile(screen, QStringLiteral("HS-01"))->editButton(), Qt::LeftButton);
       }},
      {"key set switched on in the settings", communicator::KEY_COMMAND_SCHLUESSEL,
       [this] {
         KeyConfigurationSettingsScreen* screen = catalogueWithAllData();
         ASSERT_NE(screen, nullptr);
         // GS-11-alt is the inactive set, so its switch turns it on.
         QTest::mouseClick(catalogueTile(screen, QStringLiteral("GS-11-alt"))->activeSwitch(),
                           Qt::LeftButton);
       }},
      {"key set deleted in the settings", communicator::KEY_COMMAND_SCHLUESSEL,
       [this] {
         KeyConfigurationSettingsScreen* screen = catalogueWithAllData();
         ASSERT_NE(screen, nullptr);
         confirmDeletes();
         QTest::mouseClick(catalogueTile(screen, QStringLiteral("GS-11-alt"))->deleteButton(),
                           Qt::LeftButton);
       }},
  });
}

TEST_F(KeyActionsAcrossScopes, ACodeTableOrTemplateChangeWaitingAtASignOutOrSwitchShowsNothingThere) {
  // Opens settings tab `tab` and waits for its rows. After a failed wait it still returns the
  // screen, with a failure recorded, and the callers check it for null.
  const auto codeTable = [this](int tab) {
    auto* screen = openSettingsTab<TxtOptionsSettingsScreen>(tab);
    EXPECT_TRUE(screen && pumpUntil([&] { return !screen->rows().isEmpty(); }, kHeldWait));
    return screen;
  };
  runRows({
      {"category added", communicator::KEY_COMMAND_TXT,
       [&] {
         TxtOptionsSettingsScreen* screen = codeTable(1);
         ASSERT_NE(screen, nullptr);
         answerCodeDialog(QStringLiteral("Tresor"));
         QTest::mouseClick(screen->newButton(), Qt::LeftButton);
       }},
      {"category renamed", communicator::KEY_COMMAND_TXT,
       [&] {
         TxtOptionsSettingsScreen* screen = codeTable(1);
         ASSERT_NE(screen, nullptr);
         TxtOptionRow* row = codeRow(screen, QStringLiteral("Hauptschlüssel"));
         ASSERT_NE(row, nullptr);
         // The answer is set before the row click that opens the dialog.
         answerCodeDialog(QStringLiteral("Hauptschlüssel neu"));
         QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(40, row->height() / 2));
       }},
      {"category deleted", communicator::KEY_COMMAND_TXT,
       [&] {
         TxtOptionsSettingsScreen* screen = codeTable(1);
         ASSERT_NE(screen, nullptr);
         TxtOptionRow* row = codeRow(screen, QStringLiteral("Zimmerschlüssel"));
         ASSERT_NE(row, nullptr);
         // The delete is confirmed through the responder, which presses Löschen.
         confirmDeletes();
         QTest::mouseClick(row->deleteButton(), Qt::LeftButton);
       }},
      {"type of use added", communicator::KEY_COMMAND_TXT,
       [&] {
         TxtOptionsSettingsScreen* screen = codeTable(2);
         ASSERT_NE(screen, nullptr);
         answerCodeDialog(QStringLiteral("Vermietung"));
         QTest::mouseClick(screen->newButton(), Qt::LeftButton);
       }},
      {"type of use deleted", communicator::KEY_COMMAND_TXT,
       [&] {
         TxtOptionsSettingsScreen* screen = codeTable(2);
         ASSERT_NE(screen, nullptr);
         TxtOptionRow* row = codeRow(screen, QStringLiteral("Dauerhaft"));
         ASSERT_NE(row, nullptr);
         confirmDeletes();
         QTest::mouseClick(row->deleteButton(), Qt::LeftButton);
       }},
      {"receipt template saved", communicator::KEY_COMMAND_RECEIPT_TEMPLATE,
       [&] {
         auto* screen = openSettingsTab<ExportTemplateScreen>(3);
         ASSERT_NE(screen, nullptr);
         // The save is pressed only once the screen reports isFilled().
         ASSERT_TRUE(pumpUntil([&] { return screen->isFilled(); }, kHeldWait));
         QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
       }},
  });
}

}  // namespace
}  // namespace velmora::test
