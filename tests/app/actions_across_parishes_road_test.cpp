// Every action of the modules' command bars, drawers and context menus, after the screens were
// shown in one parish and the user went to the other parish and back: clicked there, each still
// opens its dialog or sends its command under the parish shown. A view the switch replaced must not
// keep (or take along when it goes) what the new view's actions do.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QListView>
#include <QMenu>
#include <QTest>
#include <functional>
#include <string>

#include "app/app_road_fixture.h"
#include "core/services/system/file_import_service.h"
#include "core/shell/app_message/app_message_provider.h"
#include "modules/documents/presentation/command_bar/document_command_bars.h"
#include "modules/documents/presentation/drawer/document_drawer.h"
#include "modules/documents/presentation/results/document_result_view.h"
#include "modules/events/presentation/drawer/events_drawer_provider.h"
#include "modules/events/presentation/main/events_main_commandbar.h"
#include "modules/events/state/events_calendar_controller.h"
#include "modules/key_management/presentation/command_bar/key_management_command_bars.h"
#include "modules/key_management/presentation/settings/key_settings_slide_in.h"
#include "modules/worktime/presentation/command_bar/worktime_command_bars.h"
#include "platform/router/after_frame.h"
#include "shared/controls/super_commandbar/super_commandbar.h"
#include "shared/controls/super_commandbar/widgets/overflow_menu_button.h"
#include "shared/controls/super_commandbar/widgets/super_commandbar_item.h"
#include "shared/controls/super_context_menu/controller/super_context_menu_controller.h"
#include "shared/controls/super_treeview/super_tree_model.h"
#include "shared/controls/super_treeview/super_treeview.h"
#include "shared/dialogs/app_dialog.h"
#include "testing/fake_backend/call_recorder.h"

namespace velmora::test {
namespace {

// What a parish of anna.muster holds that the rows act on.
struct Parish {
  int64_t id;
  QString rootFolder;
  QString folder;    // below the root folder
  QString document;  // in `folder`
};
const Parish kFirst{101, QStringLiteral("Verwaltung"), QStringLiteral("Protokolle"),
                    QStringLiteral("Protokoll Januar")};
const Parish kSecond{102, QStringLiteral("Sekretariat"), QStringLiteral("Korrespondenz"),
                     QStringLiteral("Brief an Bistum")};

// Opens no file dialog; notes which one was asked for.
class AskedFileDialogs final : public NativeFileDialogs {
 public:
  QStringList asked;
  QCoro::Task<FileDialogOutcome> openFiles(const AcceptedTypeGroup&, bool) override {
    asked << QStringLiteral("open");
    co_return FileDialogOutcome{};
  }
  QCoro::Task<FileDialogOutcome> saveFile(const QString&, const QList<AcceptedTypeGroup>&) override {
    asked << QStringLiteral("save");
    co_return FileDialogOutcome{};
  }
  QCoro::Task<FileDialogOutcome> directory(const QString& confirm) override {
    asked << QStringLiteral("directory ") + confirm;
    co_return FileDialogOutcome{};
  }
};

class ActionsAcrossParishes : public AppRoadFixture {
 public:
  void SetUp() override {
    AppRoadFixture::SetUp();
    storeTokensOf(QStringLiteral("anna.muster"));
    FileImportService::setDialogs(fileDialogs_);
    // Every dialog an action opens is noted and cancelled.
    AppDialog::setResponder([this](AppDialog* dialog) {
      dialogs_ << dialog->windowTitle();
      dialog->reject();
    });
  }
  void TearDown() override {
    AppDialog::setResponder(nullptr);
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<AppDialog*>(top); dialog && dialog->isVisible()) dialog->reject();
    AppRoadFixture::TearDown();
    FileImportService::setDialogs(nullptr);
  }

  template <typename W>
  W* shown(const QString& name = {}) const {
    for (W* widget : root_->findChildren<W*>(name))
      if (widget->isVisible()) return widget;
    return nullptr;
  }

