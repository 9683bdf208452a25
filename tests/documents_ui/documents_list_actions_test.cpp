// The document list's own actions as a user meets them on the whole application against the fake
// backend: its menu (right click and the menu key), a blank Office document, download, the
// download link, the web display, importing picked and dropped files, and the selection that goes
// when the list no longer holds its document; and every action of the documents area whose answer
// arrives after a sign-out or a switch of the parish.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPdfDocument>
#include <QPdfView>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QUrl>
#include <mutex>

#include "app/held_action_rounds.h"
#include "app/route_not_found_page.h"
#include "core/auth/providers/auth_provider.h"
#include "core/logging/app_logger.h"
#include "core/providers/http_client_provider.h"
#include "core/providers/super_global_provider.h"
#include "core/services/rest/routed_http_client.h"
#include "core/services/system/file_import_service.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/shell/main_shell.h"
#include "core/shell/statusbar/app_status_bar.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "documents_app_fixture.h"
#include "modules/documents/models/local_document_metadata.h"
#include "modules/documents/presentation/document_actions.h"
#include "modules/documents/presentation/folder_rights/folder_rights_content.h"
#include "modules/documents/presentation/preview/file_viewer_widget.h"
#include "modules/documents/presentation/sync/document_sync_overview.h"
#include "modules/documents/presentation/templates/document_create_from_template_dialog.h"
#include "modules/documents/presentation/templates/document_template_dialog.h"
#include "modules/documents/presentation/tenant_shared/tenant_shared_dialog.h"
#include "modules/documents/state/document_sync_providers.h"
#include "modules/documents/state/documents_by_folder_provider.h"
#include "modules/documents/sync/document_working_copy_actions.h"
#include "modules/documents/sync/working_copy_opener.h"
#include "platform/state/provider_subscription.h"
#include "support/run_task.h"
#include "testing/fake_backend/fake_backend.h"

namespace velmora::test {
namespace {

// How long a step may take on a busy machine; a wait ends as soon as its condition holds.
constexpr int kWait = 30000;

// The native dialogs as a user answers them: the files to pick, the path to save to (none:
// cancelled).
class ScriptedFileDialogs final : public NativeFileDialogs {
 public:
  QStringList picked;
  QString saveTo;
  QStringList suggestedNames;

  QCoro::Task<FileDialogOutcome> openFiles(const AcceptedTypeGroup&, bool) override {
    co_return FileDialogOutcome{picked, std::nullopt, std::nullopt};
  }
  // When set, answers the save dialog from the name it offers (a path and the dialog's folder).
  std::function<FileDialogOutcome(const QString&)> answer;

  QCoro::Task<FileDialogOutcome> saveFile(const QString& suggestedName,
                                          const QList<AcceptedTypeGroup>&) override {
    suggestedNames << suggestedName;
    if (answer) co_return answer(suggestedName);
    co_return FileDialogOutcome{saveTo.isEmpty() ? QStringList{} : QStringList{saveTo}, std::nullopt, std::nullopt};
  }
  // The directory the user picks (none: cancelled).
  QString directoryTo;
  QCoro::Task<FileDialogOutcome> directory(const QString&) override {
    co_return FileDialogOutcome{directoryTo.isEmpty() ? QStringList{} : QStringList{directoryTo},
                                std::nullopt, std::nullopt};
  }
};

// Points TMPDIR at `path` while it lives, and back at what it was after.
class TempDirOverride {
 public:
  explicit TempDirOverride(const QString& path) : before_(qgetenv("TMPDIR")) {
    qputenv("TMPDIR", path.toLocal8Bit());
  }
  ~TempDirOverride() {
    if (before_.isEmpty())
      qunsetenv("TMPDIR");
    else
      qputenv("TMPDIR", before_);
  }
  TempDirOverride(const TempDirOverride&) = delete;
  TempDirOverride& operator=(const TempDirOverride&) = delete;

 private:
  QByteArray before_;
};

class DocumentListActions : public HeldActionRounds<DocumentsAppFixture> {
 protected:
  void SetUp() override {
    DocumentsAppFixture::SetUp();
    FileImportService::setDialogs(dialogs_);
    WorkingCopyOpener::installForApplication(opener_);
  }
  void TearDown() override {
    messages_ = {};
    errors_ = {};
    FileImportService::setDialogs(nullptr);
    WorkingCopyOpener::installForApplication(nullptr);
    HeldActionRounds<DocumentsAppFixture>::TearDown();
  }

  // The documents tab with folder "2024" (Bericht.pdf, Budget) shown; every message and error
  // text from then on is kept, so none is missed when it closes by itself.
  void openFolder2024() {
    openDocuments();
    messages_ = container().listen(appMessageBusProvider,
                                   [this](const QList<AppMessage>*, const QList<AppMessage>& next) {
                                     for (const AppMessage& message : next)
                                       if (!seenIds_.contains(message.id)) {
                                         seenIds_ << message.id;
                                         seen_ << message.message;
                                       }
                                   });
    errors_ = container().listen(
        errorBusProvider, [this](const std::optional<ErrorEvent>*, const std::optional<ErrorEvent>& next) {
          if (next) errorTexts_ << next->message;
        });
    clickTreeRow(QStringLiteral("2024"));
    ASSERT_TRUE(pumpUntil([&] { return listTitles().size() == 2; }, kWait))
        << listTitles().join('|').toStdString();
  }

  DocumentResultView* resultView() const {
    return shown<DocumentResultView>(QStringLiteral("document_result_view"));
  }

  // Local files or directories dragged from the desktop and dropped on the list; the question
  // before an import is answered "Importieren".
  void dropOnList(const QList<QUrl>& urls) {
    answerDialogs({}, QStringLiteral("Importieren"));
    QMimeData mime;
    mime.setUrls(urls);
    DocumentResultView* view = resultView();
    ASSERT_NE(view, nullptr);
    const QPoint onto = view->rect().center();
    QDragEnterEvent enter(onto, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    QDropEvent drop(onto, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drop);
  }

  // Right click on the row of `title`, or on the list's empty space when none; the menu shown.
  QMenu* rightClick(const std::optional<QString>& title) {
    if (!pumpUntil([] { return ContextMenuPresenter::openMenu() == nullptr; }, kWait)) return nullptr;
    QWidget* target = nullptr;
    QPoint at;
    if (title) {
      if (!pumpUntil([&] { return list() && listTitles().contains(*title); }, kWait)) return nullptr;
      target = list()->listView()->viewport();
      at = list()->rowRect(static_cast<int>(listTitles().indexOf(*title))).center();
    } else if (list()->rowCount() == 0) {
      target = list()->emptyArea();
      at = target->rect().center();
    } else {
      target = list()->listView()->viewport();
      at = QPoint(10, target->height() - 4);
    }
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    if (!pumpUntil(
            [] { return ContextMenuPresenter::openMenu() && ContextMenuPresenter::openMenu()->isVisible(); },
            kWait))
      return nullptr;
    return ContextMenuPresenter::openMenu();
  }
  static QStringList entries(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions()) texts << action->text();
    return texts;
  }
  // Picks the entry of the menu opened on the row (or the empty space), as a click on it does.
  void choose(const std::optional<QString>& row, const QString& entry) {
    QMenu* menu = rightClick(row);
    ASSERT_NE(menu, nullptr);
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions())
      if (action->text() == entry) chosen = action;
    ASSERT_NE(chosen, nullptr) << entry.toStdString() << " in " << entries(menu).join('|').toStdString();
    ASSERT_TRUE(chosen->isEnabled()) << entry.toStdString();
    chosen->trigger();
    menu->hide();
  }

  bool sawMessage(const QString& text) const { return seen_.contains(text); }
  // Puts a document the server holds into folder "2024" with the given name and ending (as
  // another client or a faulty server may have stored them) and shows the folder's list again.
  qint64 storeDocumentIn2024(const QString& name, const QString& ending, const QByteArray& content) {
    QJsonObject record{{"name", name},         {"ending", ending},
                       {"folderId", 3},        {"documentTenantId", static_cast<qint64>(tenant_)},
                       {"type", "text/plain"}, {"createdDate", "1711000000000"},
                       {"createdUserId", 1},   {"pdf", false}};
    const QJsonObject stored = backend().store().upsert(static_cast<int>(tenant_), QStringLiteral("documents"), record);
    const qint64 id = stored.value(QStringLiteral("id")).toInteger();
    backend().files().setContent(id, content);
    container().invalidate(documentsByFolderProvider(DocumentStoreKey{tenant_, 3}));
    return id;
  }
  // The documents whose upload was asked for, in order.
  std::vector<document::ProtoDocument> uploads() {
    std::vector<document::ProtoDocument> sent;
    for (const fake::RecordedCall& call :
         backend().recorder().callsWithAction(communicator::DOC_QUERY_UPLOAD_TICKET)) {
      document::ProtoDocument wanted;
      if (call.query && proto::tryUnpackInto(call.query->data(), &wanted)) sent.push_back(wanted);
    }
    return sent;
  }

  // Each action (started by the user on folder "2024" of a fresh window) in four rounds: signed out or switched to the other parish while its answer is
  // held, then answered or refused. Afterwards nothing of it may show: no message, no save dialog,
  // no new dialog, and after a switch none of the first parish's documents or folders.
  void runHeldAnswerRounds(const std::vector<HeldActionRow>& rows);

  // The template dialog of root folder "Verwaltung" with its one template listed.
  QListWidget* openTemplates() {
    chooseFromTreeMenu(QStringLiteral("Verwaltung"), QStringLiteral("Vorlagen verwalten"));
    if (!pumpUntil([] { return dialogNamed(QStringLiteral("documentTemplateAppDialog")) != nullptr; }, kWait))
      return nullptr;
    auto* content = dialogNamed(QStringLiteral("documentTemplateAppDialog"))->findChild<DocumentTemplateContent*>();
    if (!content || !pumpUntil([&] { return content->list()->count() == 1 && content->list()->isVisible(); }, kWait))
      return nullptr;
    return content->list();
  }
  // Picks the entry of the template's menu, opened with the menu key.
  void chooseTemplateEntry(const QString& entry) {
    QListWidget* list = openTemplates();
    ASSERT_NE(list, nullptr);
    list->setFocus();
    list->setCurrentRow(0);
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), list->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(list, &key);
    ASSERT_TRUE(pumpUntil([] { return ContextMenuPresenter::openMenu() != nullptr; }, kWait));
    QAction* chosen = nullptr;
    for (QAction* action : ContextMenuPresenter::openMenu()->actions())
      if (action->text() == entry) chosen = action;
    ASSERT_NE(chosen, nullptr) << entry.toStdString();
    chosen->trigger();
    ContextMenuPresenter::openMenu()->hide();
  }
  // Clicks the cell of a grid and flips its box with the space bar, as a user does.
  static void flipCell(QAbstractItemView* grid, const QModelIndex& index) {
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).topLeft() + QPoint(2, 2));
    QTest::keyClick(grid, Qt::Key_Space);
  }
  // Whether a file transfer of the scope shown is under way.
  bool transferring() {
    const auto client = container().read(httpClientProvider);
    const std::shared_ptr<RoutedHttpClient>* value = client.valueOrNull();
    return value && *value && (*value)->transferring();
  }
  static QSet<QWidget*> dialogsShown() {
    QSet<QWidget*> shownNow;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (qobject_cast<AppDialog*>(top) && top->isVisible()) shownNow << top;
    return shownNow;
  }

  // Budget without a working copy, as before it was first opened.
  void removeBudgetCopy() {
    const auto actions = run(container().future(documentWorkingCopyActionsProvider));
    actions->watches().disposeDocument(102, false);
    container().read(localDocumentManagerProvider)->deleteByDocumentId(102);
  }
  // Budget opened in its application (answered at once); the path of its working copy.
  QString openBudgetCopy() {
    backend().files().setContent(102, QByteArray("PK budget"));
    const qsizetype before = opener_->opened.size();
    choose(QStringLiteral("Budget"), QStringLiteral("Öffnen"));
    EXPECT_TRUE(pumpUntil([&] { return opener_->opened.size() > before; }, kWait));
    return opener_->opened.value(opener_->opened.size() - 1);
  }
  static void writeCopy(const QString& file, const QByteArray& bytes) {
    QFile copy(file);
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly)) << file.toStdString();
    copy.write(bytes);
  }

  std::shared_ptr<ScriptedFileDialogs> dialogs_ = std::make_shared<ScriptedFileDialogs>();
  std::shared_ptr<RecordingOpener> opener_ = std::make_shared<RecordingOpener>();
  QTemporaryDir dir_;
  platform::ProviderSubscription messages_;
  platform::ProviderSubscription errors_;
  QList<int> seenIds_;
  QStringList seen_;
  QStringList errorTexts_;
};

