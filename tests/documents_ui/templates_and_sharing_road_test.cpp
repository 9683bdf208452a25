// Templates and tenant sharing as a user drives them against the fake backend's demo parish: a
// document made from a template through the command bar's add menu, the template dialog of a root
// folder, and sharing a root folder with another parish, shown at once and rolled back when the
// server refuses.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QListWidget>

#include "core/providers/app_localizations_provider.h"
#include "core/services/system/file_import_service.h"
#include "documents_admin_fixture.h"
#include "modules/documents/presentation/templates/document_create_from_template_dialog.h"
#include "modules/documents/presentation/templates/document_template_dialog.h"
#include "modules/documents/presentation/tenant_shared/tenant_shared_dialog.h"
#include "modules/documents/state/tenant_shares_by_root_folder_provider.h"
#include "modules/documents/sync/working_copy_opener.h"

namespace velmora::test {
namespace {

// Save dialogs as the test plans them: each answer in turn (a path, or a failure of the dialog).
class PlannedSaveDialogs final : public NativeFileDialogs {
 public:
  // Answers handed out in order, one per saveFile call.
  std::deque<FileDialogOutcome> answers;
  // The number of saveFile calls, including those made after the queue ran empty.
  int asked = 0;

  // Only saveFile is planned. Opening files and choosing a directory return an empty outcome at
  // once.
  QCoro::Task<FileDialogOutcome> openFiles(const AcceptedTypeGroup&, bool) override {
    co_return FileDialogOutcome{};
  }
  QCoro::Task<FileDialogOutcome> saveFile(const QString&, const QList<AcceptedTypeGroup>&) override {
    ++asked;
    FileDialogOutcome answer;
    // Once the queue is empty, each further call gets a default-constructed outcome.
    if (!answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    }
    co_return answer;
  }
  QCoro::Task<FileDialogOutcome> directory(const QString&) override { co_return FileDialogOutcome{}; }
};

class TemplatesAndSharingRoad : public DocumentsAdminFixture {
 protected:
  // Collects the create-from-template commands the fake backend recorded. Calls without a command
  // are skipped.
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
  // The folder starts with "Protokoll Januar" alone, so the new document is the only addition.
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
  // Clicks the centre of the first item's rect in the viewport.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  ASSERT_TRUE(pumpUntil([&] { return next->isEnabled(); }));
  // Choosing the template fills the name field with the template's name.
  EXPECT_EQ(content->nameField()->text(), QStringLiteral("Briefvorlage"));
  QTest::mouseClick(next, Qt::LeftButton);
  ASSERT_EQ(content->step(), 2);
  // Step 2 shows the template's ending as the suffix.
  EXPECT_EQ(content->findChild<QLabel*>(QStringLiteral("createFromTemplateSuffix"))->text(),
            QStringLiteral(".dotx"));
  // Back keeps the choice.
  QTest::mouseClick(content->findChild<QPushButton*>(QStringLiteral("createFromTemplateBack")),
                    Qt::LeftButton);
  // Going back keeps the choice, so "Weiter" is enabled again at once.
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
      // Scans the message bus for a warning that starts with the expected text.
      for (const AppMessage& message : container().read(appMessageBusProvider))
        if (message.type == AppMessageType::warning &&
            message.message.startsWith(QString::fromUtf8(c.warning)))
          return true;
      return false;
    })) << c.typed
        << " typed as " << content->nameField()->text().toStdString() << " / "
        << messageTexts().toStdString();
    // A refused name sends no command. The field keeps the typed text and the dialog stays open.
    EXPECT_TRUE(createCommands(backend()).isEmpty());
    EXPECT_EQ(content->nameField()->text(), QString::fromUtf8(c.typed));
    EXPECT_NE(dialogNamed(QStringLiteral("createFromTemplateDialog")), nullptr);
  }

  content->nameField()->clear();
  // The surrounding blanks are trimmed, so "Brief Meier" is sent and listed.
  QTest::keyClicks(content->nameField(), QStringLiteral("  Brief Meier "));
  QTest::keyClick(content->nameField(), Qt::Key_Return);
  ASSERT_TRUE(pumpUntil([] { return !dialogNamed(QStringLiteral("createFromTemplateDialog")); }, 10000));
  ASSERT_TRUE(pumpUntil([&] { return listTitles().contains(QStringLiteral("Brief Meier")); }, 10000))
      << listTitles().join('|').toStdString();
  const auto sent = createCommands(backend());
  ASSERT_EQ(sent.size(), 1);
  document::ProtoCreateDocumentFromTemplateRequest request;
  ASSERT_TRUE(proto::tryUnpackInto(sent[0].data(), &request));
  // The template's id and the target folder's id as the demo data gives them.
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
  // An item's text is the template's name and its ending on a second line.
  EXPECT_EQ(list->item(0)->text(), QStringLiteral("Briefvorlage\ndotx"));

  // The menu key opens the row's menu; renaming sends the trimmed name and the list follows.
  list->setFocus();
  list->setCurrentRow(0);
  // The rename question will be answered with "  Brief neu ", blanks included, so the trimming can
  // be checked.
  answerDialogs(QStringLiteral("  Brief neu "), {});
  // A keyboard context menu event, as the menu key sends, at a point inside the list.
  QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), list->mapToGlobal(QPoint(4, 4)));
  QApplication::sendEvent(list, &key);
  ASSERT_TRUE(pumpUntil([] { return ContextMenuPresenter::openMenu() != nullptr; }));
  QStringList entries;
  QAction* rename = nullptr;
  for (QAction* action : ContextMenuPresenter::openMenu()->actions()) {
    entries << action->text();
    if (action->text() == QStringLiteral("Umbenennen")) rename = action;
  }
  // The row's menu holds these six entries in this order.
  EXPECT_EQ(entries, (QStringList{"Öffnen", "Umbenennen", "Herunterladen", "Kopieren",
                                  "Vorlagenfreigabe verwalten", "Löschen"}));
  ASSERT_NE(rename, nullptr);
  rename->trigger();
  // Triggering an action from code does not close the menu, so it is hidden here.
  ContextMenuPresenter::openMenu()->hide();
  ASSERT_TRUE(pumpUntil(
      [&] { return list->count() == 1 && list->item(0)->text().startsWith(QStringLiteral("Brief neu")); },
      10000));
  // The last update command for a document carries the trimmed name.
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
  // One other parish is listed. Column 0 holds its name and column 1 its share box.
  ASSERT_TRUE(pumpUntil([&] { return list->isVisible() && list->model()->rowCount() == 1; }, 10000));
  EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("Pfarrei Heilig Kreuz"));
  const auto shownShared = [&] {
    return list->model()->index(0, 1).data(Qt::CheckStateRole).toInt() == Qt::Checked;
  };
  EXPECT_FALSE(shownShared());
  // Tenant and root folder 1, the key under which the provider holds this folder's shares.
  const DocumentStoreKey key{tenant_, 1};
  // Reads the provider's state directly, so the change shows before the table repaints or the
  // server answers.
  const auto sharedNow = [&] {
    return container().read(tenantSharesByRootFolderProvider(key)).valueOrNull()->at(0).shared;
  };

  fake::ActionFault fault;
  // The fault answers with an error code and message, once.
  fault.errorCode = communicator::AUTH_FORBIDDEN;
  fault.errorMessage = "Freigabe nicht erlaubt.";
  fault.times = 1;
  backend().faults().setActionFault(communicator::DOC_COMMAND_SHARED_ROOT_FOLDER_TENANT_OPTION, fault);
  const QModelIndex box = list->model()->index(0, 1);
  // The click near the cell's corner makes it the current one, and Space toggles it.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(box).topLeft() + QPoint(2, 2));
  QTest::keyClick(list, Qt::Key_Space);
  // Ticked at once, before the server answered; a second change meanwhile is dropped.
  EXPECT_TRUE(sharedNow());
  // A second toggle while the first is pending is dropped. The state stays shared, and no second
  // command is sent.
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_TRUE(sharedNow());
  ASSERT_TRUE(pumpUntil(
      [&] { return hasMessage(AppMessageType::error, QStringLiteral("Freigabe nicht erlaubt.")); }, 10000));
  // After the refusal, the box is unticked again and the server's message is shown as an error.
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
  // The second command shares folder 1 with tenant 102 only, as applytoall is false.
  EXPECT_EQ(sent[1].second.targettenantid(), 102);
  EXPECT_EQ(sent[1].second.rootdocumentfolderid(), 1);
  EXPECT_TRUE(sent[1].second.shared());
  EXPECT_FALSE(sent[1].second.applytoall());

  // Escape closes the dialog, which leaves nothing open after the test.
  QTest::keyClick(dialog, Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([] { return !dialogNamed(QStringLiteral("tenantSharedAppDialog")); }));
}

