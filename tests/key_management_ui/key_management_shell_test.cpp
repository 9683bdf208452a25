// The key-management tab as a user drives it: the drawer's key sets, the selection that changes
// the cards and the main bar, the view mode, the context menus of tiles and cards, and the
// settings slide-in.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QToolButton>

#include "key_management_app_fixture.h"
#include "testing/fake_backend/fault_injector.h"
#include "modules/key_management/presentation/settings/key_settings_slide_in.h"
#include "shared/components/app_switch.h"
#include "shared/components/elided_label.h"
#include "shared/components/mode_switch.h"
#include "shared/dialogs/app_dialog.h"
#include "shared/layout/empty_selection_placeholder.h"

namespace velmora::test {
namespace {

class KeyManagementShellTest : public KeyManagementAppFixture {};

TEST_F(KeyManagementShellTest, TileSelectionDrivesCardsAndMainBarAndHeaderClearsIt) {
  openKeyManagement();
  // Active key sets only, sorted by number, with open / total counts.
  EXPECT_EQ(tiles(), (QStringList{"HS-01 1 / 1", "KR-21 1 / 1", "SZ-12 1 / 2"}));
  // Nothing selected: all open distributions, the general export and no new distribution.
  ASSERT_TRUE(pumpUntil([&] { return exportLabel() == QStringLiteral("Schlüssel exportieren"); }));
  EXPECT_FALSE(addEnabled());
  EXPECT_EQ(cardTitles(), (QStringList{"Hans Müller", "Verena Meier", "Peter Meier"}));
  EXPECT_EQ(resultView()->heading()->text(), QStringLiteral("Schlüsselausgabe"));

  clickTile(QStringLiteral("SZ-12"));
  ASSERT_TRUE(pumpUntil([&] { return exportLabel() == QStringLiteral("Ausgabe exportieren"); }));
  EXPECT_TRUE(pumpUntil([&] { return addEnabled(); }));
  EXPECT_TRUE(barButton(QStringLiteral("Ausgabe exportieren")) != nullptr ||
              pumpUntil([&] { return barButton(QStringLiteral("Ausgabe exportieren")) != nullptr; }));
  ASSERT_TRUE(pumpUntil([&] { return cardTitles() == QStringList{"Verena Meier"}; }))
      << cardTitles().join(", ").toStdString();
  EXPECT_TRUE(drawer()->tileModel()->rowAt(tileRow(QStringLiteral("SZ-12")))->selected);
  const QString subtitle = resultView()->cardModel()->subtitle(0);
  EXPECT_TRUE(subtitle.startsWith(QStringLiteral("Nr. SZ-12 / Ausgabe "))) << subtitle.toStdString();

  // "New distribution" starts an unsaved draft of the selected key set; nothing is sent yet.
  const int distributionCommands = callCount(communicator::KEY_COMMAND_SCHLUESSELAUSGABE);
  pressBar(QStringLiteral("Neue Ausgabe"));
  ASSERT_TRUE(pumpUntil([&] { return state()->isDraftNewDistribution; }));
  EXPECT_EQ(state()->selectedDistribution->schluesselId, 2);
  EXPECT_EQ(callCount(communicator::KEY_COMMAND_SCHLUESSELAUSGABE), distributionCommands);

  // Arrow keys move the selection as clicks do.
  drawer()->tileList()->setFocus();
  QTest::keyClick(drawer()->tileList(), Qt::Key_Up);
  ASSERT_TRUE(
      pumpUntil([&] { return state()->selectedKey && state()->selectedKey->schluesselNummer == "KR-21"; }));
  ASSERT_TRUE(pumpUntil([&] { return cardTitles() == QStringList{"Peter Meier"}; }));

  // The header clears the selection: every distribution again.
  QTest::mouseClick(drawer()->header(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return exportLabel() == QStringLiteral("Schlüssel exportieren"); }));
  EXPECT_FALSE(state()->selectedKey.has_value());
  EXPECT_EQ(cardTitles().size(), 3);
  EXPECT_TRUE(pumpUntil([&] { return !addEnabled(); }));