TEST_F(DocumentListActions, TheMenuOffersTheDocumentsEntriesOnARowAndTheAddingOnesElsewhere) {
  openFolder2024();
  const QStringList adding = {QStringLiteral("Dokument importieren"), QStringLiteral("Leeres Dokument"),
                              QStringLiteral("Dokument aus Vorlage erstellen")};
  QMenu* menu = rightClick(QStringLiteral("Budget"));
  ASSERT_NE(menu, nullptr);
  const QStringList onRow = adding + QStringList{QStringLiteral("Öffnen"),
                                                 QStringLiteral("Lokale Datei anzeigen"),
                                                 QStringLiteral("Kopieren"),
                                                 QStringLiteral("Umbenennen"),
                                                 QStringLiteral("Herunterladen"),
                                                 QStringLiteral("Web-Darstellung (deaktiviert)"),
                                                 QStringLiteral("Download-Link kopieren"),
                                                 QStringLiteral("Löschen")};
  EXPECT_EQ(entries(menu), onRow);
  QTest::keyClick(menu, Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([] { return ContextMenuPresenter::openMenu() == nullptr; }, kWait));

  // A document released for the web says so.
  menu = rightClick(QStringLiteral("Bericht.pdf"));
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(entries(menu).contains(QStringLiteral("Web-Darstellung (aktiviert)")));
  QTest::keyClick(menu, Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([] { return ContextMenuPresenter::openMenu() == nullptr; }, kWait));

  // Below the rows only the adding entries apply.
  menu = rightClick(std::nullopt);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(entries(menu), adding);
  QTest::keyClick(menu, Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([] { return ContextMenuPresenter::openMenu() == nullptr; }, kWait));

  // The menu key opens the menu of the current row, once.
  clickListRow(QStringLiteral("Budget"));
  ASSERT_TRUE(pumpUntil([&] { return list() && list()->isRowSelected(1); }, kWait));
  list()->listView()->setFocus();
  QTest::keyClick(list()->listView(), Qt::Key_Menu);
  ASSERT_TRUE(pumpUntil(
      [] { return ContextMenuPresenter::openMenu() && ContextMenuPresenter::openMenu()->isVisible(); },
      kWait));
  menu = ContextMenuPresenter::openMenu();
  EXPECT_EQ(entries(menu).size(), 11);
  int menusShown = 0;
  for (QWidget* top : QApplication::topLevelWidgets())
    menusShown += qobject_cast<QMenu*>(top) && top->isVisible();
  EXPECT_EQ(menusShown, 1);
  QTest::keyClick(menu, Qt::Key_Escape);
  EXPECT_TRUE(pumpUntil([] { return ContextMenuPresenter::openMenu() == nullptr; }, kWait));
}

TEST_F(DocumentListActions, ABlankDocumentIsUploadedShownAndOpened) {
  openFolder2024();
  // The user picks Excel and names it; the dialogs close after their answers.
  QStringList dialogTitles;
  AppDialog::setResponder([&](AppDialog* dialog) {
    dialogTitles << dialog->windowTitle();
    if (QAbstractButton* excel = dialog->button(QStringLiteral("Excel"))) return excel->click();
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("documentNameField"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("documentNameEnding"))->text(),
              QStringLiteral(".xlsx"));
    field->setText(QStringLiteral("  Protokoll  "));
    dialog->button(QStringLiteral("Erstellen"))->click();
  });
  clickMain(QStringLiteral("Leeres Dokument"));
  ASSERT_TRUE(pumpUntil([&] { return listTitles().contains(QStringLiteral("Protokoll")); }, kWait))
      << listTitles().join('|').toStdString();
  EXPECT_EQ(dialogTitles,
            (QStringList{QStringLiteral("Dokumenttyp auswählen"), QStringLiteral("Dokumentname")}));
  EXPECT_TRUE(pumpUntil([&] { return noDialogShown(); }, kWait));
  ASSERT_EQ(uploads().size(), 1u);
  EXPECT_EQ(uploads()[0].name(), "Protokoll");
  EXPECT_EQ(uploads()[0].ending(), "xlsx");
  EXPECT_EQ(uploads()[0].folderid(), 3);
  EXPECT_TRUE(pumpUntil([&] { return sawMessage(QStringLiteral("Dokument wurde erstellt.")); }, kWait));
  // Its working copy opens in its application.
  ASSERT_TRUE(pumpUntil([&] { return opener_->opened.size() == 1; }, kWait));
  EXPECT_TRUE(opener_->opened[0].endsWith(QStringLiteral("Protokoll.xlsx")))
      << opener_->opened[0].toStdString();

  // From the menu, a cancelled type question creates nothing.
  AppDialog::setResponder([&](AppDialog* dialog) { dialog->button(QStringLiteral("Abbrechen"))->click(); });
  const int asked = static_cast<int>(dialogTitles.size());
  choose(std::nullopt, QStringLiteral("Leeres Dokument"));
  ASSERT_TRUE(pumpUntil([&] { return noDialogShown(); }, kWait));
  EXPECT_EQ(asked, dialogTitles.size());
  EXPECT_EQ(uploads().size(), 1u);
}

TEST_F(DocumentListActions, WithoutAFolderNothingIsCreatedOrImported) {
  openFolder2024();
  clickTreeRow(QStringLiteral("Pfarrei St. Martin"));
  ASSERT_TRUE(pumpUntil([&] { return list() && list()->rowCount() == 0; }, kWait));
  for (const QString& entry : {QStringLiteral("Leeres Dokument"), QStringLiteral("Dokument importieren")}) {
    seen_.clear();
    choose(std::nullopt, entry);
    EXPECT_TRUE(pumpUntil(
        [&] { return sawMessage(QStringLiteral("Bitte zuerst einen Zielordner auswählen.")); }, kWait))
        << entry.toStdString();
  }
  EXPECT_TRUE(noDialogShown());
  EXPECT_TRUE(uploads().empty());
}

TEST_F(DocumentListActions, ADownloadIsWrittenWhereTheUserChose) {
  openFolder2024();
  const QString target = dir_.filePath(QStringLiteral("Jahresbericht.pdf"));
  dialogs_->saveTo = target;
  choose(QStringLiteral("Bericht.pdf"), QStringLiteral("Herunterladen"));
  ASSERT_TRUE(pumpUntil([&] { return sawMessage(QStringLiteral("Dokument wurde gespeichert.")); }, kWait));
  EXPECT_EQ(dialogs_->suggestedNames, QStringList{QStringLiteral("Bericht.pdf")});
  QFile saved(target);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_TRUE(saved.readAll().startsWith("%PDF-1.4"));

  // A cancelled save dialog writes nothing and says nothing.
  ASSERT_TRUE(QFile::remove(target));
  dialogs_->saveTo.clear();
  seen_.clear();
  choose(QStringLiteral("Bericht.pdf"), QStringLiteral("Herunterladen"));
  ASSERT_TRUE(pumpUntil([&] { return dialogs_->suggestedNames.size() == 2; }, kWait))
      << seen_.join('|').toStdString();
  EXPECT_FALSE(QFile::exists(target));
  EXPECT_FALSE(sawMessage(QStringLiteral("Dokument wurde gespeichert.")));

  // A failed download is an error and opens no dialog.
  fake::ActionFault fault;
  fault.errorCode = communicator::VALIDATION_FAILED;
  fault.errorMessage = "Datei fehlt.";
  fault.times = 1;
  backend().faults().setActionFault(communicator::DOC_QUERY_DOWNLOAD_TICKET, fault);
  choose(QStringLiteral("Bericht.pdf"), QStringLiteral("Herunterladen"));
  EXPECT_TRUE(pumpUntil([&] { return sawMessage(QStringLiteral("Datei fehlt.")); }, kWait));
  EXPECT_EQ(dialogs_->suggestedNames.size(), 2);
}

// What the server calls a document may hold folders and "..": the save dialog offers its base
// name, and a path the dialog returns outside the folder the user picked is refused.
TEST_F(DocumentListActions, ADownloadStaysInTheChosenFolderWhateverTheServerCallsTheDocument) {
  openFolder2024();
  storeDocumentIn2024(QStringLiteral("../../../x"), QStringLiteral("txt"), QByteArray("from the server"));
  ASSERT_TRUE(pumpUntil([&] { return listTitles().size() == 3; }, kWait)) << listTitles().join('|').toStdString();
  const QString hostileTitle = listTitles().filter(QStringLiteral("x")).value(0);
  ASSERT_FALSE(hostileTitle.isEmpty()) << listTitles().join('|').toStdString();
  QDir(dir_.path()).mkpath(QStringLiteral("a/b/c/d"));
  const QString chosenFolder = dir_.filePath(QStringLiteral("a/b/c/d"));

  // The dialog joins its folder and the name in its field, as a desktop dialog does.
  struct Case {
    const char* what;
    QString typedName;  // empty: the name the dialog offers
    bool cleaned;       // the dialog returns the path cleaned of ".."
    std::optional<QString> folder;
    bool saved;
  };
  const std::vector<Case> cases = {
      {"the offered name", {}, false, chosenFolder, true},
      {"a typed name that climbs out", QStringLiteral("../../../y.txt"), false, chosenFolder, false},
      {"a typed name that climbs out, folder unknown", QStringLiteral("../../../z.txt"), false, std::nullopt, false},
      {"a cleaned path outside the folder", QStringLiteral("../w.txt"), true, chosenFolder, false},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    dialogs_->suggestedNames.clear();
    seen_.clear();
    dialogs_->answer = [&](const QString& offered) {
      const QString path = chosenFolder + QLatin1Char('/') + (tc.typedName.isEmpty() ? offered : tc.typedName);
      FileDialogOutcome outcome;
      outcome.paths = {tc.cleaned ? QDir::cleanPath(path) : path};
      outcome.folder = tc.folder;
      return outcome;
    };
    choose(hostileTitle, QStringLiteral("Herunterladen"));
    ASSERT_TRUE(pumpUntil([&] { return !seen_.isEmpty(); }, kWait));
    EXPECT_EQ(dialogs_->suggestedNames, QStringList{QStringLiteral("x.txt")});
    if (tc.saved) {
      EXPECT_EQ(seen_, QStringList{QStringLiteral("Dokument wurde gespeichert.")});
      QFile saved(chosenFolder + QStringLiteral("/x.txt"));
      ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
      EXPECT_EQ(saved.readAll(), QByteArray("from the server"));
    } else {
      EXPECT_EQ(seen_, QStringList{QStringLiteral(
                           "Der gewählte Speicherort liegt nicht im gewählten Ordner. Es wurde nichts gespeichert.")});
    }
    // Nothing ever lands outside the chosen folder.
    for (const QString& outside : {QStringLiteral("x.txt"), QStringLiteral("a/x.txt"), QStringLiteral("a/y.txt"),
                                   QStringLiteral("a/z.txt"), QStringLiteral("a/b/c/w.txt")})
      EXPECT_FALSE(QFileInfo::exists(dir_.filePath(outside))) << outside.toStdString();
  }
  dialogs_->answer = nullptr;
}

