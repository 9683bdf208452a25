// Templates and tenant sharing as a user drives them against the fake backend's demo parish: a
// document made from a template through the command bar's add menu, the template dialog of a root
// folder, and sharing a root folder with another parish, shown at once and rolled back when the
// server refuses.
#include <gtest/gtest.h>

#include <QListWidget>

#include "documents_admin_fixture.h"
#include "modules/documents/presentation/templates/document_create_from_template_dialog.h"
#include "modules/documents/presentation/templates/document_template_dialog.h"
#include "modules/documents/presentation/tenant_shared/tenant_shared_dialog.h"
#include "modules/documents/state/tenant_shares_by_root_folder_provider.h"

namespace velmora::test {
namespace {

class TemplatesAndSharingRoad : public DocumentsAdminFixture {
 protected:
  // Chooses an entry of the add action's split menu in the main bar.
  void chooseAddMenuEntry(const QString& entry) {
    ASSERT_TRUE(pumpUntil([&] { return mainEnabled(QStringLiteral("Leeres Dokument")); }, 10000));
    auto* bar = shown<QWidget>(QStringLiteral("documentsMainCommandBar"))->findChild<SuperCommandbar*>();
    SuperCommandbarItem* add = nullptr;
    for (SuperCommandbarItem* item : bar->items())
      if (item->action()->label == QStringLiteral("Leeres Dokument")) add = item;
    ASSERT_NE(add, nullptr);
    add->openSplitMenuNow();
    ASSERT_NE(add->openSplitMenu(), nullptr);
    QAction* chosen = nullptr;
    for (QAction* action : add->openSplitMenu()->actions())
      if (action->text() == entry) chosen = action;
    ASSERT_NE(chosen, nullptr) << entry.toStdString();
    chosen->trigger();
    add->openSplitMenu()->hide();
  }
  static QList<communicator::ProtoCommand> createCommands(fake::FakeBackend& backend) {
    QList<communicator::ProtoCommand> sent;
    for (const fake::RecordedCall& call :
         backend.recorder().callsWithAction(communicator::DOC_COMMAND_CREATE_DOCUMENT_FROM_TEMPLATE))
      if (call.command) sent << *call.command;
    return sent;
  }
};

TEST_F(TemplatesAndSharingRoad, ADocumentMadeFromATemplateAppearsInTheListWithItsName) {
  openDocuments();
  clickTreeRow(QStringLiteral("Protokolle"));
  ASSERT_TRUE(
      pumpUntil([&] { return listTitles() == QStringList{QStringLiteral("Protokoll Januar")}; }, 10000));
  chooseAddMenuEntry(QStringLiteral("Aus Vorlage erstellen"));
  ASSERT_TRUE(pumpUntil([] { return dialogNamed(QStringLiteral("createFromTemplateDialog")) != nullptr; }));
  auto* content = dialogNamed(QStringLiteral("createFromTemplateDialog"))
                      ->findChild<DocumentCreateFromTemplateContent*>();
  ASSERT_NE(content, nullptr);
  auto* next = content->findChild<QPushButton*>(QStringLiteral("createFromTemplateNext"));
  // The templates of the folder's root; "Weiter" waits for a choice.
  ASSERT_TRUE(pumpUntil([&] { return content->templateList()->count() == 1; }, 10000));
  EXPECT_FALSE(next->isEnabled());
  QListWidget* list = content->templateList();
  EXPECT_TRUE(list->item(0)->text().startsWith(QStringLiteral("Briefvorlage")));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  ASSERT_TRUE(pumpUntil([&] { return next->isEnabled(); }));
  EXPECT_EQ(content->nameField()->text(), QStringLiteral("Briefvorlage"));
  QTest::mouseClick(next, Qt::LeftButton);
  ASSERT_EQ(content->step(), 2);
  EXPECT_EQ(content->findChild<QLabel*>(QStringLiteral("createFromTemplateSuffix"))->text(),
            QStringLiteral(".dotx"));
  // Back keeps the choice.
  QTest::mouseClick(content->findChild<QPushButton*>(QStringLiteral("createFromTemplateBack")),
                    Qt::LeftButton);
  ASSERT_EQ(content->step(), 1);
  EXPECT_TRUE(next->isEnabled());
  QTest::mouseClick(next, Qt::LeftButton);
  ASSERT_EQ(content->step(), 2);

  // Blanks and a name that cannot be a file name send nothing; the dialog stays with the input.
  const struct {
    const char* typed;
    const char* warning;
  } refused[] = {
      {"   ", "Bitte einen Dokumentnamen eingeben."},
      {"Brief/Meier", "Der Dateiname enthält verbotene Zeichen: "},
  };
  for (const auto& c : refused) {
    content->nameField()->clear();
    QTest::keyClicks(content->nameField(), QString::fromUtf8(c.typed));
    QTest::keyClick(content->nameField(), Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] {
      for (const AppMessage& message : container().read(appMessageBusProvider))
        if (message.type == AppMessageType::warning &&
            message.message.startsWith(QString::fromUtf8(c.warning)))
          return true;
      return false;
    })) << c.typed
        << " typed as " << content->nameField()->text().toStdString() << " / "
        << messageTexts().toStdString();
    EXPECT_TRUE(createCommands(backend()).isEmpty());
    EXPECT_EQ(content->nameField()->text(), QString::fromUtf8(c.typed));
    EXPECT_NE(dialogNamed(QStringLiteral("createFromTemplateDialog")), nullptr);
  }

