/*
 * Runs the whole application against the fake backend and drives its documents tab the way a user
 * would. RecordingOpener takes the place of the desktop file opener and only records paths.
 * DocumentsAppFixture signs a user in during SetUp, and openDocuments waits for the tree to load.
 * The helpers look up visible widgets by object name below root_, walk the SuperTreeModel
 * depth-first, and expand ancestors through the tree controller before clicking or sending
 * context-menu events. Dialogs are answered through AppDialog's static responder, which TearDown
 * clears. Recorded backend calls are unpacked into protobuf messages, so a test can check what the
 * UI sent.
 */
#pragma once
// The whole application signed in against the fake backend, on the documents tab, with what a
// test needs to act as the user: the tree's rows, the list's rows, the command-bar buttons and
// answers for the dialogs, and what reached the fake backend.

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTest>

#include "app/app_road_fixture.h"
#include "core/shell/app_message/app_message_provider.h"
#include "document.pb.h"
#include "modules/documents/presentation/command_bar/document_command_bars.h"
#include "modules/documents/presentation/documents_shell.h"
#include "modules/documents/presentation/drawer/document_drawer.h"
#include "modules/documents/presentation/drawer/document_tree_ui_provider.h"
#include "modules/documents/presentation/results/document_result_view.h"
#include "modules/documents/sync/working_copy_opener.h"
#include "platform/router/router.h"
#include "shared/controls/super_commandbar/super_commandbar.h"
#include "shared/controls/super_commandbar/widgets/super_commandbar_item.h"
#include "shared/controls/super_context_menu/controller/super_context_menu_controller.h"
#include "shared/controls/super_treeview/super_tree_model.h"
#include "shared/controls/super_treeview/super_treeview.h"
#include "shared/dialogs/app_dialog.h"
#include "testing/fake_backend/fault_injector.h"
#include "wire/any_packing.h"

namespace velmora::test {

// Opens nothing; remembers what the application asked to open. With `failure` set it answers
// as the desktop does when it cannot open the file (no application for its type, say).
class RecordingOpener final : public WorkingCopyOpener {
 public:
  // Every path the application asks to open is appended here.
  QStringList opened;
  // While this is unset, open returns a default Result.
  std::optional<ResultType> failure;
  // The coroutine never suspends: it records the file and completes at once with co_return.
  QCoro::Task<Result> open(QString file) override {
    opened << file;
    Result result;
    if (failure) {
      result.type = *failure;
      result.message = QStringLiteral("Unable to detect a launcher");
    }
    co_return result;
  }
};

class DocumentsAppFixture : public AppRoadFixture {
 protected:
  void SetUp() override {
    AppRoadFixture::SetUp();
    // Tokens are stored before any test opens the application, so it starts signed in.
    storeTokensOf(QStringLiteral("anna.muster"));
  }
  void TearDown() override {
    // The responder is static on AppDialog; clearing it before the base teardown keeps a lambda
    // that captures this from outliving the fixture.
    AppDialog::setResponder(nullptr);
    AppRoadFixture::TearDown();
  }

  void openDocuments() {
    ASSERT_TRUE(openAppOnTab(AppTabId::documents));
    // The active tenant id is dereferenced without a check, so the shell must have one once the
    // tab is open.
    tenant_ = *shell()->activeTenantId();
    // The "Verwaltung" row appearing is taken as the tree being loaded. On timeout, the whole tree
    // is dumped into the failure message.
    ASSERT_TRUE(pumpUntil([&] { return treeRow(QStringLiteral("Verwaltung")).isValid(); }, 10000))
        << dumpTree();
  }