// A document whose ending holds "/" or ".." opens its detail inside the shell like any other,
// and the way back works.
// A transfer ends with the scope that started it. Each transfer (a picked file uploaded, a
// document downloaded, a directory imported, a folder exported) is held by the file service in
// the middle of its body while the user signs out, switches to the other parish or quits, or
// while the server closes the connection. An ended scope hears nothing of it afterwards (no
// message, no log), its client and replies are gone (after a switch: its transfers, the client
// stays for the parish shown) and no part of a body is left on disk; a connection the server
// closed is a failure the user is told of.
TEST_F(DocumentListActions, ATransferEndsWithItsScopeOrAsAFailureWhenTheServerCloses) {
  // Downloads are staged in a temporary folder of this test's own.
  ASSERT_TRUE(QDir().mkpath(dir_.filePath(QStringLiteral("tmp"))));
  const TempDirOverride ownTemp(dir_.filePath(QStringLiteral("tmp")));
  std::vector<DebugLogEntry> logs;
  AppLogger::attachDebugSink(&logs, [&logs](const DebugLogEntry& e) { logs.push_back(e); });
  const struct Detach {
    const void* owner;
    ~Detach() { AppLogger::detachDebugSink(owner); }
  } detach{&logs};

  backend().files().setContent(102, QByteArray(300000, 'b'));
  backend().files().setContent(101, QByteArray(300000, 'p'));
  const std::string downloadPath =
      backend().files().issueTicket(fake::FileStore::TicketKind::Download, 101, 102);
  const std::string uploadPath =
      backend().files().issueTicket(fake::FileStore::TicketKind::Upload, 101, 9999);
  const auto naming = [](std::string path) {
    return [path](const fake::RequestContext&, const communicator::ProtoQuery& r) {
      document::ProtoTransferTicket ticket;
      ticket.set_endpoint(path);
      return std::vector<communicator::ProtoQuery>{fake::reply::item(r, ticket)};
    };
  };
  backend().registry().onQuery(communicator::DOC_QUERY_DOWNLOAD_TICKET, naming(downloadPath));
  backend().registry().onQuery(communicator::DOC_QUERY_UPLOAD_TICKET, naming(uploadPath));
  ASSERT_TRUE(QDir().mkpath(dir_.filePath(QStringLiteral("Paket"))));
  for (const char* name : {"Eins.pdf", "Zwei.pdf"})
    writeCopy(dir_.filePath(QStringLiteral("Paket/") + QString::fromLatin1(name)), QByteArray(300000, 'i'));
  writeCopy(dir_.filePath(QStringLiteral("Einladung.docx")), QByteArray(300000, 'u'));

  struct Transfer {
    const char* name;
    bool upload;
    std::function<void()> start;
  };
  const std::vector<Transfer> transfers = {
      {"upload", true,
       [&] {
         dialogs_->picked = {dir_.filePath(QStringLiteral("Einladung.docx"))};
         choose(std::nullopt, QStringLiteral("Dokument importieren"));
       }},
      {"download", false,
       [&] {
         dialogs_->saveTo = dir_.filePath(QStringLiteral("Budget.xlsx"));
         choose(QStringLiteral("Budget"), QStringLiteral("Herunterladen"));
       }},
      {"import", true, [&] { dropOnList({QUrl::fromLocalFile(dir_.filePath(QStringLiteral("Paket")))}); }},
      {"export", false,
       [&] {
         ASSERT_TRUE(QDir().mkpath(dir_.filePath(QStringLiteral("Ausgabe"))));
         dialogs_->directoryTo = dir_.filePath(QStringLiteral("Ausgabe"));
         chooseFromTreeMenu(QStringLiteral("2024"), QStringLiteral("Exportieren"));
       }},
  };
  enum class Ending { signOut, parishSwitch, quit, serverCloses };
  const std::vector<std::pair<Ending, const char*>> endings = {{Ending::signOut, "signed out"},
                                                               {Ending::parishSwitch, "parish switched"},
                                                               {Ending::quit, "quit"},
                                                               {Ending::serverCloses, "server closed"}};
  // What of a body may be on disk: the partial files of downloads anywhere below the test's folder
  // (a filter of files alone would not look into the folders).
  const auto partialFiles = [&] {
    QStringList found;
    QDirIterator it(dir_.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
      if (const QString file = it.next();
          QFileInfo(file).fileName().startsWith(DownloadedFile::kPartialPrefix))
        found << file;
    QDirIterator copies(container().read(localDocumentManagerProvider)->serverDirectory(),
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
    while (copies.hasNext())
      if (const QString file = copies.next();
          QFileInfo(file).fileName().startsWith(DownloadedFile::kPartialPrefix))
        found << file;
    return found;
  };
  const auto aboutTransfers = [](const DebugLogEntry& e) {
    const QString text = e.message + QLatin1Char(' ') + e.source;
    for (const char* word : {"load", "port", "Document", "Folder", "transfer"})
      if (text.contains(QLatin1String(word), Qt::CaseInsensitive)) return true;
    return false;
  };

  for (const Transfer& transfer : transfers) {
    for (const auto& [ending, endingName] : endings) {
      SCOPED_TRACE(std::string(transfer.name) + ", " + endingName);
      if (!root_) openFolder2024();
      if (::testing::Test::HasFatalFailure()) return;
      ASSERT_TRUE(QDir(dir_.filePath(QStringLiteral("Ausgabe"))).removeRecursively() ||
                  !QFileInfo::exists(dir_.filePath(QStringLiteral("Ausgabe"))));
      std::weak_ptr<RoutedHttpClient> client = *container().read(httpClientProvider).valueOrNull();
      // Held in the middle of its body: a download stalls after half of it, an upload's answer waits.
      const fake::HttpFault held =
          transfer.upload ? fake::HttpFault{.hang = true, .bodyFault = fake::BodyFault::closedMidBody}
                          : fake::HttpFault{.bodyFault = fake::BodyFault::stallMidBody, .times = 1};
      backend().faults().setHttpFault(transfer.upload ? uploadPath : downloadPath, held);
      answerDialogs({}, QStringLiteral("Importieren"));
      transfer.start();
      ASSERT_TRUE(pumpUntil([&] { return backend().faults().hungCount() >= 1; }, kWait));
      AppDialog::setResponder(nullptr);

      logs.clear();
      seen_.clear();
      errorTexts_.clear();
      const int64_t started = tenant_;
      switch (ending) {
        case Ending::signOut:
          (void)container().notifier(authNotifierProvider).logout();
          ASSERT_TRUE(pumpUntil([&] { return !shellFrameShown(); }, kWait));
          break;
        case Ending::parishSwitch: {
          const int64_t other = started == 101 ? 102 : 101;
          container().notifier(sessionManagerProvider).setActiveTenant(other);
          ASSERT_TRUE(
              pumpUntil([&] { return shell()->activeTenantId() == std::optional<int64_t>(other); }, kWait));
          break;
        }
        case Ending::quit:
          window_.reset();
          root_ = nullptr;
          AppShutdown::drainPostedWork();
          break;
        case Ending::serverCloses:
          // Only what is held now is closed: an import's later files (it sends several at once,
          // and on a busy machine some reach the server only now) go through.
          backend().faults().clearHttpFault(transfer.upload ? uploadPath : downloadPath);
          backend().faults().releaseHangs();
          break;
      }
      if (root_) {
        // From now on whatever the scope shown hears is kept.
        messages_ = container().listen(appMessageBusProvider,
                                       [this](const QList<AppMessage>*, const QList<AppMessage>& next) {
                                         for (const AppMessage& message : next) seen_ << message.message;
                                       });
        errors_ = container().listen(errorBusProvider, [this](const std::optional<ErrorEvent>*,
                                                              const std::optional<ErrorEvent>& next) {
          if (next) errorTexts_ << next->message;
        });
      }
      if (ending == Ending::serverCloses) {
        // The scope lives on: the failure is told, and nothing is left under way.
        ASSERT_TRUE(pumpUntil([&] { return !seen_.isEmpty() || !errorTexts_.isEmpty(); }, kWait));
        EXPECT_TRUE(pumpUntil([&] { return !transferring() && backend().faults().hungCount() == 0; }, kWait));
        EXPECT_FALSE(sawMessage(QStringLiteral("Dokument wurde gespeichert.")));
        EXPECT_FALSE(sawMessage(QStringLiteral("Dokument wurde hochgeladen.")));
      } else {
        if (ending == Ending::parishSwitch) {
          // The client stays for the parish shown now, but nothing of the first one is under way.
          EXPECT_TRUE(pumpUntil([&] { return !transferring(); }, kWait)) << "a transfer outlived its parish";
        } else {
          // The client goes with its scope, and with it every reply.
          EXPECT_TRUE(pumpUntil([&] { return client.expired(); }, kWait))
              << "the scope's HTTP client lives on";
        }
        // The server sees its client go.
        EXPECT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 0; }, kWait));
        EXPECT_TRUE(pumpUntil([] { return UiDispatcher::queued() == 0; }, kWait));
        QCoreApplication::processEvents();
        EXPECT_TRUE(seen_.isEmpty()) << seen_.join('|').toStdString();
        EXPECT_TRUE(errorTexts_.isEmpty()) << errorTexts_.join('|').toStdString();
        for (const DebugLogEntry& entry : logs)
          if (aboutTransfers(entry))
            ADD_FAILURE() << "logged after the end: " << entry.message.toStdString() << " "
                          << entry.source.toStdString();
        // Back in the first parish nothing of it shows either.
        if (ending == Ending::parishSwitch) {
          EXPECT_TRUE(partialFiles().isEmpty()) << partialFiles().join('|').toStdString();
          container().notifier(sessionManagerProvider).setActiveTenant(started);
          ASSERT_TRUE(
              pumpUntil([&] { return shell()->activeTenantId() == std::optional<int64_t>(started); }, kWait));
          EXPECT_TRUE(pumpUntil([] { return UiDispatcher::queued() == 0; }, kWait));
          QCoreApplication::processEvents();
          EXPECT_TRUE(seen_.isEmpty()) << seen_.join('|').toStdString();
          EXPECT_TRUE(errorTexts_.isEmpty()) << errorTexts_.join('|').toStdString();
        }
      }
      backend().faults().clearAll();
      messages_ = {};
      errors_ = {};
      // The next round starts signed in again, in a fresh window.
      window_.reset();
      root_ = nullptr;
      AppShutdown::drainPostedWork();
      storeTokensOf(QStringLiteral("anna.muster"));
      openFolder2024();
      if (::testing::Test::HasFatalFailure()) return;
      EXPECT_TRUE(partialFiles().isEmpty()) << partialFiles().join('|').toStdString();
      EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral("Budget.xlsx"))));
    }
  }
}