// The template dialog makes a blank template: its type, then its file name; it goes up as a
// template of the root folder and opens in its application.
TEST_F(TemplatesAndSharingRoad, ABlankTemplateIsCreatedFromTheTemplateDialog) {
  // The opener records each path it is asked to open. The Uninstall destructor removes it again
  // even when an ASSERT leaves the test early.
  auto opener = std::make_shared<RecordingOpener>();
  WorkingCopyOpener::installForApplication(opener);
  struct Uninstall {
    ~Uninstall() { WorkingCopyOpener::installForApplication(nullptr); }
  } uninstall;
  openDocuments();
  chooseFromTreeMenu(QStringLiteral("Verwaltung"), QStringLiteral("Vorlagen verwalten"));
  ASSERT_TRUE(pumpUntil([] { return dialogNamed(QStringLiteral("documentTemplateAppDialog")) != nullptr; }));
  AppDialog* templates = dialogNamed(QStringLiteral("documentTemplateAppDialog"));
  auto* blank = templates->findChild<QToolButton*>(QStringLiteral("documentTemplateCreateBlank"));
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->toolTip(), QStringLiteral("Leere Vorlage erstellen"));

  QStringList titles;
  QStringList labels;
  // The questions open over the template dialog (as its child windows): each is answered in its own window.
  AppDialog::setResponder([&](AppDialog* dialog) {
    if (QAbstractButton* word = dialog->button(QStringLiteral("Word"))) {
      // Titles are collected in the order the questions come, and checked afterwards.
      titles << word->window()->windowTitle();
      return word->click();
    }
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("documentNameField"));
    if (!field) return;
    // The field's window is the name question itself, open as a child window of the template
    // dialog.
    auto* question = qobject_cast<AppDialog*>(field->window());
    ASSERT_NE(question, nullptr);
    titles << question->windowTitle();
    // The label whose buddy is the field is its caption.
    for (QLabel* label : question->findChildren<QLabel*>())
      if (label->buddy() == field) labels << label->text();
    // The blanks around the name are trimmed before the upload.
    field->setText(QStringLiteral(" Einladung "));
    question->button(QStringLiteral("Erstellen"))->click();
  });
  QTest::mouseClick(blank, Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return hasMessage(AppMessageType::info, QStringLiteral("Vorlage wurde erstellt.")); },
                        10000))
      << messageTexts().toStdString();
  EXPECT_EQ(titles, (QStringList{QStringLiteral("Vorlagentyp auswählen"), QStringLiteral("Dateiname")}));
  EXPECT_EQ(labels, QStringList{QStringLiteral("Dateiname")});
  std::vector<document::ProtoDocument> sent;
  // Upload ticket queries whose data unpack into a ProtoDocument. Exactly one describes the new
  // template: ending docx for Word, folder 1 and type "template".
  for (const fake::RecordedCall& call : backend().recorder().callsWithAction(communicator::DOC_QUERY_UPLOAD_TICKET))
    if (document::ProtoDocument wanted; call.query && proto::tryUnpackInto(call.query->data(), &wanted))
      sent.push_back(wanted);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].name(), "Einladung");
  EXPECT_EQ(sent[0].ending(), "docx");
  EXPECT_EQ(sent[0].folderid(), 1);
  EXPECT_EQ(sent[0].type(), "template");
  // After the upload, the file is opened through the installed opener under its name and ending.
  ASSERT_TRUE(pumpUntil([&] { return opener->opened.size() == 1; }, 10000));
  EXPECT_TRUE(opener->opened[0].endsWith(QStringLiteral("Einladung.docx"))) << opener->opened[0].toStdString();
  // The template dialog stays open.
  EXPECT_NE(dialogNamed(QStringLiteral("documentTemplateAppDialog")), nullptr);
  // The template dialog lists it beside the folder's template.
  auto* content = dialogNamed(QStringLiteral("documentTemplateAppDialog"))->findChild<DocumentTemplateContent*>();
  ASSERT_NE(content, nullptr);
  // Collects every item text of the list. The new template must appear exactly once, so a
  // duplicate also fails.
  const auto listed = [&] {
    QStringList names;
    for (int row = 0; row < content->list()->count(); ++row) names << content->list()->item(row)->text();
    return names;
  };
  EXPECT_TRUE(pumpUntil([&] { return listed().filter(QStringLiteral("Einladung")).size() == 1; }, 15000))
      << listed().join('|').toStdString();
}

