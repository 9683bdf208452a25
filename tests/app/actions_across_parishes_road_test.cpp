// Every action of the modules' command bars, drawers and context menus, after the screens were
// shown in one parish and the user went to the other parish and back: clicked there, each still
// opens its dialog or sends its command under the parish shown. A view the switch replaced must not
// keep (or take along when it goes) what the new view's actions do.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QJsonObject>
#include <QListView>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <functional>
#include <string>

#include "app/app_road_fixture.h"
#include "core/services/system/file_import_service.h"
#include "core/shell/app_message/app_message_provider.h"
#include "core/utils/app_time.h"
#include "modules/documents/presentation/command_bar/document_command_bars.h"
#include "modules/documents/presentation/drawer/document_drawer.h"
#include "modules/documents/presentation/results/document_result_view.h"
#include "modules/documents/sync/working_copy_opener.h"
#include "modules/events/presentation/drawer/events_drawer_provider.h"
#include "modules/events/presentation/main/events_main_commandbar.h"
#include "modules/events/state/events_calendar_controller.h"
#include "modules/key_management/presentation/command_bar/key_management_command_bars.h"
#include "modules/key_management/presentation/results/key_management_result_view.h"
#include "modules/key_management/presentation/settings/key_settings_slide_in.h"
#include "modules/key_management/state/key_management_drawer_notifier.h"
#include "modules/worktime/presentation/command_bar/worktime_command_bars.h"
#include "modules/worktime/presentation/tabs/worktime_entries_tab.h"
#include "platform/router/after_frame.h"
#include "platform/time/clock.h"
#include "shared/components/app_switch.h"
#include "shared/controls/super_commandbar/super_commandbar.h"
#include "shared/controls/super_commandbar/widgets/overflow_menu_button.h"
#include "shared/controls/super_commandbar/widgets/super_commandbar_item.h"
#include "shared/controls/super_context_menu/controller/super_context_menu_controller.h"
#include "shared/controls/super_treeview/super_tree_model.h"
#include "shared/controls/super_treeview/super_treeview.h"
#include "shared/dialogs/app_dialog.h"
#include "testing/fake_backend/call_recorder.h"
#include "testing/fake_backend/demo_data.h"