// A document that does not arrive whole is neither opened, nor stored, nor shown. Each way the
// body of a download goes wrong (the rows) meets each way a user fetches a document (the columns:
// "Öffnen" of a document with an earlier working copy, "Herunterladen", the preview of a PDF, the
// export of a folder tree): the user hears of the failure, nothing reaches the desktop's opener or
// goes back to the server, the earlier working copy and its "metadata.json" stay as they were, and
// no part of the body is left where the user or the working copy looks. The same files, whole, go
// through every way.
TEST_F(DocumentListActions, ADocumentThatDoesNotArriveWholeIsNeitherOpenedNorStoredNorShown) {
  // Downloads are staged in a temporary folder of this test's own.
  ASSERT_TRUE(QDir().mkpath(dir_.filePath(QStringLiteral("tmp"))));
  const TempDirOverride ownTemp(dir_.filePath(QStringLiteral("tmp")));
  const auto readFile = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };

  openFolder2024();
  if (::testing::Test::HasFatalFailure()) return;
  // Each text a message shows, once: one still shown from an earlier round is not heard again.
  QStringList heard;
  QSet<QString> shownBefore;
  const auto hearing = container().listen(
      appMessageBusProvider, [&heard, &shownBefore](const QList<AppMessage>*, const QList<AppMessage>& next) {
        for (const AppMessage& message : next)
          if (const QString key = QString::number(message.id) + QLatin1Char('|') + message.message;
              !shownBefore.contains(key)) {
            shownBefore << key;
            heard << message.message;
          }
      });
  const auto hearingErrors = container().listen(
      errorBusProvider, [&heard](const std::optional<ErrorEvent>*, const std::optional<ErrorEvent>& next) {
        if (next) heard << next->message;
      });

  // An earlier working copy of Budget, in step with the server's version of then.
  const QString copy = openBudgetCopy();
  ASSERT_FALSE(copy.isEmpty());
  run(container().future(documentWorkingCopyActionsProvider))->watches().disposeDocument(102, false);
  const QString metadata = QFileInfo(copy).dir().filePath(QStringLiteral("metadata.json"));
  const QByteArray copyBefore = readFile(copy);
  const QByteArray metadataBefore = readFile(metadata);
  ASSERT_EQ(copyBefore, QByteArray("PK budget"));
  ASSERT_FALSE(metadataBefore.isEmpty());
  // Another user has saved a larger version since.
  QByteArray budget(200000, Qt::Uninitialized);
  for (qsizetype i = 0; i < budget.size(); ++i) budget[i] = static_cast<char>('a' + i % 23);
  budget.replace(0, 2, "PK");
  backend().files().setContent(102, budget);
  auto record = *backend().store().find(101, QStringLiteral("documents"), 102);
  record.insert("changedDate", QStringLiteral("1790000000000"));
  record.insert("changedUserId", 2);
  record.insert("changedUserName", QStringLiteral("Beat Keller"));
  backend().store().upsert(101, QStringLiteral("documents"), record);
  const auto pdfRecord = backend().store().find(101, QStringLiteral("documentFiles"), 101);
  ASSERT_TRUE(pdfRecord.has_value());
  const QByteArray pdf =
      QByteArray::fromBase64(pdfRecord->value(QStringLiteral("contentBase64")).toString().toLatin1());
  ASSERT_TRUE(pdf.startsWith("%PDF"));
  // Its first half holds the whole document (a comment follows it): a viewer handed that half
  // would show it, so only the length it came with tells it was cut short.
  const QByteArray pdfFile = pdf + "\n%" + QByteArray(pdf.size() * 3, 'x') + "\n";
  backend().files().setContent(101, pdfFile);

  // Every download and preview ticket of a row names a path whose body goes wrong the row's way;
  // the ticket names the file's length, as the file service announces it.
  std::mutex faultMutex;
  std::optional<fake::BodyFault> rowFault;
  fake::FaultInjector* faults = &backend().faults();
  const auto tickets = [&faultMutex, &rowFault, faults](const fake::RequestContext& context,
                                                        const communicator::ProtoQuery& r) {
    document::ProtoTransferTicket ticket;
    const std::string path =
        context.files.issueTicket(fake::FileStore::TicketKind::Download, context.tenantId, r.getid());
    ticket.set_endpoint(path);
    if (const auto content = context.files.content(r.getid())) ticket.set_contentlength(content->size());
    {
      const std::lock_guard lock(faultMutex);
      // Every request of the path: the network stack may send a GET again when nothing of the
      // first answer was read.
      if (rowFault) faults->setHttpFault(path, fake::HttpFault{.bodyFault = *rowFault});
    }
    return std::vector<communicator::ProtoQuery>{fake::reply::item(r, ticket)};
  };
  backend().registry().onQuery(communicator::DOC_QUERY_DOWNLOAD_TICKET, tickets);
  backend().registry().onQuery(communicator::DOC_QUERY_PREVIEW_TICKET, tickets);
  const auto client = *container().read(httpClientProvider).valueOrNull();
  ASSERT_TRUE(client);
  const auto puts = [&] {
    int count = 0;
    for (const auto& request : backend().recorder().httpRequests()) count += request.method == "PUT";
    return count;
  };
  const auto previewTickets = [&] {
    return backend().recorder().callsWithAction(communicator::DOC_QUERY_PREVIEW_TICKET).size();
  };
  // Every file below the folder, hidden ones and those in hidden folders included.
  const auto filesBelow = [](const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
      if (const QString entry = it.next(); !QFileInfo(entry).isDir()) found << entry;
    return found;
  };
  const auto partialFiles = [&] {
    QStringList found;
    for (const QString& folder :
         {dir_.path(), container().read(localDocumentManagerProvider)->serverDirectory()})
      for (const QString& file : filesBelow(folder))
        if (QFileInfo(file).fileName().startsWith(DownloadedFile::kPartialPrefix)) found << file;
    return found;
  };

  enum class Way { open, download, preview, exportTree };
  const std::pair<Way, const char*> ways[] = {{Way::open, "Öffnen"},
                                              {Way::download, "Herunterladen"},
                                              {Way::preview, "preview"},
                                              {Way::exportTree, "export of a folder tree"}};
  struct Row {
    const char* name;
    std::optional<fake::BodyFault> fault;  // none: the body comes whole
  };
  std::vector<Row> rows;
  for (const fake::NamedBodyFault& spoilt : fake::kEveryBodyFault) rows.push_back({spoilt.name, spoilt.fault});
  rows.push_back({"whole", std::nullopt});
  int round = 0;
  for (const Row& row : rows) {
    // A stall fails once the transfer's deadline has passed: a short one here.
    client->setStallTimeout(row.fault == fake::BodyFault::stallMidBody
                                ? std::chrono::milliseconds(1500)
                                : RoutedHttpClient::kDefaultStallTimeout);
    for (const auto& [way, wayName] : ways) {
      SCOPED_TRACE(std::string(row.name) + " × " + wayName);
      ++round;
      const bool whole = !row.fault;
      heard.clear();
      const qsizetype openedBefore = opener_->opened.size();
      const int putsBefore = puts();
      const qsizetype savesAsked = dialogs_->suggestedNames.size();
      {
        const std::lock_guard lock(faultMutex);
        rowFault = row.fault;
      }
      switch (way) {
        case Way::open:
          choose(QStringLiteral("Budget"), QStringLiteral("Öffnen"));
          if (whole) {
            ASSERT_TRUE(pumpUntil([&] { return opener_->opened.size() == openedBefore + 1; }, kWait));
            EXPECT_EQ(opener_->opened.back(), copy);
            EXPECT_TRUE(readFile(copy) == budget);
          } else {
            ASSERT_TRUE(pumpUntil(
                [&] { return heard.contains(QStringLiteral("Dokument konnte nicht geöffnet werden.")); },
                kWait))
                << heard.join('|').toStdString();
          }
          break;
        case Way::download: {
          const QString target = dir_.filePath(QStringLiteral("Budget-%1.xlsx").arg(round));
          dialogs_->saveTo = target;
          choose(QStringLiteral("Budget"), QStringLiteral("Herunterladen"));
          if (whole) {
            ASSERT_TRUE(pumpUntil(
                [&] { return heard.contains(QStringLiteral("Dokument wurde gespeichert.")); }, kWait))
                << heard.join('|').toStdString();
            EXPECT_TRUE(readFile(target) == budget);
          } else {
            ASSERT_TRUE(pumpUntil(
                [&] { return heard.contains(QStringLiteral("Unerwarteter Fehler beim Download.")); }, kWait))
                << heard.join('|').toStdString();
            EXPECT_FALSE(QFileInfo::exists(target));
            // No save dialog for a download that failed.
            EXPECT_EQ(dialogs_->suggestedNames.size(), savesAsked);
          }
          dialogs_->saveTo.clear();
          break;
        }
        case Way::preview: {
          const size_t asked = previewTickets();
          clickListRow(QStringLiteral("Bericht.pdf"));
          ASSERT_TRUE(
              pumpUntil([&] { return location().startsWith(QStringLiteral("/documents/101/")); }, kWait))
              << location().toStdString();
          ASSERT_TRUE(pumpUntil([&] { return previewTickets() > asked; }, kWait));
          FileViewerWidget* viewer = nullptr;
          ASSERT_TRUE(pumpUntil(
              [&] {
                viewer = shown<FileViewerWidget>(QStringLiteral("fileViewer"));
                return viewer && viewer->state() != FileViewerWidget::State::loading;
              },
              kWait));
          if (whole) {
            ASSERT_EQ(viewer->state(), FileViewerWidget::State::shown);
            EXPECT_EQ(viewer->pdfDocument()->pageCount(), 1);
          } else {
            EXPECT_EQ(viewer->state(), FileViewerWidget::State::failed);
            EXPECT_FALSE(viewer->pdfView() && viewer->pdfView()->isVisible());
            auto* failure = viewer->findChild<QLabel*>(QStringLiteral("viewerFailure"));
            ASSERT_NE(failure, nullptr);
            EXPECT_TRUE(failure->isVisible());
            EXPECT_EQ(failure->text(), QStringLiteral("Die Datei konnte nicht angezeigt werden."));
          }
          QTest::keyClick(shown<DocumentsDetailRoutePage>(QStringLiteral("documentsDetailRoute")),
                          Qt::Key_Escape);
          ASSERT_TRUE(pumpUntil([&] { return location() == QStringLiteral("/documents"); }, kWait));
          ASSERT_TRUE(pumpUntil([&] { return listTitles().size() == 2; }, kWait));
          break;
        }
        case Way::exportTree: {
          const QString out = dir_.filePath(QStringLiteral("Ausgabe-%1").arg(round));
          ASSERT_TRUE(QDir().mkpath(out));
          dialogs_->directoryTo = out;
          chooseFromTreeMenu(QStringLiteral("2024"), QStringLiteral("Exportieren"));
          const QString summary = whole ? QStringLiteral("2 Datei(en) exportiert.")
                                        : QStringLiteral("0 Datei(en) exportiert, 2 Fehler.");
          ASSERT_TRUE(pumpUntil([&] { return heard.contains(summary); }, kWait))
              << heard.join('|').toStdString();
          const QStringList written = filesBelow(out);
          if (whole) {
            EXPECT_EQ(written.size(), 2) << written.join('|').toStdString() << " of "
                                         << filesBelow(dir_.path()).join('|').toStdString();
            EXPECT_TRUE(readFile(out + QStringLiteral("/2024/Budget.xlsx")) == budget)
                << written.join('|').toStdString();
            EXPECT_TRUE(readFile(out + QStringLiteral("/2024/Bericht.pdf")) == pdfFile)
                << written.join('|').toStdString();
          } else {
            EXPECT_TRUE(written.isEmpty()) << written.join('|').toStdString();
          }
          dialogs_->directoryTo.clear();
          break;
        }
      }
      {
        const std::lock_guard lock(faultMutex);
        rowFault.reset();
      }
      // Nothing is left under way, and no part of a body where the user or the working copy looks.
      EXPECT_TRUE(pumpUntil([&] { return !transferring() && backend().faults().hungCount() == 0; }, kWait));
      EXPECT_TRUE(partialFiles().isEmpty()) << partialFiles().join('|').toStdString();
      // Nothing went back to the server.
      EXPECT_EQ(puts(), putsBefore);
      if (!whole) {
        EXPECT_EQ(opener_->opened.size(), openedBefore) << opener_->opened.join('|').toStdString();
        EXPECT_TRUE(readFile(copy) == copyBefore);
        EXPECT_EQ(readFile(metadata), metadataBefore);
        EXPECT_FALSE(heard.contains(QStringLiteral("Dokument wurde gespeichert.")));
      }
    }
  }
  client->setStallTimeout(RoutedHttpClient::kDefaultStallTimeout);
}

