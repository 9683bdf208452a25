// Every load a screen awaits, refused by the server (or one of its items unreadable), on the whole
// application against the fake backend: each view whose load failed says so for as long as it is
// shown, with a button that loads again, and never a text that claims there is nothing; the error
// bus still tells it. A failure of one parish never shows in the other.
#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/app_road_fixture.h"
#include "core/providers/error_bus.h"
#include "core/providers/module_load_failure.h"
#include "core/providers/super_global_provider.h"
#include "core/shell/main_shell.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/utils/app_time.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/load_failure_panel.h"
#include "documents_ui/documents_admin_fixture.h"
#include "features/dashboard/presentations/events_upcoming/events_upcoming.h"
#include "modules/documents/presentation/templates/document_template_dialog.h"
#include "modules/key_management/presentation/drawer/key_management_drawer.h"
#include "modules/key_management/presentation/settings/key_management_settings_panel.h"
#include "modules/members/presentation/results/members_result_view.h"
#include "modules/search/presentation/search_panel_overlay.h"
#include "modules/worktime/presentation/worktime_drawer.h"
#include "platform/state/provider_subscription.h"
#include "platform/time/clock.h"
#include "testing/fake_backend/call_recorder.h"
#include "testing/fake_backend/fault_injector.h"

namespace velmora::test {
namespace {

constexpr int64_t kTenant = 101;
constexpr int64_t kOtherTenant = 102;

enum class Fault { internal, permissionDenied, unreadableItem };

// What the views say when they hold nothing: never while, nor after, a load failed.
const QStringList kEmptyContentTexts = {
    QStringLiteral("Bitte eine Gruppe auswählen."),
    QStringLiteral("Keine anstehenden Ereignisse"),
    QStringLiteral("Für diesen Tag wurden noch keine Stunden eingetragen"),
    QStringLiteral("Keine Mitglieder"),
    QStringLiteral("Keine Daten"),
    QStringLiteral("Hier gibt es aktuell keine Inhalte."),
    QStringLiteral("Dieser Ordner ist leer"),
    QStringLiteral("Keine anstehenden Geburtstage gefunden."),
    QStringLiteral("Noch keine Schlüsselsätze vorhanden."),
    QStringLiteral("Keine Kategorien vorhanden."),
    QStringLiteral("Keine Benutzungsarten vorhanden.")};

fake::ActionFault faultOf(Fault kind) {
  fake::ActionFault fault;
  switch (kind) {
    case Fault::internal:
      fault.grpcStatus = grpc::StatusCode::INTERNAL;
      fault.grpcMessage = "database gone";
      break;
    case Fault::permissionDenied:
      fault.grpcStatus = grpc::StatusCode::PERMISSION_DENIED;
      fault.grpcMessage = "not yours";
      break;
    case Fault::unreadableItem:
      fault.errorItems.push_back({.position = 0, .unreadable = true});
      break;
  }
  return fault;
}

// The whole application with the documents tab's helpers (its tree, list and dialogs) and the few
// steps the other screens need to reach a view.
class FailedLoadFixture : public DocumentsAdminFixture {
 protected:
  void TearDown() override {
    errors_ = {};
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<AppDialog*>(top); dialog && dialog->isVisible()) dialog->reject();
    DocumentsAdminFixture::TearDown();
    AppTime::setClock(nullptr);
  }