namespace velmora::test {
namespace {

// What a parish of anna.muster holds that the rows act on.
struct Parish {
  int64_t id;
  QString rootFolder;
  QString folder;    // below the root folder
  QString document;  // in `folder`
  QString key;       // handed out
};
const Parish kFirst{101, QStringLiteral("Verwaltung"), QStringLiteral("Protokolle"),
                    QStringLiteral("Protokoll Januar"), QStringLiteral("HS-01")};
const Parish kSecond{102, QStringLiteral("Sekretariat"), QStringLiteral("Korrespondenz"),
                     QStringLiteral("Brief an Bistum"), QStringLiteral("PS-31")};

// A key of each parish without distributions: its menu may deactivate it.
const QString kFreeKey = QStringLiteral("PR-99");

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

// Opens nothing; notes the working copies handed to it.
class NotedOpener final : public WorkingCopyOpener {
 public:
  QStringList opened;
  QCoro::Task<Result> open(QString file) override {
    opened << file;
    co_return Result{};
  }
};

class ActionsAcrossParishes : public AppRoadFixture {
 public:
  using AppRoadFixture::container;
  using AppRoadFixture::shell;
  // What the demo lacks for some rows: in each parish an entry of today that may still change, a
  // key without distributions, and in the second parish a key handed out.
  void prepareDemo(fake::DemoData& data) override {
    AppRoadFixture::prepareDemo(data);
    auto& second = data.tenantCollections[static_cast<int>(kSecond.id)];
    second[QStringLiteral("hours")].append(QJsonObject{{"id", 9102},
                                                       {"userId", 4711},
                                                       {"date", "2025-03-25T23:00:00Z"},
                                                       {"workHours", 2.0},
                                                       {"status", "erfasst"},
                                                       {"projectName", "Jugendarbeit"}});
    // The week shows the days with required hours; the years step between those with a balance.
    for (const char* day : {"2025-03-23T23:00:00Z", "2025-03-24T23:00:00Z", "2025-03-25T23:00:00Z",
                            "2025-03-26T23:00:00Z", "2025-03-27T23:00:00Z"})
      second[QStringLiteral("requiredHours")].append(
          QJsonObject{{"userId", 4711}, {"workTimeInPercent", 50.0}, {"date", day}, {"requiredHours", 4.2}});
    // Both parishes have balances of this year, the one before and the one after, so that a year
    // page steps forward and back (the first parish's demo has the two earlier ones).
    const std::pair<Parish, const char*> balances[] = {{kFirst, "2025-12-31T23:00:00Z"},
                                                       {kSecond, "2023-12-31T23:00:00Z"},
                                                       {kSecond, "2024-12-31T23:00:00Z"},
                                                       {kSecond, "2025-12-31T23:00:00Z"}};
    for (const auto& [parish, year] : balances)
      data.tenantCollections[static_cast<int>(parish.id)][QStringLiteral("yearBalances")].append(QJsonObject{
          {"userId", 4711},
          {"perYearId",
           9000 + data.tenantCollections[static_cast<int>(parish.id)][QStringLiteral("yearBalances")].size()},
          {"requiredHolidayHours", 84.0},
          {"balanceHolidayHours", 4.2},
          {"perYearDate", year},
          {"perId", 4711}});
    for (const Parish& parish : {kFirst, kSecond})
      data.tenantCollections[static_cast<int>(parish.id)][QStringLiteral("keys")].append(
          QJsonObject{{"schluesselId", static_cast<qint64>(parish.id) * 10},
                      {"schluesselHaken", 9},
                      {"schluesselNummer", kFreeKey},
                      {"txtIdTyp", 50},
                      {"pfarreiId", static_cast<qint64>(parish.id)},
                      {"schluesselActiv", 1},
                      {"schluesselAnzahl", 1},
                      {"ts", "AQ=="}});
    data.tenantCollections[static_cast<int>(kSecond.id)][QStringLiteral("keyDistributions")].append(
        QJsonObject{{"schluesselausgabeId", 21},
                    {"pfarreiId", 102},
                    {"keyId", 21},
                    {"schluesselId", 21},
                    {"schluesselausgabeLaufnummer", 1},
                    {"txtIdBenutzungsart", 60},
                    {"schluesselausgabeAusgabe", "638401536000000000"},
                    {"schluesselausgabeZurueck", "0"},
                    {"schluesselausgabeVorname", "Rita"},
                    {"schluesselausgabeNachname", "Frei"},
                    {"ts", "AQ=="}});
  }
  void SetUp() override {
    AppRoadFixture::SetUp();
    // The demo's work-time entries of the day may still be changed: "now" is the morning after them.
    clock_.setNow(AppTime::parse(QStringLiteral("2025-03-26T10:00:00")).toUtc());
    AppTime::setClock(&clock_);
    storeTokensOf(QStringLiteral("anna.muster"));
    WorkingCopyOpener::installForApplication(opener_);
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
    WorkingCopyOpener::installForApplication(nullptr);
    AppTime::setClock(nullptr);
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
  // event loop while open, so the pick is queued before the click). A bar still laying out its
  // actions may take the action out of the menu while it opens: it is then looked for again.
  void clickBar(const QString& bar, CommandBarKey key) {
    QStringList seen;
    for (int attempt = 0; attempt < 3; ++attempt) {
      QWidget* control = nullptr;
      ASSERT_TRUE(pumpUntil([&] {
        return (control = barControl(bar, key)) != nullptr || overflowFor(bar, key) != nullptr;
      })) << bar.toStdString()
          << " " << key.value();
      if (control) {
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(control->width() / 4, control->height() / 2));
        return;
      }
      if (pickFromOverflow(bar, key, seen)) return;
    }
    FAIL() << bar.toStdString() << " " << key.value()
           << " not in the overflow menu: " << seen.join('|').toStdString();
  }
  bool pickFromOverflow(const QString& bar, CommandBarKey key, QStringList& seen) {
    OverflowMenuButton* overflow = shownBar(bar)->overflowButton();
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
    // A pick still queued (the menu did not open) must not run once this frame is gone.
    turns = 100000;
    QCoreApplication::processEvents();
    return picked;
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

  // The row of the shown list showing `text` (the first row for none), in sight.
  QRect listRow(const QString& list, const QString& text = {}) const {
    auto* view = shown<QListView>(list);
    if (!view) return {};
    for (int row = 0; row < view->model()->rowCount(); ++row) {
      const QModelIndex index = view->model()->index(row, 0);
      if (!text.isEmpty() && index.data().toString() != text) continue;
      view->scrollTo(index);
      return view->visualRect(index);
    }
    return {};
  }
  // A row of a list of the key management (the first unless named), and an entry of its menu.
  void chooseFromListMenu(const QString& list, const QString& entry, const QString& row = {}) {
    QRect rect;
    ASSERT_TRUE(pumpUntil([&] { return !(rect = listRow(list, row)).isEmpty(); }))
        << list.toStdString() << " " << row.toStdString();
    ASSERT_NO_FATAL_FAILURE(
        chooseFromContextMenuOf(shown<QListView>(list)->viewport(), rect.center(), entry));
  }
  void chooseFromKeyMenu(const QString& entry, const QString& key = {}) {
    chooseFromListMenu(QStringLiteral("keyManagementKeyTiles"), entry, key);
  }
  void chooseFromCardMenu(const QString& entry) {
    chooseFromListMenu(QStringLiteral("keyManagementCards"), entry);
  }
  // The key's tile, clicked.
  void chooseKey(const QString& key) {
    QRect rect;
    ASSERT_TRUE(
        pumpUntil([&] { return !(rect = listRow(QStringLiteral("keyManagementKeyTiles"), key)).isEmpty(); }));
    QTest::mouseClick(shown<QListView>(QStringLiteral("keyManagementKeyTiles"))->viewport(), Qt::LeftButton,
                      {}, rect.center());
  }
  // The key management's state in the parish shown (a copy: the read value is a temporary).
  std::optional<KeyManagementDrawerState> keyState() {
    const auto value = container().read(keyManagementDrawerProvider(*shell()->activeTenantId()));
    return value.valueOrNull() ? std::optional(*value.valueOrNull()) : std::nullopt;
  }
  // The distribution of the first card.
  std::optional<int64_t> firstCard() const {
    auto* cards = shown<QListView>(QStringLiteral("keyManagementCards"));
    auto* model = cards ? dynamic_cast<KeyCardModel*>(cards->model()) : nullptr;
    const KeyCardRow* row = model ? model->rowAt(0) : nullptr;
    return row && row->distribution ? std::optional<int64_t>(row->distribution->schluesselausgabeId)
                                    : std::nullopt;
  }
  // The chosen key and distribution, for a failure's message.
  QString keyNote() {
    const std::optional<KeyManagementDrawerState> state = keyState();
    if (!state) return QStringLiteral("no state");
    const auto number = [](std::optional<int64_t> value) {
      return value ? QString::number(*value) : QStringLiteral("none");
    };
    const std::optional<KeyDistribution>& chosen = state->selectedDistribution;
    return QStringLiteral("key ") +
           number(state->selectedKey ? std::optional(state->selectedKey->schluesselId) : std::nullopt) +
           QStringLiteral(", distribution ") +
           number(chosen ? std::optional(chosen->schluesselausgabeId) : std::nullopt) +
           QStringLiteral(" of key ") + number(chosen ? std::optional(chosen->schluesselId) : std::nullopt) +
           (state->isDraftNewDistribution ? QStringLiteral(" drafted") : QString()) +
           QStringLiteral(", first card ") + number(firstCard());
  }
  std::optional<int64_t> selectedDistribution() {
    const std::optional<KeyManagementDrawerState> state = keyState();
    return state && state->selectedDistribution
               ? std::optional<int64_t>(state->selectedDistribution->schluesselausgabeId)
               : std::nullopt;
  }

  // The first entry of the day on the work-time page's grid, and an entry of its menu.
  void chooseFromHourMenu(const QString& entry) {
    ASSERT_NO_FATAL_FAILURE(chooseWorktimeNode(QStringLiteral("Erfassen")));
    QTableView* grid = nullptr;
    QRect rect;
    ASSERT_TRUE(pumpUntil([&] {
      grid = shown<QTableView>(QStringLiteral("worktimeEntriesGrid"));
      rect = grid && grid->model()->rowCount() > 0 ? grid->visualRect(grid->model()->index(0, 1)) : QRect();
      return !rect.isEmpty();
    }));
    ASSERT_NO_FATAL_FAILURE(chooseFromContextMenuOf(grid->viewport(), rect.center(), entry));
  }

  // The shown dropdown of a bar's action, enabled.
  QComboBox* barDropdown(const QString& bar, CommandBarKey key) const {
    SuperCommandbar* commandBar = shownBar(bar);
    SuperCommandbarItem* item = commandBar ? commandBar->itemFor(key) : nullptr;
    auto* combo = item ? qobject_cast<QComboBox*>(item->control()) : nullptr;
    return combo && combo->isVisible() && combo->isEnabled() && combo->count() > 1 ? combo : nullptr;
  }
  // The next entry of the dropdown (the one before at its end), chosen with the arrow keys.
  void chooseOtherEntry(const QString& bar, CommandBarKey key) {
    QComboBox* combo = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (combo = barDropdown(bar, key)) != nullptr; }))
        << bar.toStdString() << " " << key.value();
    combo->setFocus();
    QTest::keyClick(combo, combo->currentIndex() + 1 < combo->count() ? Qt::Key_Down : Qt::Key_Up);
  }
  // A day of the next month in the date picker of the bar's action.
  void pickDate(const QString& bar, CommandBarKey key) {
    ASSERT_NO_FATAL_FAILURE(clickBar(bar, key));
    SuperCommandbarItem* item = shownBar(bar)->itemFor(key);
    QTableView* days = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
      QWidget* popup = item->openDatePicker();
      auto* calendar = popup && popup->isVisible() ? popup->findChild<QCalendarWidget*>() : nullptr;
      days = calendar ? calendar->findChild<QTableView*>() : nullptr;
      return days && days->isVisible();
    }));
    // The grid's last day is always one of the month after the one shown.
    const QModelIndex last =
        days->model()->index(days->model()->rowCount() - 1, days->model()->columnCount() - 1);
    QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualRect(last).center());
  }
  // The label and the chosen entry of a bar's action, as the bar has them.
  QString barState(const QString& bar, CommandBarKey key) const {
    SuperCommandbar* commandBar = shownBar(bar);
    SuperCommandBarController* controller = commandBar ? commandBar->controller() : nullptr;
    const CommandBarActionPtr action = controller ? controller->getActionByKey(key) : nullptr;
    if (!action) return {};
    return action->label + QLatin1Char('|') + QString::number(action->dropdownSelectedId.value_or(-1)) +
           QLatin1Char('|') + QString::number(action->isVisible);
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

  // The first (or last) shown widget of that name clicked (or given the key).
  void clickShown(const QString& name, std::optional<Qt::Key> key = std::nullopt, bool last = false) {
    QWidget* target = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
      target = nullptr;
      for (QWidget* widget : root_->findChildren<QWidget*>(name))
        if (widget->isVisible() && (!target || last)) target = widget;
      return target && target->isEnabled();
    })) << name.toStdString();
    if (key) {
      target->setFocus();
      QTest::keyClick(target, *key);
    } else {
      QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(target->width() / 2, target->height() / 2));
    }
  }
  // A navigation action of the work-time page of the node, pressed once the page's bar shows the
  // label it changes (what the label showed then is what the action must change).
  void navigateWorktime(const QString& node, CommandBarKey key, CommandBarKey label) {
    const QString bar = QStringLiteral("worktimeMainCommandBar");
    ASSERT_NO_FATAL_FAILURE(chooseWorktimeNode(node));
    ASSERT_TRUE(pumpUntil([&] { return barState(bar, label).endsWith(QStringLiteral("|1")); }))
        << node.toStdString() << " " << label.value();
    before_ = barState(bar, label);
    clickBar(bar, key);
  }
  // The key management's switch between active records and all.
  void switchKeyMode() {
    ActiveDataViewModeSwitch* modes = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
      auto* bar = shown<KeyManagementMainCommandBar>();
      modes = bar ? bar->modeSwitch() : nullptr;
      return modes && modes->isVisible() && modes->switchButton()->isEnabled();
    }));
    QTest::mouseClick(modes->switchButton(), Qt::LeftButton);
  }

  int selectedOverlay() {
    return container().notifier(eventsDrawerProvider(*shell()->activeTenantId())).selectedOverlayId();
  }
  // An overlay of the parish chosen in the drawer's chooser, in overlay mode.
  void chooseOverlay() {
    ASSERT_NO_FATAL_FAILURE(overlayModeOn());
    if (selectedOverlay() != 0) return;
    ASSERT_NO_FATAL_FAILURE(
        chooseOtherEntry(QStringLiteral("eventsDrawerCommandBar"), EventDrawerCommandKey::overlayDropdown));
    ASSERT_TRUE(pumpUntil([&] { return selectedOverlay() != 0; }));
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
  std::shared_ptr<NotedOpener> opener_ = std::make_shared<NotedOpener>();
  platform::FakeClock clock_;
  QStringList dialogs_;
  std::optional<QDate> dayBefore_;
  // What a row's probe showed before the action, and at the last look after it.
  QString before_;
  QString after_;
};