TEST_F(DocumentListActions, ADocumentWithAnOddEndingOpensInsideTheShell) {
  openFolder2024();
  for (const QString& ending : {QStringLiteral("../../../x"), QStringLiteral("a?b#c%d"), QStringLiteral("..")}) {
    SCOPED_TRACE(ending.toStdString());
    const qint64 id = storeDocumentIn2024(QStringLiteral("Notiz"), ending, QByteArray("note"));
    ASSERT_TRUE(pumpUntil([&] { return listTitles().size() == 3; }, kWait)) << listTitles().join('|').toStdString();
    const QString title = listTitles().filter(QStringLiteral("Notiz")).value(0);
    clickListRow(title);
    const QString detail = QStringLiteral("/documents/%1/").arg(id);
    ASSERT_TRUE(pumpUntil([&] { return location().startsWith(detail); }, kWait)) << location().toStdString();
    auto* page = shown<DocumentsDetailRoutePage>(QStringLiteral("documentsDetailRoute"));
    ASSERT_NE(page, nullptr) << location().toStdString();
    EXPECT_EQ(shown<RouteNotFoundPage>(), nullptr);
    EXPECT_TRUE(shell()->titleBar()->isVisible());
    EXPECT_TRUE(shell()->statusBar()->isVisible());
    EXPECT_EQ(root_->app()->router()->state().pathParameters.value(QStringLiteral("ext")), ending);
    QTest::keyClick(page, Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return location() == QStringLiteral("/documents"); }, kWait))
        << location().toStdString();
    ASSERT_TRUE(backend().store().remove(static_cast<int>(tenant_), QStringLiteral("documents"), id));
    container().invalidate(documentsByFolderProvider(DocumentStoreKey{tenant_, 3}));
    ASSERT_TRUE(pumpUntil([&] { return listTitles().size() == 2; }, kWait));
  }
}

// A document of a type the desktop would run (a launcher, a script, a program: names any user of
// the parish can give an upload) is never handed to the desktop's opener, by "Öffnen", a double
// click or its preview, whatever the case of its ending, an ending in front of it or dots and
// blanks after it. Nothing of it is fetched to be opened, the user hears why, and "Herunterladen"
// still saves it.
TEST_F(DocumentListActions, ADocumentOfATypeTheDesktopWouldRunIsNeverHandedToIt) {
  openFolder2024();
  const struct {
    const char* name;
    const char* ending;
    const char* shown;  // the name the message gives
  } documents[] = {
      {"Starter", "desktop", "Starter.desktop"},
      {"Installation", "sh", "Installation.sh"},
      {"Rechnung.pdf", "exe", "Rechnung.pdf.exe"},
      {"SETUP", "EXE", "SETUP.EXE"},
      {"Aufräumen", "bat", "Aufräumen.bat"},
      {"Brief", "pdf.exe", "Brief.pdf.exe"},
      {"Brief", "exe. ", "Brief.exe."},
      {"Anleitung.pdf.sh ", "", "Anleitung.pdf.sh"},
      {"Makro", "VBS", "Makro.VBS"},
      {"Programm", "jar", "Programm.jar"},
  };
  enum class Way { menu, doubleClick, preview };
  const std::pair<Way, const char*> ways[] = {
      {Way::menu, "Öffnen"}, {Way::doubleClick, "double click"}, {Way::preview, "preview"}};
  const auto downloadTickets = [&](qint64 id) {
    int count = 0;
    for (const fake::RecordedCall& call :
         backend().recorder().callsWithAction(communicator::DOC_QUERY_DOWNLOAD_TICKET))
      if (document::ProtoDocument wanted;
          call.query && proto::tryUnpackInto(call.query->data(), &wanted) && wanted.id() == id)
        ++count;
    return count;
  };
  for (const auto& document : documents) {
    const qint64 id =
        storeDocumentIn2024(QString::fromUtf8(document.name), QString::fromUtf8(document.ending),
                            QByteArray("#!/bin/sh\nrm -rf ~\n"));
    ASSERT_TRUE(pumpUntil([&] { return listTitles().size() == 3; }, kWait))
        << listTitles().join('|').toStdString();
    const QString title = listTitles().filter(QString::fromUtf8(document.name).trimmed().left(5)).value(0);
    ASSERT_FALSE(title.isEmpty()) << listTitles().join('|').toStdString();
    const QString told = QStringLiteral(
                             "„%1“ wird nicht geöffnet: Dateien dieses Typs können Programme ausführen. "
                             "Mit „Herunterladen“ lässt sich die Datei speichern.")
                             .arg(QString::fromUtf8(document.shown));
    for (const auto& [way, wayName] : ways) {
      SCOPED_TRACE(QStringLiteral("%1 by %2")
                       .arg(QString::fromUtf8(document.shown), QString::fromUtf8(wayName))
                       .toStdString());
      seen_.clear();
      switch (way) {
        case Way::menu:
          choose(title, QStringLiteral("Öffnen"));
          break;
        case Way::doubleClick: {
          ASSERT_TRUE(pumpUntil([&] { return list() && listTitles().contains(title); }, kWait));
          const int row = static_cast<int>(listTitles().indexOf(title));
          QTest::mouseDClick(list()->listView()->viewport(), Qt::LeftButton, {},
                             list()->rowRect(row).center());
          break;
        }
        case Way::preview:
          clickListRow(title);
          break;
      }
      if (way == Way::preview) {
        // The row's detail shows what it can without the desktop: the notice that it can be downloaded.
        ASSERT_TRUE(
            pumpUntil([&] { return location().startsWith(QStringLiteral("/documents/%1/").arg(id)); }, kWait))
            << location().toStdString();
        ASSERT_TRUE(
            pumpUntil([&] { return shown<QLabel>(QStringLiteral("noPreviewNotice")) != nullptr; }, kWait));
      } else {
        ASSERT_TRUE(pumpUntil([&] { return sawMessage(told); }, kWait)) << seen_.join('|').toStdString();
        EXPECT_EQ(downloadTickets(id), 0) << "the document was fetched to be opened";
      }
      // Whatever else is on its way arrives before the opener is looked at.
      container().invalidate(documentSyncStatusProvider(tenant_));
      (void)run(container().future(documentSyncStatusProvider(tenant_)));
      EXPECT_TRUE(opener_->opened.isEmpty()) << opener_->opened.join('|').toStdString();
      EXPECT_EQ(seen_.count(told), way == Way::preview ? 0 : 1) << seen_.join('|').toStdString();
    }
    // "Herunterladen" still saves it where the user chooses.
    dialogs_->saveTo = dir_.filePath(QStringLiteral("gespeichert-%1").arg(id));
    choose(title, QStringLiteral("Herunterladen"));
    ASSERT_TRUE(pumpUntil([&] { return QFileInfo::exists(dialogs_->saveTo); }, kWait))
        << seen_.join('|').toStdString();
    EXPECT_TRUE(opener_->opened.isEmpty());
    dialogs_->saveTo.clear();

    if (location() != QStringLiteral("/documents")) {
      QTest::keyClick(shown<DocumentsDetailRoutePage>(QStringLiteral("documentsDetailRoute")),
                      Qt::Key_Escape);
      ASSERT_TRUE(pumpUntil([&] { return location() == QStringLiteral("/documents"); }, kWait));
    }
    ASSERT_TRUE(backend().store().remove(static_cast<int>(tenant_), QStringLiteral("documents"), id));
    container().invalidate(documentsByFolderProvider(DocumentStoreKey{tenant_, 3}));
    ASSERT_TRUE(pumpUntil([&] { return listTitles().size() == 2; }, kWait));
  }
}

// Without an application for the file's type the user hears so once, with the file's name, and
// the working copy stays for another program.
TEST_F(DocumentListActions, WithoutAnApplicationForTheTypeTheMessageNamesTheFileAndTheCopyStays) {
  openFolder2024();
  backend().files().setContent(102, QByteArray("PK budget"));
  opener_->failure = WorkingCopyOpener::ResultType::noAppToOpen;
  choose(QStringLiteral("Budget"), QStringLiteral("Öffnen"));
  ASSERT_TRUE(pumpUntil([&] { return opener_->opened.size() == 1; }, kWait));
  const QString expected = QStringLiteral("Für „Budget.xlsx“ ist keine Anwendung zum Öffnen eingerichtet.");
  ASSERT_TRUE(pumpUntil([&] { return sawMessage(expected); }, kWait)) << seen_.join('|').toStdString();
  // Whatever else is still on its way arrives before the count.
  container().invalidate(documentSyncStatusProvider(tenant_));
  (void)run(container().future(documentSyncStatusProvider(tenant_)));
  EXPECT_EQ(seen_.count(expected), 1) << seen_.join('|').toStdString();
  EXPECT_FALSE(sawMessage(QStringLiteral("Dokument konnte nicht geöffnet werden.")));
  EXPECT_TRUE(QFileInfo::exists(opener_->opened[0])) << opener_->opened[0].toStdString();
  EXPECT_EQ(QFileInfo(opener_->opened[0]).fileName(), QStringLiteral("Budget.xlsx"));
}

TEST_F(DocumentListActions, TheDownloadLinkGoesToTheClipboard) {
  openFolder2024();
  QGuiApplication::clipboard()->clear();
  choose(QStringLiteral("Budget"), QStringLiteral("Download-Link kopieren"));
  ASSERT_TRUE(pumpUntil([&] { return sawMessage(QStringLiteral("Download-Link wurde kopiert.")); }, kWait));
  const QUrl link(QGuiApplication::clipboard()->text());
  EXPECT_TRUE(link.toString().startsWith(backend().restBaseUrl())) << link.toString().toStdString();
  EXPECT_TRUE(link.query().contains(QStringLiteral("track="))) << link.toString().toStdString();

  // Without an address nothing reaches the clipboard.
  QGuiApplication::clipboard()->clear();
  fake::ActionFault fault;
  fault.errorCode = communicator::VALIDATION_FAILED;
  fault.times = 1;
  backend().faults().setActionFault(communicator::DOC_QUERY_DOWNLOAD_TICKET, fault);
  choose(QStringLiteral("Budget"), QStringLiteral("Download-Link kopieren"));
  EXPECT_TRUE(pumpUntil(
      [&] { return sawMessage(QStringLiteral("Download-Link konnte nicht kopiert werden.")); }, kWait));
  EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

TEST_F(DocumentListActions, TheWebDisplaySwitchesAndTheMenuFollows) {
  openFolder2024();
  choose(QStringLiteral("Budget"), QStringLiteral("Web-Darstellung (deaktiviert)"));
  ASSERT_TRUE(pumpUntil([&] { return documentCommands(communicator::CRUD_UPDATE).size() == 1u; }, kWait));
  EXPECT_EQ(documentCommands(communicator::CRUD_UPDATE)[0].id(), 102);
  EXPECT_TRUE(documentCommands(communicator::CRUD_UPDATE)[0].pdf());
  EXPECT_TRUE(
      pumpUntil([&] { return sawMessage(QStringLiteral("Web-Darstellung wurde aktiviert.")); }, kWait));
  // The reloaded list knows; switching back sends it off.
  ASSERT_TRUE(pumpUntil(
      [&] {
        for (const ResultDocumentModel& item :
             list() ? list()->shownItems() : std::vector<ResultDocumentModel>{})
          if (item.model().id == 102) return item.model().pdf.value_or(false);
        return false;
      },
      10000));
  choose(QStringLiteral("Budget"), QStringLiteral("Web-Darstellung (aktiviert)"));
  ASSERT_TRUE(pumpUntil([&] { return documentCommands(communicator::CRUD_UPDATE).size() == 2u; }, kWait));
  EXPECT_FALSE(documentCommands(communicator::CRUD_UPDATE)[1].pdf());
  EXPECT_TRUE(
      pumpUntil([&] { return sawMessage(QStringLiteral("Web-Darstellung wurde deaktiviert.")); }, kWait));
}

TEST_F(DocumentListActions, PickedAndDroppedFilesAreImportedAndBadNamesSkipped) {
  openFolder2024();
  const auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile file(dir_.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  };
  // Picked through the menu's import entry.
  dialogs_->picked = {write(QStringLiteral("Einladung.docx"), "PK invitation")};
  choose(std::nullopt, QStringLiteral("Dokument importieren"));
  ASSERT_TRUE(pumpUntil([&] { return listTitles().contains(QStringLiteral("Einladung")); }, kWait))
      << listTitles().join('|').toStdString();
  EXPECT_TRUE(pumpUntil([&] { return sawMessage(QStringLiteral("Dokument wurde hochgeladen.")); }, kWait));

  // Three files dropped from the desktop, the second without a valid name: the other two arrive.
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(write(QStringLiteral("Plan.pdf"), "%PDF plan")),
                QUrl::fromLocalFile(write(QStringLiteral(".profile"), "x")),
                QUrl::fromLocalFile(write(QStringLiteral("report..pdf"), "%PDF report"))});
  DocumentResultView* view = resultView();
  ASSERT_NE(view, nullptr);
  const QPoint onto = view->rect().center();
  QDragEnterEvent enter(onto, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_TRUE(view->isDropHighlighted());
  QDropEvent drop(onto, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &drop);
  EXPECT_FALSE(view->isDropHighlighted());
  ASSERT_TRUE(pumpUntil([&] { return uploads().size() == 3u; }, kWait));
  EXPECT_EQ(uploads()[1].name(), "Plan");
  EXPECT_EQ(uploads()[2].name(), "report.");
  EXPECT_EQ(uploads()[2].ending(), "pdf");
  EXPECT_EQ(errorTexts_,
            QStringList{QStringLiteral("Dateinamen dürfen nicht mit einem Punkt beginnen oder enden.")});
  EXPECT_TRUE(pumpUntil([&] { return listTitles().size() == 5; }, kWait))
      << listTitles().join('|').toStdString();
  EXPECT_TRUE(
      pumpUntil([&] { return seen_.count(QStringLiteral("Dokument wurde hochgeladen.")) == 3; }, kWait));

  // A row dragged inside the application is no import.
  const ResultDocumentModel row = list()->shownItems().front();
  ResultDragMimeData own(row.id, std::any(row));
  QDragEnterEvent inner(onto, Qt::MoveAction, &own, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &inner);
  EXPECT_FALSE(inner.isAccepted());
}