 public:
  using DocumentsAppFixture::chooseAddMenuEntry;
  // The work-time data of the demo parish lie around this day.
  void onTheDemoDay() {
    clock_.setNow(AppTime::parse(QStringLiteral("2025-03-26T10:00:00")).toUtc());
    AppTime::setClock(&clock_);
  }
  // A page of the work-time drawer ("Arbeit", "Ferien", "Absenzen").
  void openWorktimePage(const QString& title) {
    const auto row = [&]() -> QModelIndex {
      WorkTimeDrawer* drawer = shown<WorkTimeDrawer>(QStringLiteral("worktime_drawer_view"));
      SuperTreeModel* model = drawer ? drawer->treeView()->treeModel() : nullptr;
      for (int r = 0; model && r < model->rowCount(); ++r)
        if (const SuperTreeNode* node = model->nodeAt(model->index(r, 0)); node && node->title == title)
          return model->index(r, 0);
      return {};
    };
    ASSERT_TRUE(pumpUntil([&] {
      return row().isValid() && !shown<WorkTimeDrawer>()->treeView()->visualRect(row()).isEmpty();
    })) << title.toStdString();
    SuperTreeView* tree = shown<WorkTimeDrawer>()->treeView();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(row()).center());
  }
  // A key set of the drawer, by its number: its summary with the rooms it opens.
  void openKeySet(const QString& number) {
    const auto row = [&] {
      KeyManagementDrawer* drawer = shown<KeyManagementDrawer>();
      for (int r = 0; drawer && r < drawer->tileModel()->rowCount(); ++r)
        if (drawer->tileModel()->rowAt(r)->key.schluesselNummer == number) return r;
      return -1;
    };
    const auto rect = [&] {
      KeyManagementDrawer* drawer = shown<KeyManagementDrawer>();
      return drawer->tileList()->visualRect(drawer->tileModel()->index(row()));
    };
    ASSERT_TRUE(pumpUntil([&] { return row() >= 0 && !rect().isEmpty(); }, 15000)) << number.toStdString();
    QTest::mouseClick(shown<KeyManagementDrawer>()->tileList()->viewport(), Qt::LeftButton, {},
                      rect().center());
  }
  // The document's row in its folder's list: its preview.
  void openDocument(const QString& folder, const QString& title) {
    ASSERT_TRUE(pumpUntil([&] { return tree() && treeRow(folder).isValid(); }, 15000)) << dumpTree();
    clickTreeRow(folder);
    clickListRow(title);
  }
  void openFolder(const QString& folder) {
    ASSERT_TRUE(pumpUntil([&] { return tree() && treeRow(folder).isValid(); }, 15000)) << dumpTree();
    clickTreeRow(folder);
  }
  void chooseFolderMenu(const QString& folder, const QString& entry) {
    ASSERT_TRUE(pumpUntil([&] { return tree() && treeRow(folder).isValid(); }, 15000)) << dumpTree();
    chooseFromTreeMenu(folder, entry);
  }
  // The first person of the group's list, opened by a click on its row.
  void openFirstPerson() {
    const auto list = [&]() -> MembersResultView::ListView* {
      for (auto* view : root_->findChildren<MembersResultView*>(QStringLiteral("members_result_view")))
        if (view->isVisible() && view->resultView()->isVisible()) return view->resultView();
      return nullptr;
    };
    ASSERT_TRUE(pumpUntil([&] { return list() && list()->rowCount() > 0; }, 15000));
    QTest::mouseClick(list()->listView()->viewport(), Qt::LeftButton, {}, list()->rowRect(0).center());
  }
  // The folder's documents, listed beside the tree.
  void openDocumentsOf(const QString& folder) {
    openFolder(folder);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(pumpUntil([&] { return !listTitles().isEmpty(); }, 15000));
  }
  // The root folder's template dialog, from the folder's menu in the tree.
  void openTemplates(const QString& folder) {
    chooseFolderMenu(folder, QStringLiteral("Vorlagen verwalten"));
  }
  // The share of the template dialog's first template, from the row's menu (the menu key).
  void openTemplateShare(const QString& folder) {
    openTemplates(folder);
    if (::testing::Test::HasFatalFailure()) return;
    const auto list = [] {
      AppDialog* dialog = dialogNamed(QStringLiteral("documentTemplateAppDialog"));
      auto* content = dialog ? dialog->findChild<DocumentTemplateContent*>() : nullptr;
      return content && content->list()->isVisible() && content->list()->count() > 0 ? content->list()
                                                                                     : nullptr;
    };
    ASSERT_TRUE(pumpUntil([&] { return list() != nullptr; }, 15000));
    QListWidget* rows = list();
    rows->setFocus();
    rows->setCurrentRow(0);
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), rows->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(rows, &key);
    chooseFromContextMenu(QStringLiteral("Vorlagenfreigabe verwalten"));
  }
  // A screen of the key-management settings (0 the key-set catalogue … 3 the export template).
  void openKeySettings(int screen) {
    const auto visible = [&]() -> KeyManagementSettingsPanel* {
      for (auto* panel : window_->findChildren<KeyManagementSettingsPanel*>())
        if (panel->isVisible()) return panel;
      return nullptr;
    };
    const auto button = [&]() -> QAbstractButton* {
      for (QAbstractButton* b : window_->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled() &&
            b->text().remove(QLatin1Char('&')) == QStringLiteral("Einstellungen"))
          return b;
      return nullptr;
    };
    ASSERT_TRUE(pumpUntil([&] { return button() != nullptr; }, 15000));
    QTest::mouseClick(button(), Qt::LeftButton);
    const QString tabName = QStringLiteral("settingsTab%1").arg(screen);
    ASSERT_TRUE(pumpUntil([&] {
      auto* tab = visible() ? visible()->findChild<QPushButton*>(tabName) : nullptr;
      return tab && tab->isVisible();
    }));
    QTest::mouseClick(visible()->findChild<QPushButton*>(tabName), Qt::LeftButton);
  }
  // The title bar's search box, clicked into while empty: its panel with the recent hits.
  void openSearchBox() {
    const auto box = [&] {
      return shell() ? shell()->titleBar()->findChild<SearchPanelOverlay*>() : nullptr;
    };
    ASSERT_TRUE(pumpUntil(
        [&] { return box() && box()->isEnabled() && box()->inputKey() && box()->isReady(); }, 30000));
    window_->activateWindow();
    ASSERT_TRUE(pumpUntil([&] { return window_->isActiveWindow(); }));
    QTest::mouseClick(box()->input(), Qt::LeftButton);
  }
  // A search over every category, submitted from the title bar's search box with Enter.
  void search(const QString& text) {
    const auto box = [&] {
      return shell() ? shell()->titleBar()->findChild<SearchPanelOverlay*>() : nullptr;
    };
    ASSERT_TRUE(pumpUntil(
        [&] { return box() && box()->isEnabled() && box()->inputKey() && box()->isReady(); }, 30000));
    window_->activateWindow();
    ASSERT_TRUE(pumpUntil([&] { return window_->isActiveWindow(); }));
    // The quick search while typing waits on this clock, which does not move: only the submitted search runs.
    AppTime::setClock(&clock_);
    QTest::mouseClick(box()->input(), Qt::LeftButton);
    QTest::keyClicks(box()->input(), text);
    QTest::keyClick(box()->input(), Qt::Key_Return);
  }

 protected:
  // From now on, every text shown on the error bus is kept.
  void listenErrors() {
    errors_ = container().listen(
        errorBusProvider, [this](const std::optional<ErrorEvent>*, const std::optional<ErrorEvent>& next) {
          if (next) errorTexts_ << next->message;
        });
  }

  QStringList shownTexts() const {
    QStringList texts;
    for (QLabel* label : root_->findChildren<QLabel*>())
      if (label->isVisible() && !label->text().isEmpty()) texts << label->text();
    return texts;
  }
  // Whether a view shows its busy indicator.
  bool hasBusyIndicator() const {
    for (CircularProgressIndicator* busy : root_->findChildren<CircularProgressIndicator*>())
      if (busy->isVisible()) return true;
    return false;
  }
  // A shown failure panel (with this sentence and of this name, when given), in the window or a dialog.
  static LoadFailurePanel* shownFailure(const QString& message = {}, const QString& name = {}) {
    for (QWidget* top : QApplication::topLevelWidgets())
      for (LoadFailurePanel* panel : top->findChildren<LoadFailurePanel*>())
        if (panel->isVisible() && (message.isEmpty() || panel->message() == message) &&
            (name.isEmpty() || panel->objectName() == name))
          return panel;
    return nullptr;
  }
  std::size_t callsOf(communicator::ProtoAction action) {
    return backend().recorder().callsWithAction(action).size();
  }

  platform::ProviderSubscription errors_;
  QStringList errorTexts_;
  platform::FakeClock clock_{QDateTime::fromString(QStringLiteral("2026-12-14T10:00:00Z"), Qt::ISODate)};
};