using Act = std::function<void(ActionsAcrossParishes&, const Parish&)>;

// One action of a bar, a drawer or a menu, and what shows that it acted: the dialog it opened (its
// title, or any dialog when empty), the file dialog it asked for, the command it sent under the
// parish (and then the file dialog, when it asks for one with the answer), or what `acted` sees.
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
Act hourMenu(QString entry) {
  return [entry](ActionsAcrossParishes& road, const Parish&) { road.chooseFromHourMenu(entry); };
}
Act cardMenu(QString entry) {
  return [entry](ActionsAcrossParishes& road, const Parish&) { road.chooseFromCardMenu(entry); };
}
// An action of the work-time page's bar, its node chosen in the drawer first.
Act onWorktimePage(QString node, Act act) {
  return [node, act](ActionsAcrossParishes& road, const Parish& parish) {
    ASSERT_NO_FATAL_FAILURE(road.chooseWorktimeNode(node));
    act(road, parish);
  };
}

using Probe = std::function<QString(ActionsAcrossParishes&)>;
// A row whose action shows by what the probe sees changing.
ActionRow changing(const char* name, AppTabId tab, Act act, Probe probe) {
  return {name,
          tab,
          std::move(act),
          std::nullopt,
          std::nullopt,
          std::nullopt,
          [probe](ActionsAcrossParishes& road) {
            road.after_ = probe(road);
            return road.after_ != road.before_;
          },
          [probe](ActionsAcrossParishes& road) { road.before_ = probe(road); }};
}
Probe barProbe(QString name, CommandBarKey key) {
  return [name, key](ActionsAcrossParishes& road) { return road.barState(name, key); };
}
Probe calendarProbe() {
  return [](ActionsAcrossParishes& road) {
    const auto calendar = road.container().read(calendarControllerProvider(*road.shell()->activeTenantId()));
    return calendar->displayDate().value_or(QDate()).toString(Qt::ISODate) + QLatin1Char('|') +
           QString::number(static_cast<int>(calendar->view()));
  };
}