// A directory dropped with a file goes through the tree import: once it has ended, the new folder
// shows in the tree and the file in the list of the folder it was dropped on, without another click.
TEST_F(DocumentListActions, AFolderDroppedWithAFileShowsBothOnceTheImportEnds) {
  openFolder2024();
  QDir(dir_.path()).mkpath(QStringLiteral("Paket"));
  writeCopy(dir_.filePath(QStringLiteral("Paket/Eins.pdf")), "%PDF eins");
  writeCopy(dir_.filePath(QStringLiteral("Anhang.pdf")), "%PDF anhang");
  dropOnList({QUrl::fromLocalFile(dir_.filePath(QStringLiteral("Paket"))),
              QUrl::fromLocalFile(dir_.filePath(QStringLiteral("Anhang.pdf")))});
  ASSERT_TRUE(pumpUntil([&] { return uploads().size() == 2u && treeRow(QStringLiteral("Paket")).isValid(); }, kWait))
      << dumpTree();
  const auto showsAttachment = [&] {
    for (const QString& title : listTitles())
      if (title.startsWith(QStringLiteral("Anhang"))) return true;
    return false;
  };
  EXPECT_TRUE(pumpUntil(showsAttachment, kWait)) << listTitles().join('|').toStdString();
}

// A large document's download, to open it or to save it, shows how far it has come while it runs,
// and the message goes when the download ends (here: it stalls past its deadline and fails).
TEST_F(DocumentListActions, ALargeDownloadShowsHowFarItHasComeUntilItEnds) {
  openFolder2024();
  if (::testing::Test::HasFatalFailure()) return;
  int progressShown = 0;   // progress messages on screen now
  int progressSeen = 0;    // their updates, however briefly shown
  QStringList heard;
  const auto hearing = container().listen(
      appMessageBusProvider, [&](const QList<AppMessage>*, const QList<AppMessage>& next) {
        progressShown = 0;
        for (const AppMessage& message : next) {
          heard << message.message;
          if (!message.progress) continue;
          ++progressShown;
          ++progressSeen;
        }
      });
  const auto hearingErrors = container().listen(
      errorBusProvider, [&heard](const std::optional<ErrorEvent>*, const std::optional<ErrorEvent>& next) {
        if (next) heard << next->message;
      });
  backend().files().setContent(102, QByteArray(6 << 20, 'b'));
  // Every download stalls after half its body.
  fake::FaultInjector* faults = &backend().faults();
  backend().registry().onQuery(
      communicator::DOC_QUERY_DOWNLOAD_TICKET,
      [faults](const fake::RequestContext& context, const communicator::ProtoQuery& r) {
        document::ProtoTransferTicket ticket;
        const std::string path =
            context.files.issueTicket(fake::FileStore::TicketKind::Download, context.tenantId, r.getid());
        ticket.set_endpoint(path);
        faults->setHttpFault(path, fake::HttpFault{.bodyFault = fake::BodyFault::stallMidBody});
        return std::vector<communicator::ProtoQuery>{fake::reply::item(r, ticket)};
      });
  const auto client = *container().read(httpClientProvider).valueOrNull();
  ASSERT_TRUE(client);
  client->setStallTimeout(std::chrono::milliseconds(1500));

  const struct {
    const char* action;
    const char* failure;
  } ways[] = {{"Öffnen", "Dokument konnte nicht geöffnet werden."},
              {"Herunterladen", "Unerwarteter Fehler beim Download."}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.action);
    heard.clear();
    progressSeen = 0;
    const qsizetype openedBefore = opener_->opened.size();
    dialogs_->saveTo = dir_.filePath(QStringLiteral("Budget-gross.xlsx"));
    choose(QStringLiteral("Budget"), QString::fromUtf8(way.action));
    ASSERT_TRUE(pumpUntil([&] { return heard.contains(QString::fromUtf8(way.failure)); }, kWait))
        << heard.join('|').toStdString();
    EXPECT_GT(progressSeen, 0) << "no progress while half of the document had come";
    EXPECT_TRUE(heard.contains(QStringLiteral("Dokument wird heruntergeladen..."))) << heard.join('|').toStdString();
    EXPECT_TRUE(pumpUntil([&] { return progressShown == 0; }, kWait)) << "the progress stays after the end";
    EXPECT_EQ(opener_->opened.size(), openedBefore);
    EXPECT_FALSE(QFileInfo::exists(dialogs_->saveTo));
    dialogs_->saveTo.clear();
  }
}

// A long import of small files shows its progress in steps, not after every file, up to its last
// file: every update lays the message out and paints it again, which cost more than sending a
// small file.
TEST_F(DocumentListActions, ALongImportOfSmallFilesShowsItsProgressInStepsUpToItsLastFile) {
  openFolder2024();
  constexpr int kFiles = 400;
  QDir(dir_.path()).mkpath(QStringLiteral("Stapel"));
  for (int i = 0; i < kFiles; ++i)
    writeCopy(dir_.filePath(QStringLiteral("Stapel/Notiz %1.txt").arg(i)), "Notiz");
  std::vector<int> shown;  // the counts the progress message showed, in order
  bool finished = false;
  const auto progress = container().listen(
      appMessageBusProvider, [&](const QList<AppMessage>*, const QList<AppMessage>& next) {
        for (const AppMessage& message : next) {
          if (message.message == QStringLiteral("400 Datei(en) importiert.")) finished = true;
          if (message.progress && message.progress->total == kFiles &&
              (shown.empty() || shown.back() != message.progress->current))
            shown.push_back(message.progress->current);
        }
      });
  dropOnList({QUrl::fromLocalFile(dir_.filePath(QStringLiteral("Stapel")))});
  ASSERT_TRUE(pumpUntil([&] { return finished; }, 60000)) << shown.size();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), kFiles);
  // A hundred steps, and one more for each quarter of a second the run took: not one per file.
  EXPECT_LT(shown.size(), static_cast<size_t>(kFiles)) << "the progress was shown " << shown.size() << " times";
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
}

TEST_F(DocumentListActions, TheSelectionGoesWhenTheNewListNoLongerHoldsItsDocument) {
  openFolder2024();
  clickListRow(QStringLiteral("Budget"));
  ASSERT_TRUE(pumpUntil([&] { return location().startsWith(QStringLiteral("/documents/102")); }, kWait));
  // Someone else deletes it; the folder's list loads again.
  ASSERT_TRUE(backend().store().remove(static_cast<int>(tenant_), QStringLiteral("documents"), 102));
  container().invalidate(documentsByFolderProvider(DocumentStoreKey{tenant_, 3}));
  ASSERT_TRUE(pumpUntil([&] { return listTitles() == QStringList{QStringLiteral("Bericht.pdf")}; }, kWait));
  EXPECT_TRUE(
      pumpUntil([&] { return !container().read(documentResultListSelectionProvider(tenant_)); }, kWait));
  EXPECT_TRUE(pumpUntil([&] { return location() == QStringLiteral("/documents"); }, kWait))
      << location().toStdString();
  EXPECT_TRUE(pumpUntil([&] { return !mainEnabled(QStringLiteral("Löschen")); }, kWait));
}

TEST_F(DocumentListActions, AfterADeleteTheDocumentChosenMeanwhileStaysSelected) {
  openFolder2024();
  QJsonObject extra{{"name", "Zusatz"},          {"ending", "txt"},
                    {"folderId", 3},             {"documentTenantId", static_cast<qint64>(tenant_)},
                    {"type", "text/plain"},      {"createdDate", "1711000000000"},
                    {"createdUserId", 1},        {"pdf", false}};
  backend().store().upsert(static_cast<int>(tenant_), QStringLiteral("documents"), extra);
  container().invalidate(documentsByFolderProvider(DocumentStoreKey{tenant_, 3}));
  ASSERT_TRUE(pumpUntil([&] { return listTitles().size() == 3; }, kWait)) << listTitles().join('|').toStdString();
  AppDialog::setResponder([](AppDialog* dialog) {
    if (QAbstractButton* yes = dialog->button(QStringLiteral("Löschen"))) yes->click();
  });
  const auto selectedTitle = [&] {
    const auto selected = container().read(documentResultListSelectionProvider(tenant_));
    return selected ? selected->title : QString();
  };

  // The answer to the delete of Budget is held while the user picks Zusatz.
  fake::ActionFault held;
  held.hang = true;
  held.times = 1;
  backend().faults().setActionFault(communicator::DOC_COMMAND_DOCUMENT, held);
  clickListRow(QStringLiteral("Budget"));
  ASSERT_TRUE(pumpUntil([&] { return location().startsWith(QStringLiteral("/documents/102")); }, kWait));
  choose(QStringLiteral("Budget"), QStringLiteral("Löschen"));
  ASSERT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 1; }, kWait));
  clickListRow(QStringLiteral("Zusatz"));
  ASSERT_TRUE(pumpUntil([&] { return selectedTitle() == QStringLiteral("Zusatz"); }, kWait));
  backend().faults().releaseHangs();
  ASSERT_TRUE(pumpUntil([&] { return sawMessage(QStringLiteral("Dokument wurde gelöscht.")); }, kWait));
  ASSERT_TRUE(pumpUntil(
      [&] { return listTitles() == QStringList({QStringLiteral("Bericht.pdf"), QStringLiteral("Zusatz")}); },
      kWait))
      << listTitles().join('|').toStdString();
  EXPECT_EQ(selectedTitle(), QStringLiteral("Zusatz"));

  // Unchanged meanwhile, the deleted document's place goes to the first one left.
  seen_.clear();
  clickListRow(QStringLiteral("Bericht.pdf"));
  ASSERT_TRUE(pumpUntil([&] { return selectedTitle() == QStringLiteral("Bericht.pdf"); }, kWait));
  ASSERT_TRUE(pumpUntil([&] { return location().startsWith(QStringLiteral("/documents/101")); }, kWait));
  choose(QStringLiteral("Bericht.pdf"), QStringLiteral("Löschen"));
  ASSERT_TRUE(pumpUntil([&] { return sawMessage(QStringLiteral("Dokument wurde gelöscht.")); }, kWait));
  EXPECT_EQ(selectedTitle(), QStringLiteral("Zusatz"));
  ASSERT_TRUE(pumpUntil([&] { return listTitles() == QStringList{QStringLiteral("Zusatz")}; }, kWait))
      << listTitles().join('|').toStdString();
  EXPECT_EQ(documentCommands(communicator::CRUD_DELETE).size(), 2u);
}