  // Collapsing hides the tiles; the tooltip follows.
  EXPECT_EQ(drawer()->expandButton()->toolTip(), QStringLiteral("Zuklappen"));
  QTest::mouseClick(drawer()->expandButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return !drawer()->tileList()->isVisible(); }));
  EXPECT_EQ(drawer()->expandButton()->toolTip(), QStringLiteral("Aufklappen"));
}

TEST_F(KeyManagementShellTest, AllDataModeListsInactiveAndMutesFinishedKeySets) {
  openKeyManagement();
  ActiveDataViewModeSwitch* modeSwitch = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    modeSwitch = mainBar() ? mainBar()->modeSwitch() : nullptr;
    return modeSwitch && modeSwitch->switchButton()->isEnabled();
  }));
  EXPECT_EQ(modeSwitch->labelText(), QStringLiteral("Aktiv"));
  QTest::mouseClick(modeSwitch->switchButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return tiles().size() == 4; }));
  // The inactive key set is listed muted; SZ-12 still has an open distribution.
  EXPECT_EQ(tiles(), (QStringList{"GS-11-alt 0 / 0 (muted)", "HS-01 1 / 1", "KR-21 1 / 1", "SZ-12 1 / 2"}));
  EXPECT_EQ(cardTitles().size(), 4);
  EXPECT_EQ(resultView()->heading()->text(), QStringLiteral("Alle Schlüsselausgaben"));
  EXPECT_TRUE(pumpUntil([&] { return mainBar()->modeSwitch()->labelText() == QStringLiteral("Alle"); }));

  // A key set without distributions shows the empty text of the mode.
  clickTile(QStringLiteral("GS-11-alt"));
  ASSERT_TRUE(
      pumpUntil([&] { return resultView()->placeholder() && resultView()->placeholder()->isVisible(); }));
  EXPECT_EQ(resultView()->placeholder()->messageLabel()->text(),
            QStringLiteral("Keine Ausgaben für diesen Schlüssel"));
}

TEST_F(KeyManagementShellTest, TileMenuRefusesWhatOpenDistributionsForbidAndDeletesOnlyWhenConfirmed) {
  openKeyManagement();
  const int keyCommands = callCount(communicator::KEY_COMMAND_SCHLUESSEL);

  // Active with an open distribution: deactivating is not offered; deleting is refused with a warning.
  tileMenu(QStringLiteral("SZ-12"));
  ASSERT_TRUE(pumpUntil([&] { return ContextMenuPresenter::openMenu() != nullptr; }));
  EXPECT_EQ(menuTexts(), (QStringList{"Neue Ausgabe", "Bearbeiten", "Deaktivieren (off)", "Löschen"}));
  chooseFromMenu(QStringLiteral("Löschen"));
  ASSERT_TRUE(pumpUntil([&] {
    return messages().contains(
        QStringLiteral("Schlüssel mit offenen Ausgaben können nicht gelöscht werden."));
  }));
  EXPECT_EQ(callCount(communicator::KEY_COMMAND_SCHLUESSEL), keyCommands);

  // An inactive key set can be activated and deleted after the question.
  ActiveDataViewModeSwitch* modeSwitch = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    modeSwitch = mainBar()->modeSwitch();
    return modeSwitch && modeSwitch->switchButton()->isEnabled();
  }));
  QTest::mouseClick(modeSwitch->switchButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return tileRow(QStringLiteral("GS-11-alt")) >= 0; }));
  ASSERT_TRUE(pumpUntil([&] { return ContextMenuPresenter::openMenu() == nullptr; }));
  tileMenu(QStringLiteral("GS-11-alt"));
  ASSERT_TRUE(pumpUntil([&] { return ContextMenuPresenter::openMenu() != nullptr; }));
  EXPECT_EQ(menuTexts(), (QStringList{"Neue Ausgabe", "Bearbeiten", "Aktivieren", "Löschen"}));
  chooseFromMenu(QStringLiteral("Löschen"));
  QPointer<AppDialog> dialog;
  ASSERT_TRUE(pumpUntil([&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<AppDialog*>(top); d && d->isVisible()) dialog = d;
    return dialog != nullptr;
  }));
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Schlüsselsatz löschen"));
  bool questionShown = false;
  for (ElidedLabel* label : dialog->findChildren<ElidedLabel*>())
    if (label->text() == QStringLiteral("Möchten Sie den Schlüsselsatz \"GS-11-alt\" wirklich löschen?"))
      questionShown = true;
  EXPECT_TRUE(questionShown);
  QTest::mouseClick(dialog->button(QStringLiteral("Abbrechen")), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return !dialog || !dialog->isVisible(); }));
  EXPECT_EQ(callCount(communicator::KEY_COMMAND_SCHLUESSEL), keyCommands);
  EXPECT_GE(tileRow(QStringLiteral("GS-11-alt")), 0);

  ASSERT_TRUE(pumpUntil([&] { return ContextMenuPresenter::openMenu() == nullptr; }));
  tileMenu(QStringLiteral("GS-11-alt"));
  chooseFromMenu(QStringLiteral("Löschen"));
  dialog = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<AppDialog*>(top); d && d->isVisible()) dialog = d;
    return dialog != nullptr;
  }));
  QTest::mouseClick(dialog->button(QStringLiteral("Löschen")), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return !dialog || !dialog->isVisible(); }));
  ASSERT_TRUE(pumpUntil([&] { return tileRow(QStringLiteral("GS-11-alt")) < 0; }));
  const auto deletes = backend().recorder().callsWithAction(communicator::KEY_COMMAND_SCHLUESSEL);
  ASSERT_EQ(static_cast<int>(deletes.size()), keyCommands + 1);
  EXPECT_EQ(deletes.back().command->operation(), communicator::CRUD_DELETE);
}