  content->nameField()->clear();
  QTest::keyClicks(content->nameField(), QStringLiteral("  Brief Meier "));
  QTest::keyClick(content->nameField(), Qt::Key_Return);
  ASSERT_TRUE(pumpUntil([] { return !dialogNamed(QStringLiteral("createFromTemplateDialog")); }, 10000));
  ASSERT_TRUE(pumpUntil([&] { return listTitles().contains(QStringLiteral("Brief Meier")); }, 10000))
      << listTitles().join('|').toStdString();
  const auto sent = createCommands(backend());
  ASSERT_EQ(sent.size(), 1);
  document::ProtoCreateDocumentFromTemplateRequest request;
  ASSERT_TRUE(proto::tryUnpackInto(sent[0].data(), &request));
  EXPECT_EQ(request.templatedocumentid(), 150);
  EXPECT_EQ(request.targetfolderid(), 2);
  EXPECT_EQ(request.documentname(), "Brief Meier");
  EXPECT_TRUE(hasMessage(AppMessageType::info, QStringLiteral("Dokument wurde erstellt.")));
}

TEST_F(TemplatesAndSharingRoad, TheTemplateDialogListsTheRootFoldersTemplatesAndRenamesOne) {
  openDocuments();
  // From a subfolder, the dialog is the one of its root folder.
  chooseFromTreeMenu(QStringLiteral("Protokolle"), QStringLiteral("Vorlagen verwalten"));
  ASSERT_TRUE(pumpUntil([] { return dialogNamed(QStringLiteral("documentTemplateAppDialog")) != nullptr; }));
  AppDialog* dialog = dialogNamed(QStringLiteral("documentTemplateAppDialog"));
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("documentTemplateTitle"))->text(),
            QStringLiteral("Verwaltung Vorlagen"));
  auto* content = dialog->findChild<DocumentTemplateContent*>();
  ASSERT_TRUE(
      pumpUntil([&] { return content->list()->count() == 1 && content->list()->isVisible(); }, 10000));
  QListWidget* list = content->list();
  EXPECT_EQ(list->item(0)->text(), QStringLiteral("Briefvorlage\ndotx"));

  // The menu key opens the row's menu; renaming sends the trimmed name and the list follows.
  list->setFocus();
  list->setCurrentRow(0);
  answerDialogs(QStringLiteral("  Brief neu "), {});
  QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), list->mapToGlobal(QPoint(4, 4)));
  QApplication::sendEvent(list, &key);
  ASSERT_TRUE(pumpUntil([] { return ContextMenuPresenter::openMenu() != nullptr; }));
  QStringList entries;
  QAction* rename = nullptr;
  for (QAction* action : ContextMenuPresenter::openMenu()->actions()) {
    entries << action->text();
    if (action->text() == QStringLiteral("Umbenennen")) rename = action;
  }
  EXPECT_EQ(entries, (QStringList{"Öffnen", "Umbenennen", "Herunterladen", "Kopieren",
                                  "Vorlagenfreigabe verwalten", "Löschen"}));
  ASSERT_NE(rename, nullptr);
  rename->trigger();
  ContextMenuPresenter::openMenu()->hide();
  ASSERT_TRUE(pumpUntil(
      [&] { return list->count() == 1 && list->item(0)->text().startsWith(QStringLiteral("Brief neu")); },
      10000));
  EXPECT_EQ(documentCommands(communicator::CRUD_UPDATE).back().name(), "Brief neu");
  EXPECT_TRUE(hasMessage(AppMessageType::info, QStringLiteral("Vorlage wurde umbenannt.")));

  QTest::keyClick(dialog, Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([] { return !dialogNamed(QStringLiteral("documentTemplateAppDialog")); }));
}