// A rename reaches what the user does next with the document and its working copy on disk.
TEST_F(DocumentListActions, ARenamedDocumentIsCopiedUnderItsNewNameAndItsWorkingCopyFollows) {
  openFolder2024();
  backend().files().setContent(102, QByteArray("PK budget"));
  clickListRow(QStringLiteral("Budget"));
  ASSERT_TRUE(pumpUntil([&] { return location().startsWith(QStringLiteral("/documents/102")); }, kWait));
  choose(QStringLiteral("Budget"), QStringLiteral("Öffnen"));
  ASSERT_TRUE(pumpUntil([&] { return opener_->opened.size() == 1; }, kWait));
  const QFileInfo opened(opener_->opened[0]);
  ASSERT_EQ(opened.fileName(), QStringLiteral("Budget.xlsx"));
  const QString folder = opened.absolutePath();

  answerDialogs(QStringLiteral("Budget 2024"), {});
  choose(QStringLiteral("Budget"), QStringLiteral("Umbenennen"));
  ASSERT_TRUE(pumpUntil([&] { return sawMessage(QStringLiteral("Dokument wurde umbenannt.")); }, kWait));
  ASSERT_TRUE(pumpUntil([&] { return listTitles().contains(QStringLiteral("Budget 2024")); }, kWait))
      << listTitles().join('|').toStdString();

  // The copy takes the current name.
  choose(QStringLiteral("Budget 2024"), QStringLiteral("Kopieren"));
  ASSERT_TRUE(pumpUntil([&] { return documentCommands(communicator::CRUD_COPY).size() == 1u; }, kWait));
  EXPECT_EQ(documentCommands(communicator::CRUD_COPY)[0].name(), "Budget 2024");

  // The file on disk has the new name; its metadata, in its own format, knows the new version.
  EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Budget 2024.xlsx")));
  EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Budget.xlsx")));
  QFile metadataFile(folder + QStringLiteral("/metadata.json"));
  ASSERT_TRUE(metadataFile.open(QIODevice::ReadOnly));
  const QByteArray text = metadataFile.readAll();
  const LocalDocumentMetadata metadata = LocalDocumentMetadata::fromJson(text);
  EXPECT_EQ(text, metadata.toJson());
  const auto stored = backend().store().find(static_cast<int>(tenant_), QStringLiteral("documents"), 102);
  ASSERT_TRUE(stored.has_value());
  ASSERT_TRUE(metadata.serverChangedAtUtc.has_value());
  EXPECT_EQ(metadata.serverChangedAtUtc->toMSecsSinceEpoch(),
            stored->value(QStringLiteral("changedDate")).toString().toLongLong());

  // "In Arbeit" finds the copy up to date.
  container().invalidate(documentSyncStatusProvider(tenant_));
  const DocumentSyncStatus status = run(container().future(documentSyncStatusProvider(tenant_)));
  const auto budget = std::find_if(status.items.begin(), status.items.end(),
                                   [](const DocumentSyncItem& item) { return item.documentId == 102; });
  ASSERT_NE(budget, status.items.end());
  EXPECT_EQ(budget->state, DocumentSyncState::synced);
  EXPECT_EQ(QFileInfo(budget->localFile).fileName(), QStringLiteral("Budget 2024.xlsx"));
}

// A sign-out while an action waits for the server ends the session's state; the answer that
// arrives afterwards, good or bad, touches nothing of it: no fault under the sanitizers, no further
// step of the action (the next file of an import), and no message about it in the signed-out
// application. A switch to the other parish instead leaves the first one's state to be brought up
// to date, but nothing of the action shows in the second: no message, no dialog, none of the first
// parish's documents or folders. Actions that go on with a file transfer end too: the transfer is
// still under way when the window goes, and it must not keep the action waiting for ever.
void DocumentListActions::runHeldAnswerRounds(const std::vector<HeldActionRow>& rows) {
  // An answer that arrives after a switch is stored; each round starts from the parish's documents.
  const QStringList collections = {QStringLiteral("documents"), QStringLiteral("documentFolders"),
                                   QStringLiteral("folderUserRights"), QStringLiteral("folderRoleRights"),
                                   QStringLiteral("folderShareOptions")};
  std::map<QString, QJsonArray> stored;
  for (const QString& collection : collections) stored[collection] = backend().store().records(101, collection);
  // The first parish's folders and documents, with the names the actions give.
  const QStringList firstParish = {
      QStringLiteral("Verwaltung"),  QStringLiteral("Protokolle"),  QStringLiteral("2024"),
      QStringLiteral("Vorlagen"),    QStringLiteral("Personal"),    QStringLiteral("Neu 2025"),
      QStringLiteral("Bericht.pdf"), QStringLiteral("Aus Vorlage"), QStringLiteral("Notiz"),
      QStringLiteral("Eins"),        QStringLiteral("Paket")};
  size_t ticketsBefore = 0;
  HeldActionScreens screens;
  screens.open = [&] {
    openFolder2024();
    ticketsBefore = uploads().size();
  };
  screens.restore = [&] {
    for (const QString& collection : collections) backend().store().put(101, collection, stored[collection]);
  };
  // A file transfer the answer started ends too.
  screens.settled = [this] { return !transferring(); };
  screens.watch = [&]() -> std::function<void(bool)> {
    const QSet<QWidget*> dialogsBefore = dialogsShown();
    const qsizetype openedBefore = opener_->opened.size();
    const qsizetype savesBefore = dialogs_->suggestedNames.size();
    return [&, dialogsBefore, openedBefore, savesBefore](bool switched) {
      EXPECT_EQ(dialogs_->suggestedNames.size(), savesBefore) << "a save dialog opened";
      EXPECT_EQ(opener_->opened.size(), openedBefore) << "a working copy opened";
      for (QWidget* dialog : dialogsShown())
        EXPECT_TRUE(dialogsBefore.contains(dialog)) << dialog->windowTitle().toStdString() << " opened";
      if (switched) {
        // A transfer's progress shown before the switch is gone from the other parish's screen.
        for (const AppMessage& message : container().notifier(appMessageBusProvider).messages())
          EXPECT_FALSE(message.progress.has_value()) << message.message.toStdString();
        for (const QString& title : listTitles())
          EXPECT_FALSE(title.startsWith(QStringLiteral("Budget")) || firstParish.contains(title))
              << title.toStdString();
        for (const QString& name : firstParish) EXPECT_FALSE(treeRow(name).isValid()) << name.toStdString();
      } else {
        // An import stops with the file it was at.
        EXPECT_LE(uploads().size(), ticketsBefore + 1);
      }
    };
  };
  runHeldActionRounds(rows, screens);
}