TEST_F(KeyManagementShellTest, ReturningACardSendsTheReturnAndShowsItReturned) {
  openKeyManagement();
  cardMenu(QStringLiteral("Verena Meier"));
  ASSERT_TRUE(pumpUntil([&] { return ContextMenuPresenter::openMenu() != nullptr; }));
  EXPECT_EQ(menuTexts(), (QStringList{"Bearbeiten", "Zurücknehmen", "Quittung herunterladen"}));
  chooseFromMenu(QStringLiteral("Zurücknehmen"));
  ASSERT_TRUE(pumpUntil([&] { return callCount(communicator::KEY_COMMAND_SCHLUESSEL_ZURUECKGEBEN) == 1; }));
  // The list switches to all data so the returned card stays in view, faded and dated.
  ASSERT_TRUE(pumpUntil([&] {
    const int row = cardRow(QStringLiteral("Verena Meier"));
    return row >= 0 && resultView()->cardModel()->rowAt(row)->returned;
  }));
  const int verena = cardRow(QStringLiteral("Verena Meier"));
  const KeyCardRow* card = resultView()->cardModel()->rowAt(verena);
  const QString subtitle = resultView()->cardModel()->subtitle(verena);
  EXPECT_TRUE(subtitle.endsWith(QStringLiteral(" / Rückgabe 03.06.2024"))) << subtitle.toStdString();
  EXPECT_TRUE(card->selected);
  EXPECT_EQ(state()->activeDataViewMode, ActiveDataViewMode::allData);
  EXPECT_TRUE(pumpUntil([&] { return tiles().contains(QStringLiteral("SZ-12 0 / 2 (muted)")); }))
      << tiles().join(", ").toStdString();
}

TEST_F(KeyManagementShellTest, SettingsActionOpensAndClosesTheSlideIn) {
  openKeyManagement();
  const auto slideIn = [&]() -> KeySettingsSlideIn* {
    for (auto* panel : window_->findChildren<KeySettingsSlideIn*>())
      if (panel->isVisible()) return panel;
    return nullptr;
  };
  pressBar(QStringLiteral("Einstellungen"));
  ASSERT_TRUE(pumpUntil([&] { return slideIn() != nullptr; }));
  // A third of the window, within 280..460, at the right edge.
  EXPECT_EQ(slideIn()->panel()->width(), 448);
  EXPECT_EQ(slideIn()->panel()->geometry().right(), window_->width() - 1);
  pressBar(QStringLiteral("Einstellungen"));
  ASSERT_TRUE(pumpUntil([&] { return slideIn() == nullptr; }));

  // Escape closes it as well, and the action opens it again afterwards.
  pressBar(QStringLiteral("Einstellungen"));
  ASSERT_TRUE(pumpUntil([&] { return slideIn() != nullptr; }));
  QTest::keyClick(slideIn(), Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([&] { return slideIn() == nullptr; }));
  pressBar(QStringLiteral("Einstellungen"));
  EXPECT_TRUE(pumpUntil([&] { return slideIn() != nullptr; }));
}

