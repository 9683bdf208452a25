// The folder permissions dialog as a user drives it from the tree's context menu, against the fake
// backend's demo parish: rights change with the boxes and the keyboard, are saved and passed on to
// the subfolders, a refused save leaves what the server holds, and the dialog asks before it drops
// unsaved changes.
#include <gtest/gtest.h>

#include "documents_admin_fixture.h"
#include "shared/components/elided_label.h"

namespace velmora::test {
namespace {

// An empty subclass that only names the suite. Every helper comes from DocumentsAdminFixture.
class FolderRightsRoad : public DocumentsAdminFixture {};

// Grid column indices handed to flip for the read, write and admin boxes. shownRights reports the
// same three rights as the letters r, w and a.
constexpr int kRead = 1;
constexpr int kWrite = 2;
constexpr int kAdmin = 3;

TEST_F(FolderRightsRoad, RoleRightsPropagateToTheSubfoldersAndSurviveAReload) {
  openDocuments();
  chooseFromTreeMenu(QStringLiteral("Verwaltung"), QStringLiteral("Berechtigungen"));
  ASSERT_TRUE(rightsShown());
  // The header label shows the name of the folder the menu was opened on.
  EXPECT_EQ(dialogNamed(QStringLiteral("folderRightsAppDialog"))
                ->findChild<ElidedLabel*>(QStringLiteral("folderRightsFolderName"))
                ->text(),
            QStringLiteral("Verwaltung"));
  // Every user and role of the parish is listed, those without rights too.
  EXPECT_EQ(rights()->userGrid()->model()->rowCount(), 4);
  // shownRights gives the ticked rights as letters. An empty string is a row without any right,
  // like Carla Huber's here.
  EXPECT_EQ(shownRights(rights()->userGrid(), QStringLiteral("Anna Muster")), QStringLiteral("rwa"));
  EXPECT_EQ(shownRights(rights()->userGrid(), QStringLiteral("Carla Huber")), QString());

  // Tab 1 holds the role grid, which is waited on until visible before its boxes are used.
  showTab(rights()->tabs(), 1);
  QTableView* roles = rights()->roleGrid();
  ASSERT_TRUE(pumpUntil([&] { return roles->isVisible(); }));
  EXPECT_EQ(shownRights(roles, QStringLiteral("Kirchenpflege")), QString());
  // Ticking write on a role without rights also ticks read, so the row becomes "rw".
  flip(roles, QStringLiteral("Kirchenpflege"), kWrite);
  ASSERT_TRUE(
      pumpUntil([&] { return shownRights(roles, QStringLiteral("Kirchenpflege")) == QStringLiteral("rw"); }));
  // The count in the propagate button is the number of changed rows. One changed role gives
  // "Weitergeben (1)", and the button is enabled.
  ASSERT_TRUE(pumpUntil([&] {
    QPushButton* propagate = rightsButton("folderRightsPropagate");
    return propagate && propagate->isEnabled() && propagate->text() == QStringLiteral("Weitergeben (1)");
  }));
  EXPECT_TRUE(rightsButton("folderRightsSave")->isEnabled());

  // Answers in advance the question the propagate click raises, with its "Speichern" button.
  answer(QStringLiteral("Speichern"));
  QTest::mouseClick(rightsButton("folderRightsPropagate"), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil(
      [&] {
        // The success text names the number of subfolders the rights were passed on to, 5 in the
        // demo data.
        return hasMessage(AppMessageType::success,
                          QStringLiteral("Berechtigungen gespeichert und in 5 Unterordnern weitergegeben."));
      },
      10000));
  // The role's command, then the propagation for that role alone.
  const auto roleCommands =
      commands<document::ProtoFolderRoleRight>(communicator::DOC_COMMAND_FOLDER_ROLE_RIGHT);
  ASSERT_EQ(roleCommands.size(), 1u);
  EXPECT_EQ(roleCommands[0].first, communicator::CRUD_ADD);
  EXPECT_EQ(roleCommands[0].second.profileid(), 11);
  EXPECT_EQ(roleCommands[0].second.right(), 1);
  // No user row was changed, so no user command is sent.
  EXPECT_TRUE(commands<document::ProtoFolderUserRight>(communicator::DOC_COMMAND_FOLDER_USER_RIGHT).empty());
  const auto passedOn =
      commands<document::ProtoPropagateRightsRequest>(communicator::DOC_COMMAND_PROPAGATE_FOLDER_RIGHT);
  ASSERT_EQ(passedOn.size(), 1u);
  // The propagation names the opened folder and only profile 11. It holds no users and sends
  // overwriteall false.
  EXPECT_EQ(passedOn[0].second.folderid(), 1);
  EXPECT_EQ(std::vector<int>(passedOn[0].second.profileids().begin(), passedOn[0].second.profileids().end()),
            std::vector<int>{11});
  EXPECT_TRUE(passedOn[0].second.userids().empty());
  EXPECT_FALSE(passedOn[0].second.overwriteall());
  // Reloaded from the server: nothing marked, the right kept.
  ASSERT_TRUE(pumpUntil(
      [&] { return rightsButton("folderRightsPropagate")->text() == QStringLiteral("Weitergeben (0)"); }));
  EXPECT_FALSE(rightsButton("folderRightsPropagate")->isEnabled());
  EXPECT_EQ(shownRights(rights()->roleGrid(), QStringLiteral("Kirchenpflege")), QStringLiteral("rw"));

  // Without changes the close button closes at once.
  const int asked = dialogsShown_;
  QTest::mouseClick(dialogNamed(QStringLiteral("folderRightsAppDialog"))
                        ->findChild<QToolButton*>(QStringLiteral("folderRightsClose")),
                    Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([] { return !dialogNamed(QStringLiteral("folderRightsAppDialog")); }));
  EXPECT_EQ(dialogsShown_, asked);

  // A subfolder holds the passed-on right.
  chooseFromTreeMenu(QStringLiteral("Protokolle"), QStringLiteral("Berechtigungen"));
  ASSERT_TRUE(rightsShown());
  showTab(rights()->tabs(), 1);
  EXPECT_EQ(shownRights(rights()->roleGrid(), QStringLiteral("Kirchenpflege")), QStringLiteral("rw"));
}

TEST_F(FolderRightsRoad, TheLastAdminStaysAndOwnAdminRightsGoOnlyAfterAsking) {
  openDocuments();
  chooseFromTreeMenu(QStringLiteral("Verwaltung"), QStringLiteral("Berechtigungen"));
  ASSERT_TRUE(rightsShown());
  QTableView* users = rights()->userGrid();
  const QString anna = QStringLiteral("Anna Muster");  // the signed-in user, the only admin

  // Unticking admin on the only admin is refused with an error message, and the row keeps "rwa".
  flip(users, anna, kAdmin);
  ASSERT_TRUE(pumpUntil([&] {
    return hasMessage(AppMessageType::error,
                      QStringLiteral("Mindestens eine Person muss Adminrechte behalten."));
  }));
  EXPECT_EQ(shownRights(users, anna), QStringLiteral("rwa"));

  // A second admin; then removing one's own admin asks first.
  flip(users, QStringLiteral("Carla Huber"), kAdmin);
  ASSERT_TRUE(
      pumpUntil([&] { return shownRights(users, QStringLiteral("Carla Huber")) == QStringLiteral("rwa"); }));
  answer(QStringLiteral("Abbrechen"));
  // answered_ rises by one when the question is answered, so the wait below proves it was asked.
  const int answeredBefore = answered_;
  flip(users, anna, kAdmin);
  ASSERT_TRUE(pumpUntil([&] { return answered_ == answeredBefore + 1; }));
  // One more event round, so a change applied late despite "Abbrechen" would show in the check
  // that follows.
  QCoreApplication::processEvents();
  EXPECT_EQ(shownRights(users, anna), QStringLiteral("rwa"));
  // "Weiter" confirms. Unticking admin steps the row down to "rw".
  answer(QStringLiteral("Weiter"));
  flip(users, anna, kAdmin);
  ASSERT_TRUE(pumpUntil([&] { return shownRights(users, anna) == QStringLiteral("rw"); }));

  // Unticking read of a reader removes the entry.
  flip(users, QStringLiteral("App Reviewer"), kRead);
  ASSERT_TRUE(pumpUntil([&] { return shownRights(users, QStringLiteral("App Reviewer")).isEmpty(); }));
  // Three changed rows: Anna, Carla and App Reviewer.
  ASSERT_TRUE(
      pumpUntil([&] { return rightsButton("folderRightsSave")->text() == QStringLiteral("Speichern (3)"); }));

  answer(QStringLiteral("Speichern"));
  QTest::mouseClick(rightsButton("folderRightsSave"), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil(
      [&] {
        return hasMessage(AppMessageType::success,
                          QStringLiteral("Berechtigungen für diesen Ordner gespeichert."));
      },
      10000));
  const auto sent = commands<document::ProtoFolderUserRight>(communicator::DOC_COMMAND_FOLDER_USER_RIGHT);
  // Three commands as the recorder saw them. The delete is the reviewer's removed entry, and the
  // two adds carry the rights of the other changed rows.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].first, communicator::CRUD_ADD);
  EXPECT_EQ(sent[0].second.userid(), 4711);
  EXPECT_EQ(sent[0].second.right(), 1);
  EXPECT_EQ(sent[1].first, communicator::CRUD_DELETE);
  EXPECT_EQ(sent[1].second.userid(), 4712);
  EXPECT_EQ(sent[2].first, communicator::CRUD_ADD);
  EXPECT_EQ(sent[2].second.userid(), 4714);
  EXPECT_EQ(sent[2].second.right(), 2);
  // A plain save does not propagate anything.
  EXPECT_TRUE(backend().recorder().callsWithAction(communicator::DOC_COMMAND_PROPAGATE_FOLDER_RIGHT).empty());
  // The server's state, reloaded.
  ASSERT_TRUE(
      pumpUntil([&] { return rightsButton("folderRightsSave")->text() == QStringLiteral("Speichern (0)"); }));
  EXPECT_EQ(shownRights(rights()->userGrid(), anna), QStringLiteral("rw"));
  EXPECT_EQ(shownRights(rights()->userGrid(), QStringLiteral("App Reviewer")), QString());
  EXPECT_EQ(shownRights(rights()->userGrid(), QStringLiteral("Carla Huber")), QStringLiteral("rwa"));
}

TEST_F(FolderRightsRoad, ARefusedSaveShowsWhatTheServerHolds) {
  openDocuments();
  chooseFromTreeMenu(QStringLiteral("Verwaltung"), QStringLiteral("Berechtigungen"));
  ASSERT_TRUE(rightsShown());
  QTableView* users = rights()->userGrid();
  // Two changes: App Reviewer gains write and Beat Keller gains read.
  flip(users, QStringLiteral("App Reviewer"), kWrite);
  flip(users, QStringLiteral("Beat Keller"), kRead);
  ASSERT_TRUE(
      pumpUntil([&] { return rightsButton("folderRightsSave")->text() == QStringLiteral("Speichern (2)"); }));
  // The server refuses the first command and stores nothing.
  fake::ActionFault fault;
  fault.grpcStatus = grpc::StatusCode::PERMISSION_DENIED;
  fault.grpcMessage = "Keine Berechtigung.";
  // times = 1 makes only the first user-rights command fail.
  fault.times = 1;
  backend().faults().setActionFault(communicator::DOC_COMMAND_FOLDER_USER_RIGHT, fault);
  answer(QStringLiteral("Speichern"));
  QTest::mouseClick(rightsButton("folderRightsSave"), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil(
      [&] {
        return hasMessage(AppMessageType::error,
                          QStringLiteral("Die Berechtigungen konnten nicht gespeichert werden."));
      },
      10000));
  // Nothing was stored: the page shows the server's rights, unmarked.
  ASSERT_TRUE(
      pumpUntil([&] { return rightsButton("folderRightsSave")->text() == QStringLiteral("Speichern (0)"); }));
  // After the failure, the page shows the server's rights again. The reviewer is back to "r" and
  // Beat Keller has none.
  EXPECT_EQ(shownRights(rights()->userGrid(), QStringLiteral("App Reviewer")), QStringLiteral("r"));
  EXPECT_EQ(shownRights(rights()->userGrid(), QStringLiteral("Beat Keller")), QString());
  // Only one command was recorded, so the save stopped at the refused command and never sent the
  // second.
  EXPECT_EQ(commands<document::ProtoFolderUserRight>(communicator::DOC_COMMAND_FOLDER_USER_RIGHT).size(), 1u);
  // The dialog stays open after the refusal.
  EXPECT_TRUE(dialogNamed(QStringLiteral("folderRightsAppDialog")));
}

TEST_F(FolderRightsRoad, ClosingWithUnsavedChangesAsksToKeepOrDiscard) {
  openDocuments();
  chooseFromTreeMenu(QStringLiteral("Verwaltung"), QStringLiteral("Berechtigungen"));
  ASSERT_TRUE(rightsShown());
  flip(rights()->userGrid(), QStringLiteral("App Reviewer"), kWrite);
  ASSERT_TRUE(
      pumpUntil([&] { return rightsButton("folderRightsSave")->text() == QStringLiteral("Speichern (1)"); }));

  // Escape asks; keeping the changes leaves the dialog as it was.
  answer(QStringLiteral("Abbrechen"));
  int before = answered_;
  QTest::keyClick(dialogNamed(QStringLiteral("folderRightsAppDialog")), Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([&] { return answered_ == before + 1; }));
  ASSERT_TRUE(pumpUntil([] { return dialogNamed(QStringLiteral("folderRightsAppDialog")) != nullptr; }));
  // A few more event rounds, so a late close or reset would be caught by the checks below.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  ASSERT_NE(dialogNamed(QStringLiteral("folderRightsAppDialog")), nullptr);
  EXPECT_EQ(rightsButton("folderRightsSave")->text(), QStringLiteral("Speichern (1)"));
  EXPECT_EQ(shownRights(rights()->userGrid(), QStringLiteral("App Reviewer")), QStringLiteral("rw"));

  // The close button asks too; discarding closes the dialog and sends nothing.
  answer(QStringLiteral("Verwerfen"));
  before = answered_;
  QTest::mouseClick(dialogNamed(QStringLiteral("folderRightsAppDialog"))
                        ->findChild<QToolButton*>(QStringLiteral("folderRightsClose")),
                    Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return answered_ == before + 1; }));
  ASSERT_TRUE(pumpUntil([] { return !dialogNamed(QStringLiteral("folderRightsAppDialog")); }));
  EXPECT_TRUE(noDialogShown());
  // Discarding sends no user-rights command.
  EXPECT_TRUE(backend().recorder().callsWithAction(communicator::DOC_COMMAND_FOLDER_USER_RIGHT).empty());

  // Opened again, the page shows the server's rights, and Escape closes it without asking.
  chooseFromTreeMenu(QStringLiteral("Verwaltung"), QStringLiteral("Berechtigungen"));
  ASSERT_TRUE(rightsShown());
  // The reopened page shows the server's "r" for the reviewer, not the discarded "rw".
  EXPECT_EQ(shownRights(rights()->userGrid(), QStringLiteral("App Reviewer")), QStringLiteral("r"));
  // An unchanged page closes on Escape without a question, so dialogsShown_ stays the same.
  const int shown = dialogsShown_;
  QTest::keyClick(dialogNamed(QStringLiteral("folderRightsAppDialog")), Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([] { return !dialogNamed(QStringLiteral("folderRightsAppDialog")); }));
  EXPECT_EQ(dialogsShown_, shown);
}

}  // namespace
}  // namespace velmora::test