struct FailedLoadCase {
  const char* name;
  AppTabId tab;
  std::vector<communicator::ProtoAction> refused;
  Fault fault;
  QString failure;         // the sentence the view shows
  QString errorText = {};  // what the error bus tells (empty: the view alone tells it)
  // A text the view shows once loaded again (empty: the failure goes); for the members, the hint to
  // pick a person of the group the drawer chose.
  QString afterRetry = {};
  // Empty-content texts the loaded view shows by right (the documents' list beside a tree that
  // selected no folder); never while the load failed nor while it loads again.
  QStringList loadedEmpty = {};
  // What the user does on the tab to reach the view (nothing: the tab shows it).
  std::function<void(FailedLoadFixture&)> reach = {};
  // Whether the clock stands on the day the demo's work-time data lie around.
  bool demoDay = false;
  // The view's own panel, by name, where another view shows the same sentence for the same load.
  QString panel = {};
  // The last step to the view, taken once the load is refused (nothing: it is refused from the
  // start); for loads that the steps before it make as well.
  std::function<void(FailedLoadFixture&)> open = {};
};

class FailedLoadRoad : public FailedLoadFixture, public ::testing::WithParamInterface<FailedLoadCase> {};

TEST_P(FailedLoadRoad, TheViewSaysItsLoadFailedAndLoadsAgainOnRequest) {
  const FailedLoadCase& c = GetParam();
  const auto refuse = [&] {
    for (const auto action : c.refused) backend().faults().setActionFault(action, faultOf(c.fault));
  };
  if (!c.open) refuse();
  if (c.demoDay) onTheDemoDay();
  openApp();
  listenErrors();
  ASSERT_TRUE(enterTab(kTenant, c.tab, QLocale(QStringLiteral("de_CH"))));
  if (c.reach) c.reach(*this);
  if (HasFatalFailure()) return;
  if (c.open) {
    refuse();
    c.open(*this);
    if (HasFatalFailure()) return;
  }
  ASSERT_TRUE(pumpUntil([&] { return shownFailure(c.failure, c.panel) != nullptr; }, 15000))
      << shownTexts().join('|').toStdString();
  // The button waits for the start to end.
  ASSERT_TRUE(pumpUntil(
      [&] {
        LoadFailurePanel* panel = shownFailure(c.failure, c.panel);
        return panel && panel->retryButton()->isEnabled();
      },
      15000));
  // Nothing claims there is nothing; the error bus told it as well.
  for (const QString& empty : kEmptyContentTexts)
    EXPECT_FALSE(shownTexts().contains(empty)) << empty.toStdString();
  if (!c.errorText.isEmpty()) {
    EXPECT_TRUE(errorTexts_.contains(c.errorText)) << errorTexts_.join('|').toStdString();
  }

  // The server answers again: the button loads the refused lists once more.
  backend().faults().clearAll();
  const std::size_t callsBefore = callsOf(c.refused.front());
  QPushButton* retry = shownFailure(c.failure, c.panel)->retryButton();
  ASSERT_TRUE(retry->isVisible());
  EXPECT_EQ(retry->text(), QStringLiteral("Erneut versuchen"));
  QTest::mouseClick(retry, Qt::LeftButton);
  // Nor while it loads again: each state the view passes through is checked on the way.
  QStringList emptySeen;
  const auto noteEmpty = [&] {
    const bool loaded =
        callsOf(c.refused.front()) > callsBefore && shownFailure() == nullptr && !hasBusyIndicator();
    for (const QString& empty : kEmptyContentTexts)
      if (!emptySeen.contains(empty) && shownTexts().contains(empty) &&
          !(loaded && c.loadedEmpty.contains(empty)))
        emptySeen << empty;
  };
  ASSERT_TRUE(pumpUntil(
      [&] {
        noteEmpty();
        return callsOf(c.refused.front()) > callsBefore && shownFailure() == nullptr;
      },
      15000))
      << shownTexts().join('|').toStdString();
  if (!c.afterRetry.isEmpty()) {
    EXPECT_TRUE(pumpUntil(
        [&] {
          noteEmpty();
          return shownTexts().contains(c.afterRetry);
        },
        15000))
        << shownTexts().join('|').toStdString();
  }
  EXPECT_EQ(shownFailure(), nullptr);
  EXPECT_TRUE(emptySeen.isEmpty()) << emptySeen.join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Views, FailedLoadRoad,
    ::testing::Values(
        FailedLoadCase{"EventsCalendarInternal",
                       AppTabId::events,
                       {communicator::EVT_QUERY_STREAM_ROOMS, communicator::EVT_QUERY_STREAM_APPOINTMENTS},
                       Fault::internal,
                       QStringLiteral("Die Events konnten nicht geladen werden."),
                       QStringLiteral("Die Räume konnten nicht geladen werden."),
                       {}},
        FailedLoadCase{"EventsCalendarDenied",
                       AppTabId::events,
                       {communicator::EVT_QUERY_STREAM_APPOINTMENTS},
                       Fault::permissionDenied,
                       QStringLiteral("Die Events konnten nicht geladen werden."),
                       QStringLiteral("Die Termine konnten nicht geladen werden."),
                       {}},
        FailedLoadCase{"MembersGroupsInternal",
                       AppTabId::members,
                       {communicator::MEM_QUERY_STREAM_GROUP_HEADERS_BY_TENANT},
                       Fault::internal,
                       QStringLiteral("Die Mitgliederverwaltung konnte nicht geladen werden."),
                       QStringLiteral("Die Gruppen-Header konnten nicht geladen werden."),
                       QStringLiteral("Keine Person ausgewählt.")},
        FailedLoadCase{"MembersGroupsDenied",
                       AppTabId::members,
                       {communicator::MEM_QUERY_STREAM_GROUP_HEADERS_BY_TENANT},
                       Fault::permissionDenied,
                       QStringLiteral("Die Mitglieder konnten nicht geladen werden."),
                       QStringLiteral("Die Gruppen-Header konnten nicht geladen werden."),
                       QStringLiteral("Keine Person ausgewählt.")},
        // The work-time rows stand on the demo day, which has hours: the text of a day without
        // hours is wrong at every step there (on another day it shows by right once loaded).
        FailedLoadCase{.name = "WorktimeEntriesInternal",
                       .tab = AppTabId::worktime,
                       .refused = {communicator::WT_QUERY_STREAM_HOUR_DATA},
                       .fault = Fault::internal,
                       .failure = QStringLiteral("Fehler: Daten konnten nicht geladen werden."),
                       .errorText = QStringLiteral("Daten konnten nicht geladen werden."),
                       .demoDay = true},
        FailedLoadCase{.name = "WorktimeEntriesUnreadableItem",
                       .tab = AppTabId::worktime,
                       .refused = {communicator::WT_QUERY_STREAM_HOUR_DATA},
                       .fault = Fault::unreadableItem,
                       .failure = QStringLiteral("Fehler: Daten konnten nicht geladen werden."),
                       .errorText = QStringLiteral("Daten konnten nicht geladen werden."),
                       .demoDay = true},
        FailedLoadCase{"DashboardEventsCardDenied",
                       AppTabId::dashboard,
                       {communicator::EVT_QUERY_STREAM_APPOINTMENTS},
                       Fault::permissionDenied,
                       QStringLiteral("Die Termine konnten nicht geladen werden."),
                       QStringLiteral("Die Termine konnten nicht geladen werden."),
                       {}},
        // The groups loaded, the persons of the group the drawer chose did not.
        FailedLoadCase{"MembersListAloneInternal",
                       AppTabId::members,
                       {communicator::MEM_QUERY_STREAM_MEMBER_DATA_BY_GROUP_HEADER},
                       Fault::internal,
                       QStringLiteral("Die Mitglieder konnten nicht geladen werden."),
                       QStringLiteral("Die Mitglieder konnten nicht geladen werden."),
                       QStringLiteral("Keine Person ausgewählt.")},
        // The tree and the list beside it, which has no folder to show without it.
        FailedLoadCase{
            "DocumentsTreeInternal",
            AppTabId::documents,
            {communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT},
            Fault::internal,
            QStringLiteral("Der Dokumentenbaum konnte nicht geladen werden."),
            {},
            {},
            {QStringLiteral("Keine Daten"), QStringLiteral("Hier gibt es aktuell keine Inhalte.")}},
        FailedLoadCase{"DashboardMovementsInternal",
                       AppTabId::dashboard,
                       {communicator::MEM_QUERY_MEMBER_MOVEMENTS_DASHBOARD},
                       Fault::internal,
                       QStringLiteral("Mitgliederbewegungen konnten nicht geladen werden."),
                       {},
                       {}},
        FailedLoadCase{"DashboardBirthdaysDenied",
                       AppTabId::dashboard,
                       {communicator::MEM_QUERY_UPCOMING_BIRTHDAYS},
                       Fault::permissionDenied,
                       QStringLiteral("Geburtstage konnten nicht geladen werden."),
                       {},
                       {}},
        // The drawer, the cards and the page each show it; one button loads all three.
        FailedLoadCase{"KeyManagementInternal",
                       AppTabId::keyManagement,
                       {communicator::KEY_QUERY_STREAM_SCHLUESSEL_BY_TENANT},
                       Fault::internal,
                       QStringLiteral("Die Schlüsselverwaltung konnte nicht geladen werden."),
                       {},
                       QStringLiteral("Schlüsselsätze")},
        FailedLoadCase{"KeyManagementUnreadableItem",
                       AppTabId::keyManagement,
                       {communicator::KEY_QUERY_STREAM_AUSGABEN_BY_TENANT},
                       Fault::unreadableItem,
                       QStringLiteral("Die Schlüsselverwaltung konnte nicht geladen werden."),
                       {},
                       QStringLiteral("Schlüsselsätze")},
        // The year's balances, which the work, holiday and absence pages show.
        FailedLoadCase{.name = "WorktimeWorkYearBalances",
                       .tab = AppTabId::worktime,
                       .refused = {communicator::WT_QUERY_STREAM_YEARLY_BALANCE},
                       .fault = Fault::internal,
                       .failure = QStringLiteral("Fehler: Daten konnten nicht geladen werden."),
                       .reach = [](FailedLoadFixture& f) { f.openWorktimePage(QStringLiteral("Arbeit")); },
                       .demoDay = true},
        FailedLoadCase{.name = "WorktimeHolidayYearBalances",
                       .tab = AppTabId::worktime,
                       .refused = {communicator::WT_QUERY_STREAM_YEARLY_BALANCE},
                       .fault = Fault::permissionDenied,
                       .failure = QStringLiteral("Fehler: Daten konnten nicht geladen werden."),
                       .reach = [](FailedLoadFixture& f) { f.openWorktimePage(QStringLiteral("Ferien")); },
                       .demoDay = true},
        FailedLoadCase{.name = "WorktimeAbsenceYearBalances",
                       .tab = AppTabId::worktime,
                       .refused = {communicator::WT_QUERY_STREAM_YEARLY_BALANCE},
                       .fault = Fault::unreadableItem,
                       .failure = QStringLiteral("Fehler: Daten konnten nicht geladen werden."),
                       .reach = [](FailedLoadFixture& f) { f.openWorktimePage(QStringLiteral("Absenzen")); },
                       .demoDay = true},
        FailedLoadCase{.name = "WorktimeProjectsInternal",
                       .tab = AppTabId::worktime,
                       .refused = {communicator::WT_QUERY_STREAM_PROJECTS},
                       .fault = Fault::internal,
                       .failure = QStringLiteral("Fehler: Daten konnten nicht geladen werden."),
                       .demoDay = true},
        // A key set's rooms: its assignments, and the parish's rooms and buildings they name.
        FailedLoadCase{.name = "KeySetRoomAssignments",
                       .tab = AppTabId::keyManagement,
                       .refused = {communicator::KEY_QUERY_STREAM_RAUMSCHLUESSEL_BY_SCHLUESSEL},
                       .fault = Fault::internal,
                       .failure = QStringLiteral("Räume konnten nicht geladen werden."),
                       .reach = [](FailedLoadFixture& f) { f.openKeySet(QStringLiteral("SZ-12")); }},
        FailedLoadCase{.name = "KeySetRoomsOfTheParish",
                       .tab = AppTabId::keyManagement,
                       .refused = {communicator::EVT_QUERY_STREAM_ROOMS},
                       .fault = Fault::internal,
                       .failure = QStringLiteral("Räume konnten nicht geladen werden."),
                       .reach = [](FailedLoadFixture& f) { f.openKeySet(QStringLiteral("SZ-12")); }},
        FailedLoadCase{.name = "KeySetBuildingsOfTheParish",
                       .tab = AppTabId::keyManagement,
                       .refused = {communicator::EVT_QUERY_STREAM_ADDRESSES},
                       .fault = Fault::permissionDenied,
                       .failure = QStringLiteral("Räume konnten nicht geladen werden."),
                       .reach = [](FailedLoadFixture& f) { f.openKeySet(QStringLiteral("SZ-12")); }},
        // A folder's documents, a document's preview and the folder's dialogs.
        FailedLoadCase{.name = "DocumentsOfAFolder",
                       .tab = AppTabId::documents,
                       .refused = {communicator::DOC_QUERY_STREAM_DOCUMENTS_BY_FOLDER},
                       .fault = Fault::internal,
                       .failure = QStringLiteral("Die Dokumente konnten nicht geladen werden."),
                       .reach = [](FailedLoadFixture& f) { f.openFolder(QStringLiteral("Protokolle")); }},
        FailedLoadCase{.name = "DocumentPreview",
                       .tab = AppTabId::documents,
                       .refused = {communicator::DOC_QUERY_PREVIEW_TICKET},
                       .fault = Fault::internal,
                       .failure = QStringLiteral("Das Dokument konnte nicht geladen werden."),
                       .reach =
                           [](FailedLoadFixture& f) {
                             f.openDocument(QStringLiteral("Protokolle"), QStringLiteral("Protokoll Januar"));
                           }},
        FailedLoadCase{.name = "FolderUserRights",
                       .tab = AppTabId::documents,
                       .refused = {communicator::DOC_QUERY_STREAM_FOLDER_USER_RIGHTS},
                       .fault = Fault::internal,
                       .failure = QStringLiteral("Die Ordnerrechte konnten nicht geladen werden."),
                       .reach =
                           [](FailedLoadFixture& f) {
                             f.chooseFolderMenu(QStringLiteral("Verwaltung"),
                                                QStringLiteral("Berechtigungen"));
                           }},
        FailedLoadCase{.name = "FolderRoleRights",
                       .tab = AppTabId::documents,
                       .refused = {communicator::DOC_QUERY_STREAM_FOLDER_ROLE_RIGHTS},
                       .fault = Fault::permissionDenied,
                       .failure = QStringLiteral("Die Ordnerrechte konnten nicht geladen werden."),
                       .reach =
                           [](FailedLoadFixture& f) {
                             f.chooseFolderMenu(QStringLiteral("Verwaltung"),
                                                QStringLiteral("Berechtigungen"));
                           }},
        FailedLoadCase{.name = "SharesOfARootFolder",
                       .tab = AppTabId::documents,
                       .refused = {communicator::DOC_QUERY_STREAM_SHARED_ROOT_FOLDER_TENANT_OPTIONS},
                       .fault = Fault::internal,
                       .failure = QStringLiteral("Die Freigaben konnten nicht geladen werden."),
                       .reach =
                           [](FailedLoadFixture& f) {
                             f.chooseFolderMenu(QStringLiteral("Verwaltung"), QStringLiteral("Freigaben"));
                           }},
        // A person's detail names the person's data.
        FailedLoadCase{.name = "PersonDetail",
                       .tab = AppTabId::members,
                       .refused = {communicator::MEM_QUERY_FAMILY_BY_KEY},
                       .fault = Fault::internal,
                       .failure = QStringLiteral("Personendaten konnten nicht geladen werden."),
                       .errorText = QStringLiteral("Die Familiendaten konnten nicht geladen werden."),
                       .reach = [](FailedLoadFixture& f) { f.openFirstPerson(); }},
        // The full result page of a search.
        FailedLoadCase{.name = "SearchPage",
                       .tab = AppTabId::dashboard,
                       .refused = {communicator::MEM_QUERY_STREAM_SEARCH_RESULTS,
                                   communicator::EVT_QUERY_STREAM_SEARCH_RESULTS,
                                   communicator::DOC_QUERY_STREAM_SEARCH_RESULTS},
                       .fault = Fault::internal,
                       .failure = QStringLiteral("Fehler beim Laden"),
                       .reach = [](FailedLoadFixture& f) { f.search(QStringLiteral("Keller")); }},
        // The other lists of the modules' starts.
        FailedLoadCase{.name = "EventsAddresses",
                       .tab = AppTabId::events,
                       .refused = {communicator::EVT_QUERY_STREAM_ADDRESSES},
                       .fault = Fault::internal,
                       .failure = QStringLiteral("Die Events konnten nicht geladen werden."),
                       .errorText = QStringLiteral("Die Adressen konnten nicht geladen werden.")},
        FailedLoadCase{.name = "EventsRoomOverlays",
                       .tab = AppTabId::events,
                       .refused = {communicator::EVT_QUERY_STREAM_ROOM_OVERLAYS},
                       .fault = Fault::internal,
                       .failure = QStringLiteral("Die Events konnten nicht geladen werden."),
                       .errorText = QStringLiteral("Die Raum-Overlays konnten nicht geladen werden.")},
        FailedLoadCase{.name = "MembersGroupFolders",
                       .tab = AppTabId::members,
                       .refused = {communicator::MEM_QUERY_STREAM_FOLDERS_BY_TENANT},
                       .fault = Fault::internal,
                       .failure = QStringLiteral("Die Mitgliederverwaltung konnte nicht geladen werden."),
                       .errorText = QStringLiteral("Die Gruppenordner konnten nicht geladen werden."),
                       .afterRetry = QStringLiteral("Keine Person ausgewählt.")},
        FailedLoadCase{.name = "WorktimeProjectStructures",
                       .tab = AppTabId::worktime,
                       .refused = {communicator::WT_QUERY_STREAM_PROJECT_STRUCTURES},
                       .fault = Fault::internal,
                       .failure = QStringLiteral("Fehler: Daten konnten nicht geladen werden."),
                       .demoDay = true},
        FailedLoadCase{.name = "WorktimeProjectSegments",
                       .tab = AppTabId::worktime,
                       .refused = {communicator::WT_QUERY_STREAM_PROJECT_SEGMENTS},
                       .fault = Fault::permissionDenied,
                       .failure = QStringLiteral("Fehler: Daten konnten nicht geladen werden."),
                       .demoDay = true},
        FailedLoadCase{.name = "WorktimeProjectArticles",
                       .tab = AppTabId::worktime,
                       .refused = {communicator::WT_QUERY_STREAM_PROJECT_ARTICLES},
                       .fault = Fault::unreadableItem,
                       .failure = QStringLiteral("Fehler: Daten konnten nicht geladen werden."),
                       .demoDay = true},
        FailedLoadCase{.name = "WorktimeRequiredHours",
                       .tab = AppTabId::worktime,
                       .refused = {communicator::WT_QUERY_STREAM_REQUIRED_HOURS},
                       .fault = Fault::internal,
                       .failure = QStringLiteral("Fehler: Daten konnten nicht geladen werden."),
                       .demoDay = true},
        // The recent hits the search box's panel offers.
        FailedLoadCase{.name = "SearchHistory",
                       .tab = AppTabId::dashboard,
                       .refused = {communicator::MEM_QUERY_STREAM_SEARCH_HISTORY},
                       .fault = Fault::internal,
                       .failure = QStringLiteral("Fehler beim Laden"),
                       .reach = [](FailedLoadFixture& f) { f.openSearchBox(); }},
        // A root folder's templates (the documents of the folder, filtered) and a template's share.
        FailedLoadCase{.name = "TemplatesOfARootFolder",
                       .tab = AppTabId::documents,
                       .refused = {communicator::DOC_QUERY_STREAM_DOCUMENTS_BY_FOLDER},
                       .fault = Fault::internal,
                       .failure = QStringLiteral("Die Vorlagen konnten nicht geladen werden."),
                       .reach = [](FailedLoadFixture& f) { f.openDocumentsOf(QStringLiteral("Protokolle")); },
                       .open = [](FailedLoadFixture& f) { f.openTemplates(QStringLiteral("Protokolle")); }},
        FailedLoadCase{
            .name = "TemplatesOfANewDocument",
            .tab = AppTabId::documents,
            .refused = {communicator::DOC_QUERY_STREAM_DOCUMENTS_BY_FOLDER},
            .fault = Fault::permissionDenied,
            .failure = QStringLiteral("Die Vorlagen konnten nicht geladen werden."),
            .reach = [](FailedLoadFixture& f) { f.openDocumentsOf(QStringLiteral("Protokolle")); },
            .open =
                [](FailedLoadFixture& f) { f.chooseAddMenuEntry(QStringLiteral("Aus Vorlage erstellen")); }},
        FailedLoadCase{
            .name = "ShareOfATemplate",
            .tab = AppTabId::documents,
            .refused = {communicator::DOC_QUERY_STREAM_TEMPLATE_ROOT_FOLDER_LINKS},
            .fault = Fault::internal,
            .failure = QStringLiteral("Die Vorlagenfreigaben konnten nicht geladen werden."),
            .reach = [](FailedLoadFixture& f) { f.openTemplateShare(QStringLiteral("Verwaltung")); }},
        // The running timer of the capture page.
        FailedLoadCase{.name = "LiveTimer",
                       .tab = AppTabId::worktime,
                       .refused = {communicator::WT_QUERY_LIVE_TIMER},
                       .fault = Fault::internal,
                       .failure = QStringLiteral("Fehler: Daten konnten nicht geladen werden."),
                       .demoDay = true,
                       .panel = QStringLiteral("workingInputLiveError")},
        // The settings' key-set catalogue (the drawer's list, loaded again from the settings) and
        // the receipt template.
        FailedLoadCase{.name = "KeySettingsCatalogue",
                       .tab = AppTabId::keyManagement,
                       .refused = {communicator::KEY_QUERY_STREAM_SCHLUESSEL_BY_TENANT},
                       .fault = Fault::internal,
                       .failure = QStringLiteral("Die Schlüsselverwaltung konnte nicht geladen werden."),
                       .reach = [](FailedLoadFixture& f) { f.openKeySettings(0); },
                       .panel = QStringLiteral("keyConfigurationPlaceholder")},
        FailedLoadCase{.name = "KeySettingsReceiptTemplate",
                       .tab = AppTabId::keyManagement,
                       .refused = {communicator::KEY_QUERY_RECEIPT_TEMPLATE},
                       .fault = Fault::internal,
                       .failure = QStringLiteral("Die Schlüsselverwaltung konnte nicht geladen werden."),
                       .reach = [](FailedLoadFixture& f) { f.openKeySettings(3); }},
        // The settings' two code tables: a refused read is a failure, not an empty table.
        FailedLoadCase{
            .name = "KeySettingsKeyCategories",
            .tab = AppTabId::keyManagement,
            .refused = {communicator::PROF_QUERY_STREAM_TXTS_BY_ART},
            .fault = Fault::internal,
            .failure = QStringLiteral("Fehler: Texte für \"schluesseltyp\" konnten nicht geladen werden."),
            .open = [](FailedLoadFixture& f) { f.openKeySettings(1); }},
        FailedLoadCase{
            .name = "KeySettingsUsageTypes",
            .tab = AppTabId::keyManagement,
            .refused = {communicator::PROF_QUERY_STREAM_TXTS_BY_ART},
            .fault = Fault::permissionDenied,
            .failure = QStringLiteral("Fehler: Texte für \"benutzungsart\" konnten nicht geladen werden."),
            .reach = [](FailedLoadFixture& f) { f.openKeySettings(2); }}),
    [](const ::testing::TestParamInfo<FailedLoadCase>& info) { return std::string(info.param.name); });