  // The shown control of a command-bar action, enabled.
  QWidget* barControl(const QString& bar, CommandBarKey key) const {
    SuperCommandbar* commandBar = shownBar(bar);
    SuperCommandbarItem* item = commandBar ? commandBar->itemFor(key) : nullptr;
    QWidget* control = item ? item->control() : nullptr;
    return control && control->isVisible() && control->isEnabled() ? control : nullptr;
  }
  SuperCommandbar* shownBar(const QString& bar) const {
    auto* holder = shown<QWidget>(bar);
    return holder ? holder->findChild<SuperCommandbar*>() : nullptr;
  }
  // The bar's overflow button, shown, when the action is in its menu and can be pressed there.
  QAbstractButton* overflowFor(const QString& bar, CommandBarKey key) const {
    SuperCommandbar* commandBar = shownBar(bar);
    SuperCommandBarController* controller = commandBar ? commandBar->controller() : nullptr;
    if (!controller || controller->isLayoutPending() || !commandBar->overflowButton()->isVisible())
      return nullptr;
    const CommandBarActionPtr action = controller->getActionByKey(key);
    return action && action->isInOverflowMenu && action->isVisible && action->isEnabled && action->onPressed
               ? commandBar->overflowButton()
               : nullptr;
  }
  // Clicks the action: its own button, or its entry in the bar's overflow menu (which runs its own
  // event loop while open, so the pick is queued before the click).
  void clickBar(const QString& bar, CommandBarKey key) {
    QWidget* control = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
      return (control = barControl(bar, key)) != nullptr || overflowFor(bar, key) != nullptr;
    })) << bar.toStdString()
        << " " << key.value();
    if (control) {
      QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(control->width() / 4, control->height() / 2));
      return;
    }
    OverflowMenuButton* overflow = shownBar(bar)->overflowButton();
    QStringList seen;
    bool picked = false;
    int turns = 0;
    std::function<void()> pick = [&] {
      QMenu* menu = overflow ? overflow->overflowMenu() : nullptr;
      if (!menu) return;
      if (!menu->isVisible()) {
        if (++turns < 100000) QMetaObject::invokeMethod(qApp, pick, Qt::QueuedConnection);
        return;
      }
      for (SuperCommandbarItem* entry : overflow->entries()) {
        seen << QString::number(entry->action()->key.value());
        if (entry->action()->key != key) continue;
        if (auto* button = qobject_cast<QAbstractButton*>(entry->control()); button && button->isEnabled()) {
          picked = true;
          QTest::mouseClick(button, Qt::LeftButton);
          return;
        }
      }
      menu->close();
    };
    QMetaObject::invokeMethod(qApp, pick, Qt::QueuedConnection);
    QTest::mouseClick(overflow, Qt::LeftButton);
    ASSERT_TRUE(picked) << bar.toStdString() << " " << key.value()
                        << " not in the overflow menu: " << seen.join('|').toStdString();
  }
  // Opens the split menu of the action and clicks its entry.
  void chooseSplit(const QString& bar, CommandBarKey key, const QString& entry) {
    ASSERT_TRUE(pumpUntil([&] { return barControl(bar, key) != nullptr; })) << bar.toStdString();
    SuperCommandbarItem* item = shown<QWidget>(bar)->findChild<SuperCommandbar*>()->itemFor(key);
    item->openSplitMenuNow();
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(item->openSplitMenu(), entry));
  }
  static void chooseFromMenu(QMenu* menu, const QString& entry) {
    ASSERT_TRUE(pumpUntil([&] { return menu && menu->isVisible(); }));
    QStringList seen;
    for (QAction* action : menu->actions()) {
      seen << action->text();
      if (action->text() == entry && action->isEnabled()) {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        return;
      }
    }
    FAIL() << entry.toStdString() << " not in " << seen.join('|').toStdString();
  }
  // A right click at the point of the widget, and the entry of the menu it opens.
  static void chooseFromContextMenuOf(QWidget* target, QPoint at, const QString& entry) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    ASSERT_TRUE(pumpUntil([] { return ContextMenuPresenter::openMenu() != nullptr; })) << entry.toStdString();
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(ContextMenuPresenter::openMenu(), entry));
  }

  // The documents tab's tree and list.
  SuperTreeView* tree() const {
    auto* drawer = shown<DocumentDrawer>(QStringLiteral("document_drawer_view"));
    return drawer ? drawer->treeView() : nullptr;
  }
  QModelIndex treeRow(const QString& title) const { return tree() ? rowIn(tree(), title) : QModelIndex(); }
  static QModelIndex rowIn(SuperTreeView* view, const QString& title, const QModelIndex& parent = {}) {
    SuperTreeModel* model = view->treeModel();
    if (!model) return {};
    for (int row = 0; row < model->rowCount(parent); ++row) {
      const QModelIndex index = model->index(row, 0, parent);
      if (const SuperTreeNode* node = model->nodeAt(index); node && node->title == title) return index;
      if (const QModelIndex below = rowIn(view, title, index); below.isValid()) return below;
    }
    return {};
  }
  // The row of the tree in sight, its nodes above opened.
  QRect treeRowRect(const QString& title) {
    if (!pumpUntil([&] { return treeRow(title).isValid(); })) return {};
    std::vector<SuperNodeKey> above;
    for (QModelIndex up = treeRow(title).parent(); up.isValid(); up = up.parent())
      above.push_back(tree()->treeModel()->nodeAt(up)->key());
    for (auto it = above.rbegin(); it != above.rend(); ++it)
      if (const SuperTreeNode* node = tree()->treeController()->nodePtr(*it); node && !node->isExpanded)
        tree()->treeController()->toggleExpanded(*it);
    QRect rect;
    pumpUntil([&] { return !(rect = tree()->visualRect(treeRow(title))).isEmpty(); });
    return rect;
  }
  void chooseFromTreeMenu(const QString& row, const QString& entry) {
    const QRect rect = treeRowRect(row);
    ASSERT_FALSE(rect.isEmpty()) << row.toStdString();
    ASSERT_NO_FATAL_FAILURE(chooseFromContextMenuOf(tree()->viewport(), rect.center(), entry));
  }
  DocumentResultView::ListView* documentList() const {
    for (auto* view : root_->findChildren<DocumentResultView*>(QStringLiteral("document_result_view")))
      if (view->isVisible() && view->resultView()->isVisible()) return view->resultView();
    return nullptr;
  }
  int documentRow(const QString& title) const {
    DocumentResultView::ListView* list = documentList();
    if (!list) return -1;
    const auto& items = list->shownItems();
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].title == title) return static_cast<int>(i);
    return -1;
  }
  // The parish's folder chosen in the tree and its document in the list.
  void selectFolder(const Parish& parish) {
    const QRect rect = treeRowRect(parish.folder);
    ASSERT_FALSE(rect.isEmpty()) << parish.folder.toStdString();
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, rect.center());
  }
  void selectDocument(const Parish& parish) {
    ASSERT_NO_FATAL_FAILURE(selectFolder(parish));
    ASSERT_TRUE(pumpUntil([&] { return documentRow(parish.document) >= 0; }))
        << parish.document.toStdString();
    DocumentResultView::ListView* list = documentList();
    QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, {},
                      list->rowRect(documentRow(parish.document)).center());
  }
  void chooseFromDocumentMenu(const Parish& parish, const QString& entry) {
    ASSERT_NO_FATAL_FAILURE(selectDocument(parish));
    ASSERT_TRUE(pumpUntil([&] { return documentRow(parish.document) >= 0; }));
    DocumentResultView::ListView* list = documentList();
    ASSERT_NO_FATAL_FAILURE(chooseFromContextMenuOf(
        list->listView()->viewport(), list->rowRect(documentRow(parish.document)).center(), entry));
  }

  // The first key of the key drawer's list, and an entry of its menu.
  void chooseFromKeyMenu(const QString& entry) {
    QListView* keys = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
      keys = shown<QListView>(QStringLiteral("keyManagementKeyTiles"));
      return keys && keys->model()->rowCount() > 0;
    }));
    const QRect rect = keys->visualRect(keys->model()->index(0, 0));
    ASSERT_NO_FATAL_FAILURE(chooseFromContextMenuOf(keys->viewport(), rect.center(), entry));
  }

  // A node of the work-time drawer's tree, clicked.
  void chooseWorktimeNode(const QString& title) {
    SuperTreeView* view = nullptr;
    QModelIndex index;
    ASSERT_TRUE(pumpUntil([&] {
      view = shown<SuperTreeView>(QStringLiteral("worktimeTree"));
      index = view ? rowIn(view, title) : QModelIndex();
      return index.isValid() && !view->visualRect(index).isEmpty();
    })) << title.toStdString();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
  }

  bool messageShown(const QString& text) {
    for (const auto& message : container().read(appMessageBusProvider))
      if (message.message == text) return true;
    return false;
  }

  bool keySettingsShown() const {
    for (KeySettingsSlideIn* panel : root_->window()->findChildren<KeySettingsSlideIn*>())
      if (panel->isVisible()) return true;
    return false;
  }

  // The first day the calendar shows in the parish (its page).
  std::optional<QDate> calendarDay() {
    return container().read(calendarControllerProvider(*shell()->activeTenantId()))->displayDate();
  }

  // The events drawer in overlay mode (its switch toggled with Space, as the keyboard does): only
  // there are overlays added.
  void overlayModeOn() {
    const int64_t tenant = *shell()->activeTenantId();
    const auto on = [&] {
      const auto drawer = container().read(eventsDrawerProvider(tenant));
      return drawer.valueOrNull() && drawer.valueOrNull()->showRoomOverlay;
    };
    if (on()) return;
    QCheckBox* toggle = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
      SuperCommandbar* commandBar = shownBar(QStringLiteral("eventsDrawerCommandBar"));
      SuperCommandbarItem* item =
          commandBar ? commandBar->itemFor(EventDrawerCommandKey::isOverlaySwitch) : nullptr;
      toggle = item ? qobject_cast<QCheckBox*>(item->control()) : nullptr;
      return toggle && toggle->isVisible() && toggle->isEnabled();
    }));
    toggle->setFocus();
    QTest::keyClick(toggle, Qt::Key_Space);
    ASSERT_TRUE(pumpUntil(on));
  }

  // The module's page, its tab selected unless it shows already (a click on the shown tab folds
  // its drawer away or back).
  void showTab(AppTabId tab) {
    if (!root_->app()->router()->location().startsWith(appTabLocation(tab))) {
      ASSERT_TRUE(selectTab(tab));
    }
  }

  void switchTo(int64_t parish) {
    container().notifier(sessionManagerProvider).setActiveTenant(parish);
    // The parish's own tab and page come back after the switch's frame: the rows start on them.
    ASSERT_TRUE(pumpUntil([&] {
      return shell()->activeTenantId() == std::optional<int64_t>(parish) && !shell()->isRestoring();
    }));
  }

  // Whatever is still open of the last row: its menus and dialogs.
  void closeLeftovers() {
    for (int turn = 0; turn < 3; ++turn) {
      platform::pumpAfterFrame();
      QCoreApplication::processEvents();
    }
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<AppDialog*>(top); dialog && dialog->isVisible()) dialog->reject();
      if (auto* panel = qobject_cast<KeySettingsSlideIn*>(top); panel && panel->isVisible()) panel->close();
    }
    for (KeySettingsSlideIn* panel : root_->window()->findChildren<KeySettingsSlideIn*>())
      if (panel->isVisible()) panel->close();
    pumpUntil([] {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<AppDialog*>(top) && top->isVisible()) return false;
      return true;
    });
  }

  std::shared_ptr<AskedFileDialogs> fileDialogs_ = std::make_shared<AskedFileDialogs>();
  QStringList dialogs_;
  std::optional<QDate> dayBefore_;
};