// A template download that cannot be written, or whose save dialog fails, says so.
TEST_F(TemplatesAndSharingRoad, ATemplateDownloadThatCannotBeSavedIsReported) {
  auto dialogs = std::make_shared<PlannedSaveDialogs>();
  QTemporaryDir disk;
  // Three planned answers. First a path inside a folder "fehlt" that does not exist, so the file
  // cannot be written. Then a dialog failure with its error text. Then a writable path.
  dialogs->answers.push_back(FileDialogOutcome{{disk.path() + QStringLiteral("/fehlt/Briefvorlage.dotx")}, {}, {}});
  dialogs->answers.push_back(FileDialogOutcome{{}, QStringLiteral("portal unavailable"), {}});
  dialogs->answers.push_back(FileDialogOutcome{{disk.path() + QStringLiteral("/Briefvorlage.dotx")}, {}, {}});
  // The planned dialogs are installed. Uninstall restores the default on any exit.
  FileImportService::setDialogs(dialogs);
  struct Uninstall {
    ~Uninstall() { FileImportService::setDialogs(nullptr); }
  } uninstall;
  openDocuments();
  QStringList seen;
  QList<int> seenIds;
  // The listener gets the whole message list on each change. Ids already seen are skipped, so each
  // message is recorded once and the counts below stay exact.
  const auto messages = container().listen(
      appMessageBusProvider, [&](const QList<AppMessage>*, const QList<AppMessage>& next) {
        for (const AppMessage& message : next)
          if (!seenIds.contains(message.id)) {
            seenIds << message.id;
            seen << message.message;
          }
      });
  chooseFromTreeMenu(QStringLiteral("Protokolle"), QStringLiteral("Vorlagen verwalten"));
  ASSERT_TRUE(pumpUntil([] { return dialogNamed(QStringLiteral("documentTemplateAppDialog")) != nullptr; }));
  auto* content = dialogNamed(QStringLiteral("documentTemplateAppDialog"))->findChild<DocumentTemplateContent*>();
  ASSERT_TRUE(
      pumpUntil([&] { return content->list()->count() == 1 && content->list()->isVisible(); }, 10000));
  QListWidget* list = content->list();
  // Opens the row's menu by keyboard, triggers "Herunterladen" and waits until the menu is gone.
  // Each call uses the next planned answer.
  const auto download = [&] {
    list->setFocus();
    list->setCurrentRow(0);
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), list->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(list, &key);
    ASSERT_TRUE(pumpUntil([] { return ContextMenuPresenter::openMenu() != nullptr; }));
    QAction* entry = nullptr;
    for (QAction* action : ContextMenuPresenter::openMenu()->actions())
      if (action->text() == QStringLiteral("Herunterladen")) entry = action;
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    ContextMenuPresenter::openMenu()->hide();
    ASSERT_TRUE(pumpUntil([] { return ContextMenuPresenter::openMenu() == nullptr; }));
  };
  const QString couldNot = QStringLiteral("Vorlage konnte nicht heruntergeladen werden.");
  // The unwritable path is reported with the could-not text.
  download();
  ASSERT_TRUE(pumpUntil([&] { return seen.count(couldNot) == 1; }, 10000)) << seen.join('|').toStdString();
  // A failing save dialog is reported with the same text, a second time.
  download();
  ASSERT_TRUE(pumpUntil([&] { return seen.count(couldNot) == 2; }, 10000)) << seen.join('|').toStdString();
  // A path that can be written gets the bytes and the saved message.
  download();
  ASSERT_TRUE(pumpUntil([&] { return seen.contains(QStringLiteral("Dokument wurde gespeichert.")); }, 10000))
      << seen.join('|').toStdString();
  EXPECT_TRUE(QFileInfo::exists(disk.path() + QStringLiteral("/Briefvorlage.dotx")));
  // Each download asked once. The saved one added no further could-not message.
  EXPECT_EQ(dialogs->asked, 3);
  EXPECT_EQ(seen.count(couldNot), 2);
}