TEST(KeySettingsSlideInWidth, FollowsTheWindowWithinItsRange) {
  const struct {
    int window;
    bool mobile;
    int expected;
  } cases[] = {{1280, false, 448}, {600, false, 280}, {2000, false, 460}, {400, true, 360}, {200, true, 280}};
  for (const auto& c : cases)
    EXPECT_EQ(KeySettingsSlideIn::panelWidthFor(c.window, c.mobile), c.expected)
        << c.window << " " << c.mobile;
}

// The key lists cannot be loaded: the panes say so in the module's words, a refusal of the server
// in its own; how the transport failed goes to the log alone.
class KeyManagementLoadFailureTest : public KeyManagementAppFixture {
 protected:
  // `shown`: how the panes' text starts and ends.
  void expectPanesShow(const fake::ActionFault& fault, const std::pair<QString, QString>& shown) {
    for (const auto action :
         {communicator::KEY_QUERY_STREAM_SCHLUESSEL_BY_TENANT, communicator::KEY_QUERY_STREAM_AUSGABEN_BY_TENANT})
      backend().faults().setActionFault(action, fault);
    openApp();
    ASSERT_TRUE(enterTab(kKeyTenant, AppTabId::keyManagement, QLocale(QStringLiteral("de_CH"))));
    const auto shownTexts = [&] {
      QStringList texts;
      for (QLabel* label : root_->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty()) texts << label->text();
      return texts;
    };
    // The drawer, the cards and the page each say it.
    const auto panesSaying = [&] {
      qsizetype panes = 0;
      for (const QString& text : shownTexts()) panes += text.startsWith(shown.first) && text.endsWith(shown.second);
      return panes;
    };
    ASSERT_TRUE(pumpUntil([&] { return panesSaying() >= 2; }, 15000)) << shownTexts().join('|').toStdString();
    for (const QString& text : shownTexts()) {
      EXPECT_FALSE(text.contains(QStringLiteral("gRPC"))) << text.toStdString();
      EXPECT_FALSE(text.contains(QStringLiteral("Jwt"))) << text.toStdString();
      EXPECT_FALSE(text.contains(QStringLiteral("Unreadable"))) << text.toStdString();
    }
  }
};

TEST_F(KeyManagementLoadFailureTest, ATransportFailureShowsTheModulesTextAlone) {
  fake::ActionFault transport;
  transport.grpcStatus = grpc::StatusCode::UNAUTHENTICATED;
  transport.grpcMessage = "Jwt is expired";
  expectPanesShow(transport, {QStringLiteral("Die Schlüsselverwaltung konnte nicht geladen werden."), QString()});
}

// One item of a list that no message can read is no word of the server: the module's text.
TEST_F(KeyManagementLoadFailureTest, AnUnreadableItemShowsTheModulesTextAlone) {
  fake::ActionFault unreadable;
  unreadable.errorItems.push_back({.position = 1, .unreadable = true});
  expectPanesShow(unreadable,
                  {QStringLiteral("Die Schlüsselverwaltung konnte nicht geladen werden."), QString()});
}

TEST_F(KeyManagementLoadFailureTest, ARefusalOfTheServerShowsItsWords) {
  fake::ActionFault refusal;
  refusal.errorItems.push_back({0, communicator::VALIDATION_FAILED, "Schlüsselliste gesperrt"});
  expectPanesShow(refusal, {QStringLiteral("Fehler: "), QStringLiteral("Schlüsselliste gesperrt")});
}

}  // namespace
}  // namespace velmora::test