// A failed search is said on the page with its button; the search box marks it inside its field
// and keeps its width (the failure's text beside the field took the field's room).
TEST_F(FailedLoadFixture, TheSearchBoxKeepsItsWidthWhenTheSearchFails) {
  for (const auto action :
       {communicator::MEM_QUERY_STREAM_SEARCH_RESULTS, communicator::EVT_QUERY_STREAM_SEARCH_RESULTS,
        communicator::DOC_QUERY_STREAM_SEARCH_RESULTS})
    backend().faults().setActionFault(action, faultOf(Fault::internal));
  openApp();
  ASSERT_TRUE(enterTab(kTenant, AppTabId::dashboard, QLocale(QStringLiteral("de_CH"))));
  search(QStringLiteral("Keller"));
  if (HasFatalFailure()) return;
  auto* box = shell()->titleBar()->findChild<SearchPanelOverlay*>();
  const int fieldWidth = box->input()->width();
  ASSERT_TRUE(pumpUntil([&] { return shownFailure(QStringLiteral("Fehler beim Laden")) != nullptr; }, 15000))
      << shownTexts().join('|').toStdString();
  ASSERT_TRUE(pumpUntil([&] { return box->errorMark()->isVisible(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(box->input()->width(), fieldWidth);
  EXPECT_EQ(box->errorMark()->toolTip(), QStringLiteral("Fehler beim Laden"));
  for (QLabel* label : box->findChildren<QLabel*>())
    EXPECT_FALSE(label->isVisible() && label->text() == QStringLiteral("Fehler beim Laden"));

  // Loaded again from the page, the mark goes.
  backend().faults().clearAll();
  QTest::mouseClick(shownFailure(QStringLiteral("Fehler beim Laden"))->retryButton(), Qt::LeftButton);
  EXPECT_TRUE(pumpUntil([&] { return shownFailure() == nullptr && !box->errorMark()->isVisible(); }, 15000));
}

// A view whose load was refused loads again when the user comes back to it (another page or row,
// then this one again): the failure is not kept for the session.
struct ComeBackCase {
  const char* name;
  AppTabId tab;
  communicator::ProtoAction refused;
  QString failure;
  std::function<void(FailedLoadFixture&)> open;
  std::function<void(FailedLoadFixture&)> away;
  bool demoDay = false;
};

class FailedLoadComeBack : public FailedLoadFixture, public ::testing::WithParamInterface<ComeBackCase> {};

TEST_P(FailedLoadComeBack, TheViewLoadsAgainWhenTheUserComesBack) {
  const ComeBackCase& c = GetParam();
  backend().faults().setActionFault(c.refused, faultOf(Fault::internal));
  if (c.demoDay) onTheDemoDay();
  openApp();
  ASSERT_TRUE(enterTab(kTenant, c.tab, QLocale(QStringLiteral("de_CH"))));
  c.open(*this);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(pumpUntil([&] { return shownFailure(c.failure) != nullptr; }, 15000))
      << shownTexts().join('|').toStdString();
  // The server answers again; the user goes elsewhere and comes back, without the button.
  backend().faults().clearAll();
  const std::size_t callsBefore = callsOf(c.refused);
  c.away(*this);
  if (HasFatalFailure()) return;
  c.open(*this);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(pumpUntil([&] { return callsOf(c.refused) > callsBefore && shownFailure() == nullptr; }, 15000))
      << shownTexts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Views, FailedLoadComeBack,
    ::testing::Values(
        ComeBackCase{"WorktimeWorkPage", AppTabId::worktime, communicator::WT_QUERY_STREAM_YEARLY_BALANCE,
                     QStringLiteral("Fehler: Daten konnten nicht geladen werden."),
                     [](FailedLoadFixture& f) { f.openWorktimePage(QStringLiteral("Arbeit")); },
                     [](FailedLoadFixture& f) { f.openWorktimePage(QStringLiteral("Erfassen")); }, true},
        ComeBackCase{"KeySetRooms", AppTabId::keyManagement,
                     communicator::KEY_QUERY_STREAM_RAUMSCHLUESSEL_BY_SCHLUESSEL,
                     QStringLiteral("Räume konnten nicht geladen werden."),
                     [](FailedLoadFixture& f) { f.openKeySet(QStringLiteral("SZ-12")); },
                     [](FailedLoadFixture& f) { f.openKeySet(QStringLiteral("KR-21")); }}),
    [](const ::testing::TestParamInfo<ComeBackCase>& info) { return std::string(info.param.name); });

// The events card shows appointments: a list it does not show (the rooms) that could not be
// loaded leaves its rows, without a failure.
TEST_F(FailedLoadFixture, TheEventsCardShowsItsAppointmentsWhenOnlyTheRoomsFailed) {
  backend().faults().setActionFault(communicator::EVT_QUERY_STREAM_ROOMS, faultOf(Fault::internal));
  openApp();
  ASSERT_TRUE(enterTab(kTenant, AppTabId::dashboard, QLocale(QStringLiteral("de_CH"))));
  const auto card = [&]() -> EventsUpcoming* {
    for (EventsUpcoming* shown : root_->findChildren<EventsUpcoming*>())
      if (shown->isVisible()) return shown;
    return nullptr;
  };
  ASSERT_TRUE(pumpUntil([&] { return card() && !card()->rows().empty(); }, 15000))
      << shownTexts().join('|').toStdString();
  ASSERT_TRUE(pumpUntil([&] {
    return !container().read(moduleLoadFailureProvider(BootModule::events)(kTenant)).isEmpty() &&
           !container().read(eventsBootstrapProvider(kTenant)).isLoading();
  }));
  EXPECT_FALSE(card()->failurePanel()->isVisible());
  EXPECT_FALSE(card()->rows().empty());
}

// A parish's refused list whose answer comes while the other parish is shown: the other parish
// shows neither the failure nor its error-bus text; back in the first parish, its failure shows.
struct SwitchedFailureCase {
  const char* name;
  AppTabId tab;
  communicator::ProtoAction refused;
  BootModule module;
  QString failure;
};

class FailedLoadAcrossParishes : public FailedLoadFixture,
                                 public ::testing::WithParamInterface<SwitchedFailureCase> {};

TEST_P(FailedLoadAcrossParishes, TheFailureStaysWithItsParish) {
  const SwitchedFailureCase& c = GetParam();
  fake::ActionFault held = faultOf(Fault::internal);
  held.hang = true;
  held.times = 1;
  backend().faults().setActionFault(c.refused, held);
  openApp();
  ASSERT_TRUE(enterTab(kTenant, c.tab, QLocale(QStringLiteral("de_CH"))));
  ASSERT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 1; }, 15000));

  container().notifier(sessionManagerProvider).setActiveTenant(kOtherTenant);
  ASSERT_TRUE(pumpUntil([&] { return shell()->activeTenantId() == std::optional<int64_t>(kOtherTenant); }));
  listenErrors();
  backend().faults().releaseHangs();
  // The first parish's start takes the refusal in (its own state), the other's loads.
  ASSERT_TRUE(pumpUntil([&] {
    return !container().read(moduleLoadFailureProvider(c.module)(kTenant)).isEmpty() &&
           !container().read(bootProviderFor(c.module)(kOtherTenant)).isLoading();
  }));
  QCoreApplication::processEvents();
  EXPECT_EQ(shownFailure(), nullptr) << shownFailure()->message().toStdString();
  EXPECT_TRUE(errorTexts_.isEmpty()) << errorTexts_.join('|').toStdString();
  EXPECT_TRUE(container().read(moduleLoadFailureProvider(c.module)(kOtherTenant)).isEmpty());

  container().notifier(sessionManagerProvider).setActiveTenant(kTenant);
  ASSERT_TRUE(pumpUntil([&] { return shell()->activeTenantId() == std::optional<int64_t>(kTenant); }));
  EXPECT_TRUE(pumpUntil([&] { return shownFailure(c.failure) != nullptr; }, 15000))
      << shownTexts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Modules, FailedLoadAcrossParishes,
    ::testing::Values(
        SwitchedFailureCase{"MembersGroups", AppTabId::members,
                            communicator::MEM_QUERY_STREAM_GROUP_HEADERS_BY_TENANT, BootModule::members,
                            QStringLiteral("Die Mitgliederverwaltung konnte nicht geladen werden.")},
        SwitchedFailureCase{"EventsRooms", AppTabId::events, communicator::EVT_QUERY_STREAM_ROOMS,
                            BootModule::events, QStringLiteral("Die Events konnten nicht geladen werden.")},
        SwitchedFailureCase{"WorktimeHours", AppTabId::worktime, communicator::WT_QUERY_STREAM_HOUR_DATA,
                            BootModule::worktime,
                            QStringLiteral("Fehler: Daten konnten nicht geladen werden.")}),
    [](const ::testing::TestParamInfo<SwitchedFailureCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::test