TEST_F(TemplatesAndSharingRoad, AShareShowsAtOnceAndARefusedOneRollsBackWithTheServersMessage) {
  openDocuments();
  chooseFromTreeMenu(QStringLiteral("Verwaltung"), QStringLiteral("Freigaben"));
  ASSERT_TRUE(pumpUntil([] { return dialogNamed(QStringLiteral("tenantSharedAppDialog")) != nullptr; }));
  AppDialog* dialog = dialogNamed(QStringLiteral("tenantSharedAppDialog"));
  auto* content = dialog->findChild<TenantSharedContent*>();
  QTableView* list = content->list();
  ASSERT_TRUE(pumpUntil([&] { return list->isVisible() && list->model()->rowCount() == 1; }, 10000));
  EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("Pfarrei Heilig Kreuz"));
  const auto shownShared = [&] {
    return list->model()->index(0, 1).data(Qt::CheckStateRole).toInt() == Qt::Checked;
  };
  EXPECT_FALSE(shownShared());
  const DocumentStoreKey key{tenant_, 1};
  const auto sharedNow = [&] {
    return container().read(tenantSharesByRootFolderProvider(key)).valueOrNull()->at(0).shared;
  };

  fake::ActionFault fault;
  fault.errorCode = communicator::AUTH_FORBIDDEN;
  fault.errorMessage = "Freigabe nicht erlaubt.";
  fault.times = 1;
  backend().faults().setActionFault(communicator::DOC_COMMAND_SHARED_ROOT_FOLDER_TENANT_OPTION, fault);
  const QModelIndex box = list->model()->index(0, 1);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(box).topLeft() + QPoint(2, 2));
  QTest::keyClick(list, Qt::Key_Space);
  // Ticked at once, before the server answered; a second change meanwhile is dropped.
  EXPECT_TRUE(sharedNow());
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_TRUE(sharedNow());
  ASSERT_TRUE(pumpUntil(
      [&] { return hasMessage(AppMessageType::error, QStringLiteral("Freigabe nicht erlaubt.")); }, 10000));
  ASSERT_TRUE(pumpUntil([&] { return !shownShared(); }));
  EXPECT_EQ(
      backend().recorder().callsWithAction(communicator::DOC_COMMAND_SHARED_ROOT_FOLDER_TENANT_OPTION).size(),
      1u);

  // Accepted: the box stays ticked with the server's answer.
  QTest::keyClick(list, Qt::Key_Space);
  ASSERT_TRUE(pumpUntil(
      [&] {
        return backend()
                   .recorder()
                   .callsWithAction(communicator::DOC_COMMAND_SHARED_ROOT_FOLDER_TENANT_OPTION)
                   .size() == 2;
      },
      10000));
  ASSERT_TRUE(pumpUntil([&] { return shownShared(); }));
  const auto sent = commands<document::ProtoSetTenantDocumentFolderShareRequest>(
      communicator::DOC_COMMAND_SHARED_ROOT_FOLDER_TENANT_OPTION);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].first, communicator::CRUD_UPDATE);
  EXPECT_EQ(sent[1].second.targettenantid(), 102);
  EXPECT_EQ(sent[1].second.rootdocumentfolderid(), 1);
  EXPECT_TRUE(sent[1].second.shared());
  EXPECT_FALSE(sent[1].second.applytoall());

  QTest::keyClick(dialog, Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([] { return !dialogNamed(QStringLiteral("tenantSharedAppDialog")); }));
}

}  // namespace
}  // namespace velmora::test