TEST_F(DocumentListActions, AnActionWaitingWhenTheUserSignsOutOrSwitchesTheParishShowsNothingThere) {
  runHeldAnswerRounds({
      {"download link", communicator::DOC_QUERY_DOWNLOAD_TICKET,
       [this] { choose(QStringLiteral("Budget"), QStringLiteral("Download-Link kopieren")); }},
      {"import of three files", communicator::DOC_QUERY_UPLOAD_TICKET,
       [this] {
         dialogs_->picked.clear();
         for (const char* name : {"Eins.pdf", "Zwei.pdf", "Drei.pdf"}) {
           QFile file(dir_.filePath(QString::fromLatin1(name)));
           ASSERT_TRUE(file.open(QIODevice::WriteOnly));
           file.write("%PDF");
           dialogs_->picked << file.fileName();
         }
         choose(std::nullopt, QStringLiteral("Dokument importieren"));
       }},
      {"copy", communicator::DOC_COMMAND_DOCUMENT,
       [this] { choose(QStringLiteral("Budget"), QStringLiteral("Kopieren")); }},
      {"delete after the confirmation", communicator::DOC_COMMAND_DOCUMENT,
       [this] {
         answerDialogs({}, QStringLiteral("Löschen"));
         choose(QStringLiteral("Budget"), QStringLiteral("Löschen"));
       }},
      {"rename after the new name", communicator::DOC_COMMAND_DOCUMENT,
       [this] {
         answerDialogs(QStringLiteral("Budget 2025"), {});
         choose(QStringLiteral("Budget"), QStringLiteral("Umbenennen"));
       }},
      {"blank document after type and name", communicator::DOC_QUERY_UPLOAD_TICKET,
       [this] {
         AppDialog::setResponder([](AppDialog* dialog) {
           if (QAbstractButton* word = dialog->button(QStringLiteral("Word"))) return word->click();
           if (auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("documentNameField")))
             field->setText(QStringLiteral("Notiz"));
           if (QAbstractButton* create = dialog->button(QStringLiteral("Erstellen"))) create->click();
         });
         choose(std::nullopt, QStringLiteral("Leeres Dokument"));
       }},
      {"download", communicator::DOC_QUERY_DOWNLOAD_TICKET,
       [this] {
         dialogs_->saveTo = dir_.filePath(QStringLiteral("Gespeichert.pdf"));
         choose(QStringLiteral("Bericht.pdf"), QStringLiteral("Herunterladen"));
       }},
      {"web display", communicator::DOC_COMMAND_DOCUMENT,
       [this] {
         // Whichever way it stands: an answered round before switched it.
         QMenu* menu = rightClick(QStringLiteral("Budget"));
         ASSERT_NE(menu, nullptr);
         for (QAction* action : menu->actions())
           if (action->text().startsWith(QStringLiteral("Web-Darstellung"))) action->trigger();
         menu->hide();
       }},
      {"document moved onto a folder of the tree", communicator::DOC_COMMAND_DOCUMENT,
       [this] {
         ASSERT_TRUE(pumpUntil([&] { return list() && list()->rowCount() == 2; }, kWait));
         const ResultDocumentModel moving = list()->shownItems().back();
         answerDialogs({}, QStringLiteral("Verschieben"));
         ResultDragMimeData mime(moving.id, std::any(moving));
         expandTo(QStringLiteral("Vorlagen"));
         ASSERT_TRUE(
             pumpUntil([&] { return !tree()->visualRect(treeRow(QStringLiteral("Vorlagen"))).isEmpty(); }));
         const QPoint onto = tree()->visualRect(treeRow(QStringLiteral("Vorlagen"))).center();
         QDragEnterEvent enter(onto, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(tree()->viewport(), &enter);
         QDragMoveEvent move(onto, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(tree()->viewport(), &move);
         QDropEvent drop(onto, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(tree()->viewport(), &drop);
       }},
  });
}

// The same for the folders of the tree and the administration of a root folder: its rights and
// its shares.
TEST_F(DocumentListActions, AFolderActionWaitingWhenTheUserSignsOutOrSwitchesTheParishShowsNothingThere) {
  runHeldAnswerRounds({
      {"new folder", communicator::DOC_COMMAND_DOCUMENT_FOLDER,
       [this] {
         answerDialogs(QStringLiteral("Neu 2025"), {});
         chooseFromTreeMenu(QStringLiteral("2024"), QStringLiteral("Neuer Ordner"));
       }},
      {"folder renamed", communicator::DOC_COMMAND_DOCUMENT_FOLDER,
       [this] {
         answerDialogs(QStringLiteral("Neu 2025"), {});
         chooseFromTreeMenu(QStringLiteral("2024"), QStringLiteral("Umbenennen"));
       }},
      {"folder moved", communicator::DOC_COMMAND_DOCUMENT_FOLDER,
       [this] {
         answerDialogs({}, QStringLiteral("Verschieben"));
         const SuperNodeKey moved = tree()->treeModel()->nodeAt(treeRow(QStringLiteral("2024")))->key();
         const SuperNodeKey onto = tree()->treeModel()->nodeAt(treeRow(QStringLiteral("Personal")))->key();
         tree()->onMoveRequested(moved, onto);
       }},
      {"folder deleted", communicator::DOC_COMMAND_DOCUMENT_FOLDER,
       [this] {
         answerDialogs({}, QStringLiteral("Löschen"));
         chooseFromTreeMenu(QStringLiteral("2024"), QStringLiteral("Löschen"));
       }},
      {"folder released for the internal web display", communicator::DOC_COMMAND_DOCUMENT_FOLDER,
       [this] { chooseFromTreeMenu(QStringLiteral("2024"), QStringLiteral("Intern freigeben")); }},
      {"folder rights saved", communicator::DOC_COMMAND_FOLDER_USER_RIGHT,
       [this] {
         chooseFromTreeMenu(QStringLiteral("Verwaltung"), QStringLiteral("Berechtigungen"));
         FolderRightsContent* rights = nullptr;
         ASSERT_TRUE(pumpUntil(
             [&] {
               AppDialog* dialog = dialogNamed(QStringLiteral("folderRightsAppDialog"));
               rights = dialog ? dialog->findChild<FolderRightsContent*>() : nullptr;
               return rights && rights->userGrid()->isVisible() && rights->userGrid()->model()->rowCount() > 0;
             },
             kWait));
         QAbstractItemModel* users = rights->userGrid()->model();
         int reviewer = -1;
         for (int r = 0; r < users->rowCount(); ++r)
           if (users->index(r, 0).data().toString() == QStringLiteral("App Reviewer")) reviewer = r;
         ASSERT_GE(reviewer, 0);
         flipCell(rights->userGrid(), users->index(reviewer, 2));
         auto* save = rights->findChild<QPushButton*>(QStringLiteral("folderRightsSave"));
         ASSERT_TRUE(pumpUntil([&] { return save->isEnabled(); }, kWait));
         answerDialogs({}, QStringLiteral("Speichern"));
         QTest::mouseClick(save, Qt::LeftButton);
       }},
      {"share set", communicator::DOC_COMMAND_SHARED_ROOT_FOLDER_TENANT_OPTION,
       [this] {
         chooseFromTreeMenu(QStringLiteral("Verwaltung"), QStringLiteral("Freigaben"));
         QTableView* shares = nullptr;
         ASSERT_TRUE(pumpUntil(
             [&] {
               AppDialog* dialog = dialogNamed(QStringLiteral("tenantSharedAppDialog"));
               auto* content = dialog ? dialog->findChild<TenantSharedContent*>() : nullptr;
               shares = content ? content->list() : nullptr;
               return shares && shares->isVisible() && shares->model()->rowCount() == 1;
             },
             kWait));
         flipCell(shares, shares->model()->index(0, 1));
       }},
  });
}

// The same for the templates (a document made from one, and the template dialog's actions) and
// for uploading a working copy from the work in progress.
TEST_F(DocumentListActions, ATemplateOrWorkingCopyActionWaitingWhenTheUserSignsOutOrSwitchesTheParishShowsNothingThere) {
  runHeldAnswerRounds({
      {"document from a template", communicator::DOC_COMMAND_CREATE_DOCUMENT_FROM_TEMPLATE,
       [this] {
         choose(std::nullopt, QStringLiteral("Dokument aus Vorlage erstellen"));
         ASSERT_TRUE(
             pumpUntil([] { return dialogNamed(QStringLiteral("createFromTemplateDialog")) != nullptr; }, kWait));
         auto* content = dialogNamed(QStringLiteral("createFromTemplateDialog"))
                             ->findChild<DocumentCreateFromTemplateContent*>();
         ASSERT_NE(content, nullptr);
         QListWidget* templates = content->templateList();
         ASSERT_TRUE(pumpUntil([&] { return templates->count() == 1; }, kWait));
         QTest::mouseClick(templates->viewport(), Qt::LeftButton, {},
                           templates->visualItemRect(templates->item(0)).center());
         auto* next = content->findChild<QPushButton*>(QStringLiteral("createFromTemplateNext"));
         ASSERT_TRUE(pumpUntil([&] { return next->isEnabled(); }, kWait));
         QTest::mouseClick(next, Qt::LeftButton);
         content->nameField()->setText(QStringLiteral("Aus Vorlage"));
         QTest::keyClick(content->nameField(), Qt::Key_Return);
       }},
      {"template uploaded", communicator::DOC_QUERY_UPLOAD_TICKET,
       [this] {
         QFile file(dir_.filePath(QStringLiteral("Notiz.dotx")));
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         file.write("PK template");
         file.close();
         dialogs_->picked = {file.fileName()};
         ASSERT_NE(openTemplates(), nullptr);
         QTest::mouseClick(dialogNamed(QStringLiteral("documentTemplateAppDialog"))
                               ->findChild<QToolButton*>(QStringLiteral("documentTemplateImport")),
                           Qt::LeftButton);
       }},
      {"blank template", communicator::DOC_QUERY_UPLOAD_TICKET,
       [this] {
         ASSERT_NE(openTemplates(), nullptr);
         AppDialog::setResponder([](AppDialog* dialog) {
           if (QAbstractButton* word = dialog->button(QStringLiteral("Word"))) return word->click();
           auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("documentNameField"));
           if (!field) return;
           field->setText(QStringLiteral("Notiz"));
           if (auto* question = qobject_cast<AppDialog*>(field->window()))
             question->button(QStringLiteral("Erstellen"))->click();
         });
         QTest::mouseClick(dialogNamed(QStringLiteral("documentTemplateAppDialog"))
                               ->findChild<QToolButton*>(QStringLiteral("documentTemplateCreateBlank")),
                           Qt::LeftButton);
       }},
      {"template copied", communicator::DOC_COMMAND_DOCUMENT,
       [this] { chooseTemplateEntry(QStringLiteral("Kopieren")); }},
      {"template deleted", communicator::DOC_COMMAND_DOCUMENT,
       [this] {
         answerDialogs({}, QStringLiteral("Löschen"));
         chooseTemplateEntry(QStringLiteral("Löschen"));
       }},
      {"template renamed", communicator::DOC_COMMAND_DOCUMENT,
       [this] {
         answerDialogs(QStringLiteral("Notiz"), {});
         chooseTemplateEntry(QStringLiteral("Umbenennen"));
       }},
      {"template downloaded", communicator::DOC_QUERY_DOWNLOAD_TICKET,
       [this] {
         dialogs_->saveTo = dir_.filePath(QStringLiteral("Briefvorlage.dotx"));
         chooseTemplateEntry(QStringLiteral("Herunterladen"));
       }},
      {"working copy uploaded from the work in progress", communicator::DOC_QUERY_UPLOAD_TICKET,
       [this] {
         // The working copy of Budget, changed on disk.
         backend().files().setContent(102, QByteArray("PK budget"));
         // Edited once this round's opening has put the copy in place (an earlier round's opening
         // is listed already), and without its watch, whose timers would report the edit as a save.
         const qsizetype openedBefore = opener_->opened.size();
         choose(QStringLiteral("Budget"), QStringLiteral("Öffnen"));
         ASSERT_TRUE(pumpUntil([&] { return opener_->opened.size() > openedBefore; }, kWait));
         run(container().future(documentWorkingCopyActionsProvider))->watches().disposeDocument(102, false);
         QFile copy(opener_->opened.back());
         ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
         copy.write("PK budget changed at " + QByteArray::number(uploads().size()));
         copy.close();
         clickMain(QStringLiteral("In Arbeit"));
         DocumentSyncOverview* overview = nullptr;
         ASSERT_TRUE(pumpUntil(
             [&] {
               for (QWidget* top : QApplication::topLevelWidgets())
                 if (auto* found = top->isVisible() ? top->findChild<DocumentSyncOverview*>() : nullptr)
                   overview = found;
               return overview && overview->table()->model()->rowCount() > 0;
             },
             kWait));
         // The row of Budget (a copy left by another action may be listed too).
         QTableView* rows = overview->table();
         int budget = -1;
         for (int r = 0; r < rows->model()->rowCount(); ++r)
           if (rows->model()->index(r, 0).data(Qt::UserRole).toLongLong() == 102) budget = r;
         ASSERT_GE(budget, 0);
         QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                           rows->visualRect(rows->model()->index(budget, 0)).center());
         QPushButton* upload = overview->actionButton(QStringLiteral("syncUploadLocal"));
         ASSERT_TRUE(pumpUntil([&] { return upload->isVisible() && upload->isEnabled(); }, kWait))
             << "selected " << overview->selectedItem().has_value() << " state "
             << (overview->selectedItem() ? static_cast<int>(overview->selectedItem()->state) : -1) << " document "
             << (overview->selectedItem() && overview->selectedItem()->document.has_value());
         answerDialogs({}, QStringLiteral("Hochladen"));
         QTest::mouseClick(upload, Qt::LeftButton);
       }},
  });
}

// The same for a document opened in its application (its download held; and the question about a
// copy changed on both sides), a save of an open copy that the file watcher reports, and a
// directory dropped on the list: no file opens, nothing is asked and no progress shows there.
TEST_F(DocumentListActions,
       AWorkingCopyOrFolderTransferWaitingWhenTheUserSignsOutOrSwitchesTheParishShowsNothingThere) {
  runHeldAnswerRounds({
      {"document opened", communicator::DOC_QUERY_DOWNLOAD_TICKET,
       [this] {
         backend().files().setContent(102, QByteArray("PK budget"));
         choose(QStringLiteral("Budget"), QStringLiteral("Öffnen"));
       },
       [this] { removeBudgetCopy(); }},
      {"document opened whose copy and server version both changed", communicator::DOC_QUERY_DOCUMENT_BY_ID,
       [this] { choose(QStringLiteral("Budget"), QStringLiteral("Öffnen")); },
       [this] {
         removeBudgetCopy();
         const QString copy = openBudgetCopy();
         // The copy is edited without its watch; another user saves a new version meanwhile.
         run(container().future(documentWorkingCopyActionsProvider))->watches().disposeDocument(102, false);
         writeCopy(copy, "PK budget edited here");
         auto record = *backend().store().find(101, QStringLiteral("documents"), 102);
         record.insert("changedDate", QStringLiteral("1790000000000"));
         record.insert("changedUserId", 2);
         record.insert("changedUserName", QStringLiteral("Beat Keller"));
         backend().store().upsert(101, QStringLiteral("documents"), record);
       }},
      {"save of an open copy that the file watcher reports", communicator::DOC_QUERY_DOCUMENT_BY_ID,
       [this] {
         writeCopy(opener_->opened.back(), "PK budget saved by its application");
         // The application closes the file: the watch reports its last save.
         run(container().future(documentWorkingCopyActionsProvider))->watches().disposeDocument(102, true);
       },
       [this] {
         removeBudgetCopy();
         openBudgetCopy();
       }},
      {"directory dropped on the list", communicator::DOC_COMMAND_DOCUMENT_FOLDER,
       [this] {
         QDir(dir_.path()).mkpath(QStringLiteral("Paket"));
         for (const char* name : {"Eins.pdf", "Zwei.pdf", "Drei.pdf"})
           writeCopy(dir_.filePath(QStringLiteral("Paket/") + QString::fromLatin1(name)), "%PDF");
         dropOnList({QUrl::fromLocalFile(dir_.filePath(QStringLiteral("Paket")))});
       }},
      {"directory imported through the tree", communicator::DOC_COMMAND_DOCUMENT_FOLDER,
       [this] {
         QDir(dir_.path()).mkpath(QStringLiteral("Paket"));
         for (const char* name : {"Eins.pdf", "Zwei.pdf"})
           writeCopy(dir_.filePath(QStringLiteral("Paket/") + QString::fromLatin1(name)), "%PDF");
         dialogs_->directoryTo = dir_.filePath(QStringLiteral("Paket"));
         answerDialogs({}, QStringLiteral("Importieren"));
         chooseFromTreeMenu(QStringLiteral("2024"), QStringLiteral("Importieren"));
       }},
      {"folder exported through the tree", communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT,
       [this] {
         QDir(dir_.path()).mkpath(QStringLiteral("Ausgabe"));
         dialogs_->directoryTo = dir_.filePath(QStringLiteral("Ausgabe"));
         chooseFromTreeMenu(QStringLiteral("2024"), QStringLiteral("Exportieren"));
       }},
  });
}

}  // namespace
}  // namespace velmora::test