using Act = std::function<void(ActionsAcrossParishes&, const Parish&)>;

// One action of a bar, a drawer or a menu, and what shows that it acted: the dialog it opened (its
// title, or any dialog when empty), the file dialog it asked for, the command it sent under the
// parish, or what `acted` sees.
struct ActionRow {
  const char* name;
  AppTabId tab;
  Act act;
  std::optional<QString> dialog = std::nullopt;
  std::optional<QString> fileDialog = std::nullopt;
  std::optional<int> sent = std::nullopt;
  std::function<bool(ActionsAcrossParishes&)> acted = {};
  // Set before the action: what `acted` compares with.
  std::function<void(ActionsAcrossParishes&)> before = {};
};

const QString kDocumentBar = QStringLiteral("documentsMainCommandBar");
const QString kFolderBar = QStringLiteral("documentDrawerCommandBar");

Act bar(QString name, CommandBarKey key) {
  return [name, key](ActionsAcrossParishes& road, const Parish&) { road.clickBar(name, key); };
}
Act onDocument(CommandBarKey key) {
  return [key](ActionsAcrossParishes& road, const Parish& parish) {
    ASSERT_NO_FATAL_FAILURE(road.selectDocument(parish));
    road.clickBar(kDocumentBar, key);
  };
}
// The main bar's add action of a work-time page, its node chosen in the drawer first.
Act worktimeBar(QString node, CommandBarKey key) {
  return [node, key](ActionsAcrossParishes& road, const Parish&) {
    ASSERT_NO_FATAL_FAILURE(road.chooseWorktimeNode(node));
    road.clickBar(QStringLiteral("worktimeMainCommandBar"), key);
  };
}
Act folderMenu(QString entry, bool root = false) {
  return [entry, root](ActionsAcrossParishes& road, const Parish& parish) {
    road.chooseFromTreeMenu(root ? parish.rootFolder : parish.folder, entry);
  };
}
Act documentMenu(QString entry) {
  return [entry](ActionsAcrossParishes& road, const Parish& parish) {
    road.chooseFromDocumentMenu(parish, entry);
  };
}