  // Returns the first visible child of type W under root_. An empty name matches every child of
  // that type.
  template <typename W>
  W* shown(const QString& name = {}) const {
    for (W* widget : root_->findChildren<W*>(name))
      if (widget->isVisible()) return widget;
    return nullptr;
  }
  SuperTreeView* tree() const {
    auto* drawer = shown<DocumentDrawer>(QStringLiteral("document_drawer_view"));
    return drawer ? drawer->treeView() : nullptr;
  }
  // Returns null unless both the result view and its inner list view are visible.
  DocumentResultView::ListView* list() const {
    auto* view = shown<DocumentResultView>(QStringLiteral("document_result_view"));
    return view && view->resultView()->isVisible() ? view->resultView() : nullptr;
  }
  QStringList listTitles() const {
    QStringList titles;
    if (auto* view = list())
      for (const ResultDocumentModel& item : view->shownItems()) titles << item.title;
    return titles;
  }
  // A depth-first search returns the first row with that title in pre-order. It gives an invalid
  // index when the title is absent or there is no tree.
  QModelIndex treeRow(const QString& title, const QModelIndex& parent = {}) const {
    SuperTreeModel* model = tree() ? tree()->treeModel() : nullptr;
    if (!model) return {};
    for (int row = 0; row < model->rowCount(parent); ++row) {
      const QModelIndex index = model->index(row, 0, parent);
      if (const SuperTreeNode* node = model->nodeAt(index); node && node->title == title) return index;
      if (const QModelIndex below = treeRow(title, index); below.isValid()) return below;
    }
    return {};
  }
  // Each level is indented by two more spaces, so nesting can be read in a failure message.
  std::string dumpTree(const QModelIndex& parent = {}, int depth = 0) const {
    SuperTreeModel* model = tree() ? tree()->treeModel() : nullptr;
    if (!model) return "<no tree>";
    std::string out;
    for (int row = 0; row < model->rowCount(parent); ++row) {
      const QModelIndex index = model->index(row, 0, parent);
      out += "\n" + std::string(depth * 2, ' ') + model->nodeAt(index)->title.toStdString();
      out += dumpTree(index, depth + 1);
    }
    return out;
  }
  // Opens the node of the row, as its chevron does.
  void expandNode(const QModelIndex& index) {
    const SuperTreeNode* node = tree()->treeModel()->nodeAt(index);
    // The node is toggled only while it is collapsed, so calling this again never closes it.
    if (node && !node->isExpanded) tree()->treeController()->toggleExpanded(node->key());
  }
  // Opens every node above the row so that it shows.
  void expandTo(const QString& title) {
    ASSERT_TRUE(treeRow(title).isValid()) << title.toStdString() << dumpTree();
    // Ancestors are gathered from the row upwards as keys, then expanded from the top down, so
    // each parent opens before its child. Each node is looked up again by key with nodePtr instead
    // of keeping model indexes across model changes.
    std::vector<SuperNodeKey> above;
    for (QModelIndex up = treeRow(title).parent(); up.isValid(); up = up.parent())
      above.push_back(tree()->treeModel()->nodeAt(up)->key());
    for (auto it = above.rbegin(); it != above.rend(); ++it) {
      const SuperTreeNode* node = tree()->treeController()->nodePtr(*it);
      if (node && !node->isExpanded) tree()->treeController()->toggleExpanded(*it);
    }
  }
  void clickTreeRow(const QString& title) {
    expandTo(title);
    // The test waits until the row has a non-empty visual rect, meaning it is laid out, before
    // clicking its centre.
    ASSERT_TRUE(pumpUntil([&] { return !tree()->visualRect(treeRow(title)).isEmpty(); }))
        << title.toStdString();
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualRect(treeRow(title)).center());
  }
  void clickListRow(const QString& title) {
    ASSERT_TRUE(pumpUntil([&] { return listTitles().contains(title); }, 10000))
        << listTitles().join('|').toStdString();
    // The position in listTitles is used as the row for rowRect, so shownItems must be in row
    // order.
    const int row = static_cast<int>(listTitles().indexOf(title));
    QTest::mouseClick(list()->listView()->viewport(), Qt::LeftButton, {}, list()->rowRect(row).center());
  }
  // The button of a command-bar action as shown now, or null.
  QAbstractButton* barButton(const QString& barName, const QString& caption) const {
    // The bar is found through its holder's object name, and the button through its visible
    // caption.
    auto* holder = shown<QWidget>(barName);
    auto* bar = holder ? holder->findChild<SuperCommandbar*>() : nullptr;
    if (!bar) return nullptr;
    for (SuperCommandbarItem* item : bar->items()) {
      auto* button = item->control() ? qobject_cast<QAbstractButton*>(item->control()) : nullptr;
      if (button && button->isVisible() && button->text() == caption) return button;
    }
    return nullptr;
  }
  QAbstractButton* mainButton(const QString& caption) const {
    return barButton(QStringLiteral("documentsMainCommandBar"), caption);
  }
  bool mainEnabled(const QString& caption) const {
    QAbstractButton* button = mainButton(caption);
    return button && button->isEnabled();
  }
  // Clicks the main bar's action once it is shown and enabled (the page is built afresh when the
  // location follows the list).
  void clickMain(const QString& caption) {
    // A button fetched earlier may belong to a page that has since been rebuilt, so the button is
    // fetched again after the wait.
    ASSERT_TRUE(pumpUntil([&] { return mainEnabled(caption); })) << caption.toStdString();
    mainButton(caption)->click();
  }
  // Chooses an entry of the add action's split menu in the main bar ("Aus Vorlage erstellen").
  void chooseAddMenuEntry(const QString& entry) {
    // "Leeres Dokument" is the caption of the add action that owns the split menu; the wait allows
    // up to 15 s.
    ASSERT_TRUE(pumpUntil([&] { return mainEnabled(QStringLiteral("Leeres Dokument")); }, 15000));
    auto* bar = shown<QWidget>(QStringLiteral("documentsMainCommandBar"))->findChild<SuperCommandbar*>();
    SuperCommandbarItem* add = nullptr;
    for (SuperCommandbarItem* item : bar->items())
      if (item->action()->label == QStringLiteral("Leeres Dokument")) add = item;
    ASSERT_NE(add, nullptr);
    // The split menu is opened at once, and if several entries share the text, the last one is
    // taken.
    add->openSplitMenuNow();
    ASSERT_NE(add->openSplitMenu(), nullptr);
    QAction* chosen = nullptr;
    for (QAction* action : add->openSplitMenu()->actions())
      if (action->text() == entry) chosen = action;
    ASSERT_NE(chosen, nullptr) << entry.toStdString();
    chosen->trigger();
    // The menu is hidden after the trigger so that it does not stay open for later steps.
    add->openSplitMenu()->hide();
  }
  // Answers the next dialogs: an input dialog gets the text and OK, any other the button.
  void answerDialogs(const QString& text, const QString& button) {
    // Replaces any earlier responder, including the admin fixture's queue. answered_ counts every
    // dialog shown, even when no button was found.
    AppDialog::setResponder([this, text, button](AppDialog* dialog) {
      ++answered_;
      // Input dialogs are recognised by their field named "inputDialogField"; they get the text
      // and OK, and the button argument is ignored.
      if (auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("inputDialogField"))) {
        field->setText(text);
        if (QAbstractButton* ok = dialog->button(QStringLiteral("OK"))) ok->click();
        return;
      }
      if (QAbstractButton* b = dialog->button(button)) b->click();
    });
  }
  // Keeps recorded DOC_COMMAND_DOCUMENT_FOLDER calls with the given operation and drops any whose
  // payload does not unpack.
  std::vector<document::ProtoDocumentFolder> folderCommands(communicator::ProtoOperation operation) {
    std::vector<document::ProtoDocumentFolder> sent;
    for (const fake::RecordedCall& call :
         backend().recorder().callsWithAction(communicator::DOC_COMMAND_DOCUMENT_FOLDER)) {
      if (!call.command || call.command->operation() != operation) continue;
      document::ProtoDocumentFolder folder;
      if (proto::tryUnpackInto(call.command->data(), &folder)) sent.push_back(folder);
    }
    return sent;
  }
  std::vector<document::ProtoDocument> documentCommands(communicator::ProtoOperation operation) {
    std::vector<document::ProtoDocument> sent;
    for (const fake::RecordedCall& call :
         backend().recorder().callsWithAction(communicator::DOC_COMMAND_DOCUMENT)) {
      if (!call.command || call.command->operation() != operation) continue;
      document::ProtoDocument document;
      if (proto::tryUnpackInto(call.command->data(), &document)) sent.push_back(document);
    }
    return sent;
  }
  // Returns true if any recorded stream query for documents by folder asked for folderId.
  bool documentsQueried(int64_t folderId) {
    for (const fake::RecordedCall& call :
         backend().recorder().callsWithAction(communicator::DOC_QUERY_STREAM_DOCUMENTS_BY_FOLDER))
      if (document::ProtoDocumentsByFolderRequest request;
          call.query && proto::tryUnpackInto(call.query->data(), &request) && request.folderid() == folderId)
        return true;
    return false;
  }
  // Picks the entry of the tree's context menu opened on the row.
  void chooseFromTreeMenu(const QString& row, const QString& entry) {
    expandTo(row);
    ASSERT_TRUE(pumpUntil([&] { return !tree()->visualRect(treeRow(row)).isEmpty(); })) << row.toStdString();
    const QRect rect = tree()->visualRect(treeRow(row));
    // A synthetic context-menu event with the Mouse reason, at the row's centre and with its
    // global position mapped, is sent synchronously to the viewport.
    QContextMenuEvent event(QContextMenuEvent::Mouse, rect.center(),
                            tree()->viewport()->mapToGlobal(rect.center()));
    QApplication::sendEvent(tree()->viewport(), &event);
    // The menu may appear later, so the test waits for ContextMenuPresenter to report it open.
    ASSERT_TRUE(pumpUntil([] { return ContextMenuPresenter::openMenu() != nullptr; }));
    QMenu* menu = ContextMenuPresenter::openMenu();
    QAction* chosen = nullptr;
    // Every entry text is collected for the failure message; if several entries match, the last
    // one is used.
    QStringList seen;
    for (QAction* action : menu->actions()) {
      seen << action->text();
      if (action->text() == entry) chosen = action;
    }
    ASSERT_NE(chosen, nullptr) << entry.toStdString() << " in " << seen.join('|').toStdString();
    chosen->trigger();
    menu->hide();
  }
  // The open dialog of that name, or null.
  static AppDialog* dialogNamed(const QString& name) {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<AppDialog*>(top);
          dialog && dialog->objectName() == name && dialog->isVisible())
        return dialog;
    return nullptr;
  }
  // Whether no dialog of the application is open (dialogs are windows of their own).
  static bool noDialogShown() {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (qobject_cast<AppDialog*>(top) && top->isVisible()) return false;
    return true;
  }
  // The router's current location.
  QString location() const { return root_->app()->router()->location(); }

  // Set by openDocuments from the shell's active tenant.
  int64_t tenant_ = 0;
  int answered_ = 0;  // dialogs answered by answerDialogs
};

}  // namespace velmora::test