// The parish shown now.
const Parish& shownParish(ActionsAcrossParishes& road) {
  return road.shell()->activeTenantId() == std::optional<int64_t>(kFirst.id) ? kFirst : kSecond;
}
// The parish's document was fetched and handed to the opener.
bool documentOpened(ActionsAcrossParishes& road) {
  const QString file = shownParish(road).document + QStringLiteral(".docx");
  for (const QString& opened : road.opener_->opened)
    if (QFileInfo(opened).fileName() == file) return true;
  return false;
}
void noneOpened(ActionsAcrossParishes& road) {
  road.opener_->opened.clear();
}

// A new distribution of the key is being drafted.
bool draftFor(ActionsAcrossParishes& road, int64_t key) {
  const std::optional<KeyManagementDrawerState> state = road.keyState();
  return state && state->isDraftNewDistribution && state->selectedDistribution &&
         state->selectedDistribution->schluesselId == key;
}
int64_t freeKeyOf(ActionsAcrossParishes& road) {
  return *road.shell()->activeTenantId() * 10;
}

std::vector<ActionRow> actionRows() {
  using DK = DocumentMainCommandKey;
  const auto keyBar = [](bool drawer, KeyManagementCommandKey key) {
    return bar(drawer ? QStringLiteral("keyManagementDrawerCommandBar")
                      : QStringLiteral("keyManagementMainCommandBar"),
               key);
  };
  using EK = EventContentCommandKey;
  using WK = WorktimeMainCommandKey;
  const QString eventsBar = QStringLiteral("eventsMainCommandBar");
  const QString overlayBar = QStringLiteral("eventsDrawerCommandBar");
  const QString worktimeMain = QStringLiteral("worktimeMainCommandBar");
  const auto onOverlay = [overlayBar](EventDrawerCommandKey key) -> Act {
    return [overlayBar, key](ActionsAcrossParishes& road, const Parish&) {
      ASSERT_NO_FATAL_FAILURE(road.chooseOverlay());
      road.clickBar(overlayBar, key);
    };
  };
  // A navigation action of a work-time page, seen on the label it changes.
  const auto worktimeNav = [worktimeMain](const char* name, const char* node, WK key, WK label) {
    return changing(
        name, AppTabId::worktime,
        [node = QString::fromUtf8(node), key, label](ActionsAcrossParishes& road, const Parish&) {
          road.navigateWorktime(node, key, label);
        },
        barProbe(worktimeMain, label));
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
      {"document bar: open", AppTabId::documents, onDocument(DK::openFile), std::nullopt, std::nullopt,
       std::nullopt, documentOpened, noneOpened},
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
      {"document menu: open", AppTabId::documents, documentMenu(QStringLiteral("Öffnen")), std::nullopt,
       std::nullopt, std::nullopt, documentOpened, noneOpened},
      {"document menu: download", AppTabId::documents, documentMenu(QStringLiteral("Herunterladen")),
       std::nullopt, QStringLiteral("save")},
      {"document menu: web display", AppTabId::documents,
       documentMenu(QStringLiteral("Web-Darstellung (deaktiviert)")), std::nullopt, std::nullopt,
       communicator::DOC_COMMAND_DOCUMENT},
      {"document menu: copy download link", AppTabId::documents,
       documentMenu(QStringLiteral("Download-Link kopieren")), std::nullopt, std::nullopt,
       communicator::DOC_QUERY_DOWNLOAD_TICKET},
      // Events: the main bar and the drawer's bar.
      {"events bar: new appointment", AppTabId::events,
       bar(QStringLiteral("eventsMainCommandBar"), EventContentCommandKey::newAppointmentButton)},
      {"events bar: next", AppTabId::events,
       bar(QStringLiteral("eventsMainCommandBar"), EventContentCommandKey::nextButton), std::nullopt,
       std::nullopt, std::nullopt,
       [](ActionsAcrossParishes& road) { return road.calendarDay() != road.dayBefore_; },
       [](ActionsAcrossParishes& road) { road.dayBefore_ = road.calendarDay(); }},
      changing("events bar: today", AppTabId::events, bar(eventsBar, EK::todayButton), calendarProbe()),
      changing("events bar: previous", AppTabId::events, bar(eventsBar, EK::prevButton), calendarProbe()),
      changing(
          "events bar: date picker", AppTabId::events,
          [eventsBar](ActionsAcrossParishes& road, const Parish&) {
            road.pickDate(eventsBar, EK::calendarDatePicker);
          },
          calendarProbe()),
      changing(
          "events bar: view", AppTabId::events,
          [eventsBar](ActionsAcrossParishes& road, const Parish&) {
            road.chooseOtherEntry(eventsBar, EK::calendarModeDropdown);
          },
          calendarProbe()),
      {"events drawer bar: add overlay", AppTabId::events,
       [](ActionsAcrossParishes& road, const Parish&) {
         ASSERT_NO_FATAL_FAILURE(road.overlayModeOn());
         road.clickBar(QStringLiteral("eventsDrawerCommandBar"), EventDrawerCommandKey::addOverlay);
       }},
      {"events drawer bar: choose overlay", AppTabId::events,
       [overlayBar](ActionsAcrossParishes& road, const Parish&) {
         ASSERT_NO_FATAL_FAILURE(road.overlayModeOn());
         road.chooseOtherEntry(overlayBar, EventDrawerCommandKey::overlayDropdown);
       },
       std::nullopt, std::nullopt, std::nullopt,
       [](ActionsAcrossParishes& road) { return road.selectedOverlay() != 0; }},
      {"events drawer bar: edit overlay", AppTabId::events, onOverlay(EventDrawerCommandKey::updateOverlay),
       QStringLiteral("Overlay bearbeiten")},
      {"events drawer bar: delete overlay", AppTabId::events, onOverlay(EventDrawerCommandKey::deleteOverlay),
       QStringLiteral("Overlay löschen?")},
      // Work time: the drawer's and the main bar's add actions.
      {"work time drawer bar: hours", AppTabId::worktime,
       bar(QStringLiteral("worktimeDrawerCommandBar"), WorktimeDrawerCommandKey::addHour)},
      {"work time bar: holiday", AppTabId::worktime,
       worktimeBar(QStringLiteral("Ferien"), WorktimeMainCommandKey::addHoliday)},
      {"work time bar: absence", AppTabId::worktime,
       worktimeBar(QStringLiteral("Absenzen"), WorktimeMainCommandKey::addAbsence)},
      // The entries' menu, then the bar's navigation of each page.
      {"work time entry menu: edit", AppTabId::worktime, hourMenu(QStringLiteral("Bearbeiten")), std::nullopt,
       std::nullopt, std::nullopt,
       [](ActionsAcrossParishes& road) {
         for (const QString& title : road.dialogs_)
           if (title.startsWith(QStringLiteral("Stundeneintrag ändern ("))) return true;
         return false;
       }},
      {"work time entry menu: delete", AppTabId::worktime, hourMenu(QStringLiteral("Löschen")),
       QStringLiteral("Löschen bestätigen")},
      worktimeNav("work time bar: next day", "Erfassen", WK::dayNext, WK::dayLabel),
      worktimeNav("work time bar: today", "Erfassen", WK::dayToday, WK::dayLabel),
      worktimeNav("work time bar: previous day", "Erfassen", WK::dayPrevious, WK::dayLabel),
      changing("work time bar: day or week", AppTabId::worktime,
               onWorktimePage(QStringLiteral("Erfassen"),
                              [worktimeMain](ActionsAcrossParishes& road, const Parish&) {
                                road.chooseOtherEntry(worktimeMain, WK::toggleDayWeek);
                              }),
               barProbe(worktimeMain, WK::toggleDayWeek)),
      // The week's cards: a day's add button, an entry's tile opened and deleted.
      {"work time week: add on a day", AppTabId::worktime,
       [](ActionsAcrossParishes& road, const Parish&) { road.clickShown(QStringLiteral("dayCardAdd")); },
       std::nullopt, std::nullopt, std::nullopt,
       [](ActionsAcrossParishes& road) {
         for (const QString& title : road.dialogs_)
           if (title.startsWith(QStringLiteral("Stundeneintrag hinzufügen "))) return true;
         return false;
       }},
      {"work time week: open an entry", AppTabId::worktime,
       [](ActionsAcrossParishes& road, const Parish&) {
         road.clickShown(QStringLiteral("worktimeWeekEntryTile"));
       },
       std::nullopt, std::nullopt, std::nullopt,
       [](ActionsAcrossParishes& road) {
         for (const QString& title : road.dialogs_)
           if (title.startsWith(QStringLiteral("Stundeneintrag ändern ("))) return true;
         return false;
       }},
      {"work time week: delete an entry", AppTabId::worktime,
       [](ActionsAcrossParishes& road, const Parish&) {
         // The week's last entry: the first may be approved.
         ASSERT_NO_FATAL_FAILURE(
             road.clickShown(QStringLiteral("worktimeWeekEntryTile"), Qt::Key_Delete, true));
       },
       QStringLiteral("Löschen bestätigen")},
      worktimeNav("work time bar: next week", "Erfassen", WK::nextWeek, WK::weekLabel),
      worktimeNav("work time bar: current week", "Erfassen", WK::currentWeek, WK::weekLabel),
      worktimeNav("work time bar: previous week", "Erfassen", WK::previousWeek, WK::weekLabel),
      worktimeNav("work time bar: next year of work", "Arbeit", WK::nextYear, WK::yearLabel),
      worktimeNav("work time bar: previous year of work", "Arbeit", WK::previousYear, WK::yearLabel),
      worktimeNav("work time bar: next year of holidays", "Ferien", WK::nextYear, WK::yearLabel),
      worktimeNav("work time bar: previous year of holidays", "Ferien", WK::previousYear, WK::yearLabel),
      worktimeNav("work time bar: next year of absences", "Absenzen", WK::nextYear, WK::yearLabel),
      worktimeNav("work time bar: previous year of absences", "Absenzen", WK::previousYear, WK::yearLabel),
      // Key management: both bars and the key's menu.
      {"key drawer bar: new key set", AppTabId::keyManagement, keyBar(true, KeyManagementCommandKey::addKey)},
      {"key bar: export", AppTabId::keyManagement, keyBar(false, KeyManagementCommandKey::exportKeys),
       std::nullopt, QStringLiteral("save"), communicator::KEY_QUERY_AUSGABEN_LIST_EXCEL},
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
      // The first distribution's card: its form, its receipt, then it is taken back.
      {"key card menu: edit", AppTabId::keyManagement, cardMenu(QStringLiteral("Bearbeiten")), std::nullopt,
       std::nullopt, std::nullopt,
       [](ActionsAcrossParishes& road) {
         road.after_ = road.keyNote();
         return road.firstCard() && road.selectedDistribution() == road.firstCard() &&
                road.before_ != QString::number(*road.firstCard());
       },
       [](ActionsAcrossParishes& road) {
         road.before_ = QString::number(road.selectedDistribution().value_or(0));
       }},
      {"key card menu: receipt", AppTabId::keyManagement, cardMenu(QStringLiteral("Quittung herunterladen")),
       std::nullopt, QStringLiteral("save"), communicator::KEY_QUERY_RECEIPT_AUSGABE},
      {"key card menu: return", AppTabId::keyManagement, cardMenu(QStringLiteral("Zurücknehmen")),
       std::nullopt, std::nullopt, communicator::KEY_COMMAND_SCHLUESSEL_ZURUECKGEBEN},
      {"key menu: new distribution", AppTabId::keyManagement,
       [](ActionsAcrossParishes& road, const Parish&) {
         road.chooseFromKeyMenu(QStringLiteral("Neue Ausgabe"), kFreeKey);
       },
       std::nullopt, std::nullopt, std::nullopt,
       [](ActionsAcrossParishes& road) {
         road.after_ = road.keyNote();
         return draftFor(road, freeKeyOf(road));
       }},
      // The bar's new distribution is for the key chosen in the drawer.
      {"key bar: new distribution", AppTabId::keyManagement,
       [](ActionsAcrossParishes& road, const Parish& parish) {
         ASSERT_NO_FATAL_FAILURE(road.chooseKey(parish.key));
         road.clickBar(QStringLiteral("keyManagementMainCommandBar"), KeyManagementCommandKey::addKey);
       },
       std::nullopt, std::nullopt, std::nullopt,
       [](ActionsAcrossParishes& road) {
         road.after_ = road.keyNote();
         const std::optional<KeyManagementDrawerState> state = road.keyState();
         return state && state->selectedKey && draftFor(road, state->selectedKey->schluesselId) &&
                state->selectedKey->schluesselId != freeKeyOf(road);
       }},
      {"key menu: deactivate", AppTabId::keyManagement,
       [](ActionsAcrossParishes& road, const Parish&) {
         road.chooseFromKeyMenu(QStringLiteral("Deaktivieren"), kFreeKey);
       },
       std::nullopt, std::nullopt, communicator::KEY_COMMAND_SCHLUESSEL},
      changing(
          "key bar: active or all", AppTabId::keyManagement,
          [](ActionsAcrossParishes& road, const Parish&) { road.switchKeyMode(); },
          [](ActionsAcrossParishes& road) {
            const std::optional<KeyManagementDrawerState> state = road.keyState();
            return state ? QString::number(static_cast<int>(state->activeDataViewMode)) : QString();
          }),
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
      before_.clear();
      after_.clear();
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
      // An action that sends and then asks where to save has ended only once it asked: the next
      // row must not meet its question.
      const bool acted = pumpUntil([&] {
        if (row.acted) return row.acted(*this);
        if (!row.sent && !row.fileDialog)
          return !dialogs_.isEmpty() && (!row.dialog || dialogs_.contains(*row.dialog));
        return (!row.sent || sentUnderParish()) &&
               (!row.fileDialog || fileDialogs_->asked.contains(*row.fileDialog));
      });
      EXPECT_TRUE(acted) << "dialogs: " << dialogs_.join('|').toStdString()
                         << "; file dialogs: " << fileDialogs_->asked.join('|').toStdString()
                         << "; before: " << before_.toStdString() << "; after: " << after_.toStdString();
      ASSERT_NO_FATAL_FAILURE(closeLeftovers());
    }
  }
}

}  // namespace
}  // namespace velmora::test