std::vector<ActionRow> actionRows() {
  using DK = DocumentMainCommandKey;
  const auto keyBar = [](bool drawer, KeyManagementCommandKey key) {
    return bar(drawer ? QStringLiteral("keyManagementDrawerCommandBar")
                      : QStringLiteral("keyManagementMainCommandBar"),
               key);
  };
  return {
      // Documents: the drawer's bar, the main bar and its split menu, the tree's and the list's menus.
      {"folder bar: new folder", AppTabId::documents, bar(kFolderBar, DocumentDrawerCommandKey::addFolder),
       QStringLiteral("Neuer Ordner")},
      {"document bar: blank document", AppTabId::documents, bar(kDocumentBar, DK::addFile)},
      {"document bar: import document", AppTabId::documents,
       [](ActionsAcrossParishes& road, const Parish&) {
         road.chooseSplit(kDocumentBar, DK::addFile, QStringLiteral("Dokument importieren"));
       },
       std::nullopt, QStringLiteral("open")},
      {"document bar: from template", AppTabId::documents,
       [](ActionsAcrossParishes& road, const Parish&) {
         road.chooseSplit(kDocumentBar, DK::addFile, QStringLiteral("Aus Vorlage erstellen"));
       }},
      {"document bar: in progress", AppTabId::documents, bar(kDocumentBar, DK::inProgress)},
      {"document bar: rename", AppTabId::documents, onDocument(DK::renameFile)},
      {"document bar: delete", AppTabId::documents, onDocument(DK::removeFile)},
      {"document bar: copy", AppTabId::documents, onDocument(DK::copyFile), std::nullopt, std::nullopt,
       communicator::DOC_COMMAND_DOCUMENT},
      {"folder menu: new folder", AppTabId::documents, folderMenu(QStringLiteral("Neuer Ordner")),
       QStringLiteral("Neuer Ordner")},
      {"folder menu: rename", AppTabId::documents, folderMenu(QStringLiteral("Umbenennen")),
       QStringLiteral("Ordner umbenennen")},
      {"folder menu: import", AppTabId::documents, folderMenu(QStringLiteral("Importieren")), std::nullopt,
       QStringLiteral("directory Importieren")},
      {"folder menu: export", AppTabId::documents, folderMenu(QStringLiteral("Exportieren")), std::nullopt,
       QStringLiteral("directory Exportieren")},
      {"folder menu: delete", AppTabId::documents, folderMenu(QStringLiteral("Löschen")),
       QStringLiteral("Ordner löschen?")},
      {"folder menu: shares", AppTabId::documents, folderMenu(QStringLiteral("Freigaben"), true)},
      {"folder menu: permissions", AppTabId::documents, folderMenu(QStringLiteral("Berechtigungen"))},
      {"folder menu: templates", AppTabId::documents, folderMenu(QStringLiteral("Vorlagen verwalten"))},
      {"folder menu: share internally", AppTabId::documents, folderMenu(QStringLiteral("Intern freigeben")),
       std::nullopt, std::nullopt, communicator::DOC_COMMAND_DOCUMENT_FOLDER},
      {"folder menu: share publicly", AppTabId::documents, folderMenu(QStringLiteral("Öffentlich freigeben")),
       std::nullopt, std::nullopt, communicator::DOC_COMMAND_DOCUMENT_FOLDER},
      {"document menu: import", AppTabId::documents, documentMenu(QStringLiteral("Dokument importieren")),
       std::nullopt, QStringLiteral("open")},
      {"document menu: blank document", AppTabId::documents, documentMenu(QStringLiteral("Leeres Dokument"))},
      {"document menu: from template", AppTabId::documents,
       documentMenu(QStringLiteral("Dokument aus Vorlage erstellen"))},
      {"document menu: rename", AppTabId::documents, documentMenu(QStringLiteral("Umbenennen"))},
      {"document menu: delete", AppTabId::documents, documentMenu(QStringLiteral("Löschen"))},
      {"document menu: copy", AppTabId::documents, documentMenu(QStringLiteral("Kopieren")), std::nullopt,
       std::nullopt, communicator::DOC_COMMAND_DOCUMENT},
      // Events: the main bar and the drawer's bar.
      {"events bar: new appointment", AppTabId::events,
       bar(QStringLiteral("eventsMainCommandBar"), EventContentCommandKey::newAppointmentButton)},
      {"events bar: next", AppTabId::events,
       bar(QStringLiteral("eventsMainCommandBar"), EventContentCommandKey::nextButton), std::nullopt,
       std::nullopt, std::nullopt,
       [](ActionsAcrossParishes& road) { return road.calendarDay() != road.dayBefore_; },
       [](ActionsAcrossParishes& road) { road.dayBefore_ = road.calendarDay(); }},
      {"events drawer bar: add overlay", AppTabId::events,
       [](ActionsAcrossParishes& road, const Parish&) {
         ASSERT_NO_FATAL_FAILURE(road.overlayModeOn());
         road.clickBar(QStringLiteral("eventsDrawerCommandBar"), EventDrawerCommandKey::addOverlay);
       }},
      // Work time: the drawer's and the main bar's add actions.
      {"work time drawer bar: hours", AppTabId::worktime,
       bar(QStringLiteral("worktimeDrawerCommandBar"), WorktimeDrawerCommandKey::addHour)},
      {"work time bar: holiday", AppTabId::worktime,
       worktimeBar(QStringLiteral("Ferien"), WorktimeMainCommandKey::addHoliday)},
      {"work time bar: absence", AppTabId::worktime,
       worktimeBar(QStringLiteral("Absenzen"), WorktimeMainCommandKey::addAbsence)},
      // Key management: both bars and the key's menu.
      {"key drawer bar: new key set", AppTabId::keyManagement, keyBar(true, KeyManagementCommandKey::addKey)},
      {"key bar: export", AppTabId::keyManagement, keyBar(false, KeyManagementCommandKey::exportKeys),
       std::nullopt, std::nullopt, communicator::KEY_QUERY_AUSGABEN_LIST_EXCEL},
      {"key bar: settings", AppTabId::keyManagement, keyBar(false, KeyManagementCommandKey::settings),
       std::nullopt, std::nullopt, std::nullopt,
       [](ActionsAcrossParishes& road) { return road.keySettingsShown(); }},
      {"key menu: edit", AppTabId::keyManagement,
       [](ActionsAcrossParishes& road, const Parish&) {
         road.chooseFromKeyMenu(QStringLiteral("Bearbeiten"));
       }},
      // A key with open distributions is not deleted: the warning says so instead of the question.
      {"key menu: delete", AppTabId::keyManagement,
       [](ActionsAcrossParishes& road, const Parish&) { road.chooseFromKeyMenu(QStringLiteral("Löschen")); },
       std::nullopt, std::nullopt, std::nullopt,
       [](ActionsAcrossParishes& road) {
         return road.dialogs_.contains(QStringLiteral("Schlüsselsatz löschen")) ||
                road.messageShown(
                    QStringLiteral("Schlüssel mit offenen Ausgaben können nicht gelöscht werden."));
       }},
  };
}