// An answer without the stored option is no confirmation: the box goes back and the user reads
// the could-not text of their language, not the client's German note about the empty answer.
TEST_F(TemplatesAndSharingRoad, AShareAnsweredWithoutDataRollsBackWithTheCouldNotTextOfTheLanguage) {
  openDocuments();
  // The fake answers the share command with only the request's action, operation and meta. There
  // is no data, so the option is not confirmed.
  backend().registry().onCommand(communicator::DOC_COMMAND_SHARED_ROOT_FOLDER_TENANT_OPTION,
                                 [](const fake::RequestContext&, const communicator::ProtoCommand& r) {
                                   communicator::ProtoCommand answer;
                                   answer.set_action(r.action());
                                   answer.set_operation(r.operation());
                                   if (r.has_meta()) *answer.mutable_meta() = r.meta();
                                   return answer;
                                 });
  const struct {
    const char* language;
    const char* entry;
    const char* couldNot;
  } rounds[] = {
      {"de_CH", "Freigaben", "Freigabe konnte nicht gespeichert werden."},
      {"en", "Shares", "The share could not be saved."},
      {"fr", "Partages", "Le partage n’a pas pu être enregistré."},
      {"it", "Condivisioni", "Non è stato possibile salvare la condivisione."},
  };
  // The number of share commands expected so far, one more each round.
  size_t sent = 0;
  for (const auto& round : rounds) {
    SCOPED_TRACE(round.language);
    // The locale changes the tree menu's entry as well as the texts the test waits for.
    container().notifier(appLocaleProvider).setLocale(QLocale(QString::fromLatin1(round.language)));
    container().flush();
    chooseFromTreeMenu(QStringLiteral("Verwaltung"), QString::fromUtf8(round.entry));
    ASSERT_TRUE(pumpUntil([] { return dialogNamed(QStringLiteral("tenantSharedAppDialog")) != nullptr; }));
    AppDialog* dialog = dialogNamed(QStringLiteral("tenantSharedAppDialog"));
    QTableView* list = dialog->findChild<TenantSharedContent*>()->list();
    ASSERT_TRUE(pumpUntil([&] { return list->isVisible() && list->model()->rowCount() == 1; }, 10000));
    const QModelIndex box = list->model()->index(0, 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(box).topLeft() + QPoint(2, 2));
    QTest::keyClick(list, Qt::Key_Space);
    ++sent;
    ASSERT_TRUE(pumpUntil(
        [&] { return hasMessage(AppMessageType::error, QString::fromUtf8(round.couldNot)); }, 10000))
        << messageTexts().toStdString();
    // The German note about the empty answer is never shown, in any language.
    EXPECT_FALSE(hasMessage(AppMessageType::error,
                            QStringLiteral("Leere Antwort vom Server beim Setzen der Freigabe.")));
    // The box goes back to unticked after the unconfirmed answer.
    ASSERT_TRUE(pumpUntil(
        [&] { return list->model()->index(0, 1).data(Qt::CheckStateRole).toInt() == Qt::Unchecked; }));
    EXPECT_EQ(backend()
                  .recorder()
                  .callsWithAction(communicator::DOC_COMMAND_SHARED_ROOT_FOLDER_TENANT_OPTION)
                  .size(),
              sent);
    // Escape closes the dialog, so the next round opens it fresh in its language.
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([] { return !dialogNamed(QStringLiteral("tenantSharedAppDialog")); }));
  }
}

}  // namespace
}  // namespace velmora::test