// The screens shown in the first parish, then the other one and back: in each, every action acts
// for the parish shown.
TEST_F(ActionsAcrossParishes, EveryActionActsAfterASwitchToTheOtherParishAndBack) {
  openApp();
  ASSERT_TRUE(pumpUntil([&] { return shellFrameShown() && shell()->activeTenantId() == kFirst.id; }));
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  for (const AppTabId tab : {AppTabId::members, AppTabId::events, AppTabId::documents, AppTabId::worktime,
                             AppTabId::keyManagement, AppTabId::dashboard, AppTabId::documents}) {
    ASSERT_TRUE(selectTab(tab));
    ASSERT_NO_FATAL_FAILURE(closeLeftovers());
  }
  ASSERT_TRUE(pumpUntil([&] { return treeRow(kFirst.folder).isValid(); }));

  const std::vector<ActionRow> rows = actionRows();
  for (const Parish& parish : {kSecond, kFirst}) {
    ASSERT_NO_FATAL_FAILURE(switchTo(parish.id));
    for (const ActionRow& row : rows) {
      SCOPED_TRACE(std::string(row.name) + " in parish " + std::to_string(parish.id));
      ASSERT_NO_FATAL_FAILURE(showTab(row.tab));
      dialogs_.clear();
      fileDialogs_->asked.clear();
      const qint64 mark =
          backend().recorder().calls().empty() ? 0 : backend().recorder().calls().back().sequence;
      if (row.before) row.before(*this);
      // A row whose widget cannot be reached fails there and leaves the next rows to run.
      row.act(*this, parish);
      const auto sentUnderParish = [&] {
        for (const fake::RecordedCall& call : backend().recorder().callsWithAction(*row.sent))
          if (call.sequence > mark && call.header("tenant-id") == std::to_string(parish.id)) return true;
        return false;
      };
      const bool acted = pumpUntil([&] {
        if (row.acted) return row.acted(*this);
        if (row.sent) return sentUnderParish();
        if (row.fileDialog) return fileDialogs_->asked.contains(*row.fileDialog);
        return !dialogs_.isEmpty() && (!row.dialog || dialogs_.contains(*row.dialog));
      });
      EXPECT_TRUE(acted) << "dialogs: " << dialogs_.join('|').toStdString()
                         << "; file dialogs: " << fileDialogs_->asked.join('|').toStdString();
      ASSERT_NO_FATAL_FAILURE(closeLeftovers());
    }
  }
}

}  // namespace
}  // namespace velmora::test
