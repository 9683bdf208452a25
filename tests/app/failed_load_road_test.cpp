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
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "app/app_road_fixture.h"
#include "core/providers/error_bus.h"
#include "core/providers/module_load_failure.h"
#include "core/providers/super_global_provider.h"
#include "core/services/grpc/helper/grpc_channel_factory.h"
#include "core/shell/main_shell.h"
#include "core/shell/statusbar/app_status_bar.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/shell/titlebar/title_bar_right.h"
#include "core/utils/app_time.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/load_failure_panel.h"
#include "documents_ui/documents_admin_fixture.h"
#include "features/dashboard/presentations/events_upcoming/events_upcoming.h"
#include "modules/documents/presentation/templates/document_template_dialog.h"
#include "modules/events/presentation/appointment_input/appointment_input_content.h"
#include "modules/events/presentation/calendar/event_calendar_views.h"
#include "modules/events/presentation/calendar/event_calendar_widget.h"
#include "modules/events/state/events_calendar_controller.h"
#include "modules/key_management/presentation/drawer/key_management_drawer.h"
#include "modules/key_management/presentation/settings/key_management_settings_panel.h"
#include "modules/members/presentation/results/members_result_view.h"
#include "modules/members/presentation/widgets/person_status_avatar.h"
#include "modules/search/presentation/search_panel_overlay.h"
#include "modules/worktime/presentation/worktime_drawer.h"
#include "platform/state/provider_subscription.h"
#include "platform/time/clock.h"
#include "support/grpc_relay.h"
#include "support/wheel_until_visible.h"
#include "testing/fake_backend/call_recorder.h"
#include "testing/fake_backend/fault_injector.h"

namespace velmora::test {
namespace {

constexpr int64_t kTenant = 101;
constexpr int64_t kOtherTenant = 102;
constexpr int64_t kAssembly = 1001;  // "Pfarreiversammlung", Thursday 15 January 2026, 19:30
const QDate kAssemblyDay(2026, 1, 15);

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
    GrpcChannelFactory::setConnectTimeout(GrpcChannelFactory::kConnectTimeout);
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
  // The assembly's editor, opened by a click on its tile in the calendar (on its day).
  void openAssembly() {
    const auto calendar = [&] {
      return container().read(calendarControllerProvider(*shell()->activeTenantId())).get();
    };
    ASSERT_TRUE(pumpUntil([&] { return shown<EventCalendarWidget>() != nullptr; }, 15000));
    calendar()->pickDate(kAssemblyDay);
    EventCalendarView* view = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&] {
          view = shown<EventCalendarWidget>() ? shown<EventCalendarWidget>()->currentView() : nullptr;
          return view && !view->tileRect(kAssembly, kAssemblyDay).isEmpty();
        },
        15000));
    wheelUntilVisible(view, [&] { return view->tileRect(kAssembly, kAssemblyDay); });
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->tileRect(kAssembly, kAssemblyDay).center().toPoint());
  }
  // The detail tab of the assembly's editor, chosen by a click on its tab.
  void openAssemblyDetail() {
    openAssembly();
    if (::testing::Test::HasFatalFailure()) return;
    const auto editor = [] {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* content = top->isVisible() ? top->findChild<AppointmentInputContent*>() : nullptr)
          return content;
      return static_cast<AppointmentInputContent*>(nullptr);
    };
    ASSERT_TRUE(pumpUntil([&] { return editor() && editor()->tabs()->isVisible(); }, 15000));
    QTabBar* tabs = editor()->tabs()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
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
  // Whether a shown person's status dot has the colour of a status: without the status texts
  // every dot is red.
  bool aStatusDotShowsItsStatus() const {
    const QColor unknown(244, 67, 54);
    for (PersonStatusAvatar* avatar : root_->findChildren<PersonStatusAvatar*>())
      if (avatar->isVisible() && avatar->statusColor() != unknown) return true;
    return false;
  }
  // The folder's documents, listed beside the tree.
  void openDocumentsOf(const QString& folder) {
    openFolder(folder);
    if (::testing::Test::HasFatalFailure()) return;
    // The tab opens on the first folder: its list shows until the chosen folder's list is there.
    ASSERT_TRUE(pumpUntil(
        [&] {
          return list() && list()->config().state.headerTitle() == folder && !listTitles().isEmpty();
        },
        15000));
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
  // A click into the title bar's search box once it has its parish, whether or not its search
  // input could start.
  void enterSearchBox() {
    const auto box = [&] {
      return shell() ? shell()->titleBar()->findChild<SearchPanelOverlay*>() : nullptr;
    };
    ASSERT_TRUE(pumpUntil([&] { return box() && box()->isEnabled() && box()->inputKey(); }, 30000));
    window_->activateWindow();
    ASSERT_TRUE(pumpUntil([&] { return window_->isActiveWindow(); }));
    QTest::mouseClick(box()->input(), Qt::LeftButton);
  }
  bool searchBoxReady() const {
    auto* box = shell() ? shell()->titleBar()->findChild<SearchPanelOverlay*>() : nullptr;
    return box && box->isReady() && !box->errorMark()->isVisible();
  }
  // A search over every category, submitted from the title bar's search box with Enter.
  // `beforeSubmit` runs once the text is typed, before Enter.
  void search(const QString& text, const std::function<void()>& beforeSubmit = {}) {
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
    if (beforeSubmit) beforeSubmit();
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
  AppTabId tab = {};  // for rows of a group: the group's
  std::vector<communicator::ProtoAction> refused;
  Fault fault;
  QString failure = {};    // the sentence the view shows (for rows of a group: the group's)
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
  // What shows once loaded again, beyond the failure going (nothing: the failure going suffices).
  std::function<bool(FailedLoadFixture&)> loaded = {};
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
  if (c.loaded) {
    EXPECT_TRUE(pumpUntil(
        [&] {
          noteEmpty();
          return c.loaded(*this);
        },
        15000))
        << shownTexts().join('|').toStdString();
  }
  EXPECT_EQ(shownFailure(), nullptr);
  EXPECT_TRUE(emptySeen.isEmpty()) << emptySeen.join('|').toStdString();
}

// The steps a user takes to a view, for the rows' `reach` and `open`.
using Step = std::function<void(FailedLoadFixture&)>;
Step worktimePage(const char* title) {
  return [title = QString::fromUtf8(title)](FailedLoadFixture& f) { f.openWorktimePage(title); };
}
Step keySet(const char* number) {
  return [number = QString::fromUtf8(number)](FailedLoadFixture& f) { f.openKeySet(number); };
}
Step keySettings(int screen) {
  return [screen](FailedLoadFixture& f) { f.openKeySettings(screen); };
}
Step folder(const char* name) {
  return [name = QString::fromUtf8(name)](FailedLoadFixture& f) { f.openFolder(name); };
}
Step documentsOf(const char* name) {
  return [name = QString::fromUtf8(name)](FailedLoadFixture& f) { f.openDocumentsOf(name); };
}
Step folderMenu(const char* name, const char* entry) {
  return [name = QString::fromUtf8(name), entry = QString::fromUtf8(entry)](FailedLoadFixture& f) {
    f.chooseFolderMenu(name, entry);
  };
}
Step searchFor(const char* text) {
  return [text = QString::fromUtf8(text)](FailedLoadFixture& f) { f.search(text); };
}
Step userStep(void (FailedLoadFixture::*step)()) {
  return [step](FailedLoadFixture& f) { (f.*step)(); };
}

// Rows of views that share their tab and the sentence they show (and, for the work-time module,
// the demo day).
std::vector<FailedLoadCase> sharing(AppTabId tab, const char* failure, std::vector<FailedLoadCase> rows,
                                    bool demoDay = false) {
  for (FailedLoadCase& row : rows) {
    row.tab = tab;
    row.failure = QString::fromUtf8(failure);
    row.demoDay = demoDay;
  }
  return rows;
}

std::vector<FailedLoadCase> failedLoadRows() {
  using namespace communicator;
  const QString noPersonChosen = QStringLiteral("Keine Person ausgewählt.");
  std::vector<std::vector<FailedLoadCase>> groups = {
      // The events module's start: the calendar says it failed, the error bus names the list.
      sharing(AppTabId::events, "Die Events konnten nicht geladen werden.",
              {{.name = "EventsCalendarInternal",
                .refused = {EVT_QUERY_STREAM_ROOMS, EVT_QUERY_STREAM_APPOINTMENTS},
                .fault = Fault::internal,
                .errorText = QStringLiteral("Die Räume konnten nicht geladen werden.")},
               {.name = "EventsCalendarDenied",
                .refused = {EVT_QUERY_STREAM_APPOINTMENTS},
                .fault = Fault::permissionDenied,
                .errorText = QStringLiteral("Die Termine konnten nicht geladen werden.")},
               {.name = "EventsAddresses",
                .refused = {EVT_QUERY_STREAM_ADDRESSES},
                .fault = Fault::internal,
                .errorText = QStringLiteral("Die Adressen konnten nicht geladen werden.")},
               {.name = "EventsRoomOverlays",
                .refused = {EVT_QUERY_STREAM_ROOM_OVERLAYS},
                .fault = Fault::internal,
                .errorText = QStringLiteral("Die Raum-Overlays konnten nicht geladen werden.")}}),
      // The appointment editor's form (the appointment kinds it offers) and its detail tab's
      // link, for an appointment opened from the calendar.
      {{.name = "AppointmentEditor",
        .tab = AppTabId::events,
        .refused = {PROF_QUERY_STREAM_TXTS_BY_ART},
        .fault = Fault::internal,
        .failure = QStringLiteral("Der Termin konnte nicht geladen werden."),
        .open = userStep(&FailedLoadFixture::openAssembly)},
       {.name = "AppointmentDetailLink",
        .tab = AppTabId::events,
        .refused = {EVT_QUERY_APPOINTMENT_DETAIL_LINK},
        .fault = Fault::internal,
        .failure = QStringLiteral("Der Termin-Link konnte nicht geöffnet werden."),
        .open = userStep(&FailedLoadFixture::openAssemblyDetail)}},
      // The members module's start; the persons of the group the drawer chose (the groups
      // loaded); a person's detail, which names the person's data.
      sharing(AppTabId::members, "Die Mitgliederverwaltung konnte nicht geladen werden.",
              {{.name = "MembersGroupsInternal",
                .refused = {MEM_QUERY_STREAM_GROUP_HEADERS_BY_TENANT},
                .fault = Fault::internal,
                .errorText = QStringLiteral("Die Gruppen-Header konnten nicht geladen werden."),
                .afterRetry = noPersonChosen},
               {.name = "MembersGroupFolders",
                .refused = {MEM_QUERY_STREAM_FOLDERS_BY_TENANT},
                .fault = Fault::internal,
                .errorText = QStringLiteral("Die Gruppenordner konnten nicht geladen werden."),
                .afterRetry = noPersonChosen}}),
      sharing(AppTabId::members, "Die Mitglieder konnten nicht geladen werden.",
              {{.name = "MembersGroupsDenied",
                .refused = {MEM_QUERY_STREAM_GROUP_HEADERS_BY_TENANT},
                .fault = Fault::permissionDenied,
                .errorText = QStringLiteral("Die Gruppen-Header konnten nicht geladen werden."),
                .afterRetry = noPersonChosen},
               {.name = "MembersListAloneInternal",
                .refused = {MEM_QUERY_STREAM_MEMBER_DATA_BY_GROUP_HEADER},
                .fault = Fault::internal,
                .errorText = QStringLiteral("Die Mitglieder konnten nicht geladen werden."),
                .afterRetry = noPersonChosen}}),
      sharing(AppTabId::members, "Personendaten konnten nicht geladen werden.",
              {{.name = "PersonDetail",
                .refused = {MEM_QUERY_FAMILY_BY_KEY},
                .fault = Fault::internal,
                .errorText = QStringLiteral("Die Familiendaten konnten nicht geladen werden."),
                .reach = userStep(&FailedLoadFixture::openFirstPerson)},
               // The fields the detail places, which the session keeps once read.
               {.name = "PersonDetailPlacedFields",
                .refused = {PROF_QUERY_STREAM_VIEW_FIELDS},
                .fault = Fault::internal,
                .reach = userStep(&FailedLoadFixture::openFirstPerson)},
               // The status and gender texts, read before the fields and kept by the session as
               // well: a table that could not be read leaves its part empty (every status dot
               // red) until it is read again with the person.
               {.name = "PersonDetailStatusAndGenderTexts",
                .refused = {PROF_QUERY_STREAM_VIEW_FIELDS, PROF_QUERY_STREAM_TXTS_BY_ART},
                .fault = Fault::internal,
                .errorText = QStringLiteral("Die Statustexte konnten nicht geladen werden."),
                .reach = userStep(&FailedLoadFixture::openFirstPerson),
                .loaded = [](FailedLoadFixture& f) { return f.aStatusDotShowsItsStatus(); }}}),
      // The work-time rows stand on the demo day, which has hours: the text of a day without
      // hours is wrong at every step there (on another day it shows by right once loaded). The
      // year's balances show on the work, holiday and absence pages; the running timer on the
      // capture page.
      sharing(AppTabId::worktime, "Fehler: Daten konnten nicht geladen werden.",
              {{.name = "WorktimeEntriesInternal",
                .refused = {WT_QUERY_STREAM_HOUR_DATA},
                .fault = Fault::internal,
                .errorText = QStringLiteral("Daten konnten nicht geladen werden.")},
               {.name = "WorktimeEntriesUnreadableItem",
                .refused = {WT_QUERY_STREAM_HOUR_DATA},
                .fault = Fault::unreadableItem,
                .errorText = QStringLiteral("Daten konnten nicht geladen werden.")},
               {.name = "WorktimeWorkYearBalances",
                .refused = {WT_QUERY_STREAM_YEARLY_BALANCE},
                .fault = Fault::internal,
                .reach = worktimePage("Arbeit")},
               {.name = "WorktimeHolidayYearBalances",
                .refused = {WT_QUERY_STREAM_YEARLY_BALANCE},
                .fault = Fault::permissionDenied,
                .reach = worktimePage("Ferien")},
               {.name = "WorktimeAbsenceYearBalances",
                .refused = {WT_QUERY_STREAM_YEARLY_BALANCE},
                .fault = Fault::unreadableItem,
                .reach = worktimePage("Absenzen")},
               {.name = "WorktimeProjectsInternal",
                .refused = {WT_QUERY_STREAM_PROJECTS},
                .fault = Fault::internal},
               {.name = "WorktimeProjectStructures",
                .refused = {WT_QUERY_STREAM_PROJECT_STRUCTURES},
                .fault = Fault::internal},
               {.name = "WorktimeProjectSegments",
                .refused = {WT_QUERY_STREAM_PROJECT_SEGMENTS},
                .fault = Fault::permissionDenied},
               {.name = "WorktimeProjectArticles",
                .refused = {WT_QUERY_STREAM_PROJECT_ARTICLES},
                .fault = Fault::unreadableItem},
               {.name = "WorktimeRequiredHours",
                .refused = {WT_QUERY_STREAM_REQUIRED_HOURS},
                .fault = Fault::internal},
               {.name = "LiveTimer",
                .refused = {WT_QUERY_LIVE_TIMER},
                .fault = Fault::internal,
                .panel = QStringLiteral("workingInputLiveError")}},
              true),
      // The dashboard's cards.
      {{.name = "DashboardEventsCardDenied",
        .tab = AppTabId::dashboard,
        .refused = {EVT_QUERY_STREAM_APPOINTMENTS},
        .fault = Fault::permissionDenied,
        .failure = QStringLiteral("Die Termine konnten nicht geladen werden."),
        .errorText = QStringLiteral("Die Termine konnten nicht geladen werden.")},
       {.name = "DashboardMovementsInternal",
        .tab = AppTabId::dashboard,
        .refused = {MEM_QUERY_MEMBER_MOVEMENTS_DASHBOARD},
        .fault = Fault::internal,
        .failure = QStringLiteral("Mitgliederbewegungen konnten nicht geladen werden.")},
       {.name = "DashboardBirthdaysDenied",
        .tab = AppTabId::dashboard,
        .refused = {MEM_QUERY_UPCOMING_BIRTHDAYS},
        .fault = Fault::permissionDenied,
        .failure = QStringLiteral("Geburtstage konnten nicht geladen werden.")}},
      // The full result page of a search, and the recent hits the search box's panel offers
      // (each of its three lists).
      sharing(AppTabId::dashboard, "Fehler beim Laden",
              {{.name = "SearchPage",
                .refused = {MEM_QUERY_STREAM_SEARCH_RESULTS, EVT_QUERY_STREAM_SEARCH_RESULTS,
                            DOC_QUERY_STREAM_SEARCH_RESULTS},
                .fault = Fault::internal,
                .reach = searchFor("Keller")},
               // The documents the document hits name, read before they are shown.
               {.name = "SearchPageDocumentHits",
                .refused = {DOC_QUERY_DOCUMENTS_BY_IDS},
                .fault = Fault::internal,
                .reach = searchFor("Protokoll")},
               // The searchable fields and the user's search fields, which the box reads as it
               // starts: without them it has no state; its panel says so.
               {.name = "SearchFieldConfiguration",
                .refused = {PROF_QUERY_STREAM_FIELDCONFSEARCH},
                .fault = Fault::internal,
                .reach = userStep(&FailedLoadFixture::enterSearchBox),
                .loaded = [](FailedLoadFixture& f) { return f.searchBoxReady(); }},
               {.name = "SearchFields",
                .refused = {PROF_QUERY_STREAM_FIELDS},
                .fault = Fault::permissionDenied,
                .reach = userStep(&FailedLoadFixture::enterSearchBox),
                .loaded = [](FailedLoadFixture& f) { return f.searchBoxReady(); }},
               {.name = "SearchHistory",
                .refused = {MEM_QUERY_STREAM_SEARCH_HISTORY},
                .fault = Fault::internal,
                .reach = userStep(&FailedLoadFixture::openSearchBox)},
               {.name = "SearchHistoryOfAppointments",
                .refused = {EVT_QUERY_STREAM_SEARCH_HISTORY},
                .fault = Fault::permissionDenied,
                .reach = userStep(&FailedLoadFixture::openSearchBox)},
               {.name = "SearchHistoryOfDocuments",
                .refused = {DOC_QUERY_STREAM_SEARCH_HISTORY},
                .fault = Fault::unreadableItem,
                .reach = userStep(&FailedLoadFixture::openSearchBox)}}),
      // The key-management module's start: the drawer, the cards and the page each show it and
      // one button loads all three; the settings' key-set catalogue (the drawer's list, loaded
      // again from the settings) and receipt template.
      sharing(AppTabId::keyManagement, "Die Schlüsselverwaltung konnte nicht geladen werden.",
              {{.name = "KeyManagementInternal",
                .refused = {KEY_QUERY_STREAM_SCHLUESSEL_BY_TENANT},
                .fault = Fault::internal,
                .afterRetry = QStringLiteral("Schlüsselsätze")},
               {.name = "KeyManagementUnreadableItem",
                .refused = {KEY_QUERY_STREAM_AUSGABEN_BY_TENANT},
                .fault = Fault::unreadableItem,
                .afterRetry = QStringLiteral("Schlüsselsätze")},
               {.name = "KeySettingsCatalogue",
                .refused = {KEY_QUERY_STREAM_SCHLUESSEL_BY_TENANT},
                .fault = Fault::internal,
                .reach = keySettings(0),
                .panel = QStringLiteral("keyConfigurationPlaceholder")},
               {.name = "KeySettingsReceiptTemplate",
                .refused = {KEY_QUERY_RECEIPT_TEMPLATE},
                .fault = Fault::internal,
                .reach = keySettings(3)}}),
      // A key set's rooms: its assignments, and the parish's rooms and buildings they name.
      sharing(AppTabId::keyManagement, "Räume konnten nicht geladen werden.",
              {{.name = "KeySetRoomAssignments",
                .refused = {KEY_QUERY_STREAM_RAUMSCHLUESSEL_BY_SCHLUESSEL},
                .fault = Fault::internal,
                .reach = keySet("SZ-12")},
               {.name = "KeySetRoomsOfTheParish",
                .refused = {EVT_QUERY_STREAM_ROOMS},
                .fault = Fault::internal,
                .reach = keySet("SZ-12")},
               {.name = "KeySetBuildingsOfTheParish",
                .refused = {EVT_QUERY_STREAM_ADDRESSES},
                .fault = Fault::permissionDenied,
                .reach = keySet("SZ-12")}}),
      // The settings' two code tables: a refused read is a failure, not an empty table.
      {{.name = "KeySettingsKeyCategories",
        .tab = AppTabId::keyManagement,
        .refused = {PROF_QUERY_STREAM_TXTS_BY_ART},
        .fault = Fault::internal,
        .failure = QStringLiteral("Fehler: Texte für \"schluesseltyp\" konnten nicht geladen werden."),
        .open = keySettings(1)},
       {.name = "KeySettingsUsageTypes",
        .tab = AppTabId::keyManagement,
        .refused = {PROF_QUERY_STREAM_TXTS_BY_ART},
        .fault = Fault::permissionDenied,
        .failure = QStringLiteral("Fehler: Texte für \"benutzungsart\" konnten nicht geladen werden."),
        .reach = keySettings(2)}},
      // The documents' tree and the list beside it, which has no folder to show without it; a
      // folder's documents and a document's preview.
      {{.name = "DocumentsTreeInternal",
        .tab = AppTabId::documents,
        .refused = {DOC_QUERY_STREAM_FOLDERS_BY_TENANT},
        .fault = Fault::internal,
        .failure = QStringLiteral("Der Dokumentenbaum konnte nicht geladen werden."),
        .loadedEmpty = {QStringLiteral("Keine Daten"),
                        QStringLiteral("Hier gibt es aktuell keine Inhalte.")}},
       {.name = "DocumentsOfAFolder",
        .tab = AppTabId::documents,
        .refused = {DOC_QUERY_STREAM_DOCUMENTS_BY_FOLDER},
        .fault = Fault::internal,
        .failure = QStringLiteral("Die Dokumente konnten nicht geladen werden."),
        .reach = folder("Protokolle")},
       {.name = "DocumentPreview",
        .tab = AppTabId::documents,
        .refused = {DOC_QUERY_PREVIEW_TICKET},
        .fault = Fault::internal,
        .failure = QStringLiteral("Das Dokument konnte nicht geladen werden."),
        .reach =
            [](FailedLoadFixture& f) {
              f.openDocument(QStringLiteral("Protokolle"), QStringLiteral("Protokoll Januar"));
            }}},
      // A folder's dialogs: its rights (of users and of roles) and its shares.
      sharing(AppTabId::documents, "Die Ordnerrechte konnten nicht geladen werden.",
              {{.name = "FolderUserRights",
                .refused = {DOC_QUERY_STREAM_FOLDER_USER_RIGHTS},
                .fault = Fault::internal,
                .reach = folderMenu("Verwaltung", "Berechtigungen")},
               {.name = "FolderRoleRights",
                .refused = {DOC_QUERY_STREAM_FOLDER_ROLE_RIGHTS},
                .fault = Fault::permissionDenied,
                .reach = folderMenu("Verwaltung", "Berechtigungen")}}),
      {{.name = "SharesOfARootFolder",
        .tab = AppTabId::documents,
        .refused = {DOC_QUERY_STREAM_SHARED_ROOT_FOLDER_TENANT_OPTIONS},
        .fault = Fault::internal,
        .failure = QStringLiteral("Die Freigaben konnten nicht geladen werden."),
        .reach = folderMenu("Verwaltung", "Freigaben")}},
      // A root folder's templates (the documents of the folder, filtered), from its menu and from
      // a new document's dialog, and a template's share.
      sharing(AppTabId::documents, "Die Vorlagen konnten nicht geladen werden.",
              {{.name = "TemplatesOfARootFolder",
                .refused = {DOC_QUERY_STREAM_DOCUMENTS_BY_FOLDER},
                .fault = Fault::internal,
                .reach = documentsOf("Protokolle"),
                .open = folderMenu("Protokolle", "Vorlagen verwalten")},
               {.name = "TemplatesOfANewDocument",
                .refused = {DOC_QUERY_STREAM_DOCUMENTS_BY_FOLDER},
                .fault = Fault::permissionDenied,
                .reach = documentsOf("Protokolle"),
                .open = [](FailedLoadFixture&
                               f) { f.chooseAddMenuEntry(QStringLiteral("Aus Vorlage erstellen")); }}}),
      {{.name = "ShareOfATemplate",
        .tab = AppTabId::documents,
        .refused = {DOC_QUERY_STREAM_TEMPLATE_ROOT_FOLDER_LINKS},
        .fault = Fault::internal,
        .failure = QStringLiteral("Die Vorlagenfreigaben konnten nicht geladen werden."),
        .reach = [](FailedLoadFixture& f) { f.openTemplateShare(QStringLiteral("Verwaltung")); }}},
  };
  std::vector<FailedLoadCase> rows;
  for (std::vector<FailedLoadCase>& group : groups)
    for (FailedLoadCase& row : group) rows.push_back(std::move(row));
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Views, FailedLoadRoad, ::testing::ValuesIn(failedLoadRows()),
                         [](const ::testing::TestParamInfo<FailedLoadCase>& info) {
                           return std::string(info.param.name);
                         });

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

// A backend that takes the connection and never answers (a host that drops its packets looks the
// same to the client): the search says it failed, with its button, once the attempt to connect
// gives up, not after the transport's own 20 s; the status bar says the backend is offline. The
// calls' deadline is an hour here, so only the attempt to connect can end the wait.
TEST_F(FailedLoadFixture, TheSearchFailsSoonWhenTheBackendTakesTheConnectionAndNeverAnswers) {
  GrpcChannelFactory::setConnectTimeout(std::chrono::milliseconds(500));
  GrpcRelay relay(grpcPort());
  AppConfig::install(AppConfig{authBaseUrl(), restBaseUrl(), QStringLiteral("127.0.0.1"), relay.port(),
                               QStringLiteral("Velmora DEV"), QStringLiteral("1.0.0"), true});
  openApp();
  ASSERT_TRUE(enterTab(kTenant, AppTabId::dashboard, QLocale(QStringLiteral("de_CH"))));
  ASSERT_TRUE(pumpUntil([&] { return backend().openLiveStreams() > 0; }));
  ASSERT_TRUE(
      pumpUntil([&] { return shell()->statusBar()->statusText()->text() == QStringLiteral("Verbunden"); }));

  search(QStringLiteral("Keller"), [&] { relay.goSilent(); });
  if (HasFatalFailure()) return;
  // The search went out; the transport's one repeat after a failed attempt to connect waits on
  // the application clock, which runs from here.
  AppTime::setClock(nullptr);
  EXPECT_TRUE(pumpUntil([&] { return relay.heldConnections() > 0; }));
  // The wait is bounded below the transport's own 20 s, however loaded the machine.
  ASSERT_TRUE(pumpUntil([&] { return shownFailure(QStringLiteral("Fehler beim Laden")) != nullptr; }, 15000))
      << shownTexts().join('|').toStdString();
  EXPECT_TRUE(shownFailure(QStringLiteral("Fehler beim Laden"))->retryButton()->isVisible());
  EXPECT_TRUE(pumpUntil([&] {
    return shell()->statusBar()->statusText()->text() == QStringLiteral("Offline");
  })) << shell()->statusBar()->statusText()->text().toStdString();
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

// The dashboard's saved layout refused: the allowed cards show at their default places, with their
// contents, and the error bus tells it; the layout is read again the next time the parish is
// chosen.
TEST_F(FailedLoadFixture, TheDashboardShowsItsDefaultCardsWhenItsLayoutFailsAndReadsItAgainLater) {
  backend().faults().setActionFault(communicator::PROF_QUERY_DASHBOARD_CONFIG, faultOf(Fault::internal));
  openApp();
  listenErrors();
  ASSERT_TRUE(enterTab(kTenant, AppTabId::dashboard, QLocale(QStringLiteral("de_CH"))));
  const auto card = [&]() -> EventsUpcoming* {
    for (EventsUpcoming* shown : root_->findChildren<EventsUpcoming*>())
      if (shown->isVisible()) return shown;
    return nullptr;
  };
  ASSERT_TRUE(pumpUntil([&] { return card() && !card()->rows().empty(); }, 15000))
      << shownTexts().join('|').toStdString();
  EXPECT_TRUE(pumpUntil([&] {
    return errorTexts_.contains(QStringLiteral("Dashboard-Konfiguration konnte nicht geladen werden."));
  })) << errorTexts_.join('|').toStdString();
  EXPECT_FALSE(shownTexts().contains(QStringLiteral("Noch keine Dashboard-Karten konfiguriert.")));

  backend().faults().clearAll();
  const std::size_t callsOfTheFirstParish = callsOf(communicator::PROF_QUERY_DASHBOARD_CONFIG);
  container().notifier(sessionManagerProvider).setActiveTenant(kOtherTenant);
  ASSERT_TRUE(pumpUntil([&] { return shell()->activeTenantId() == std::optional<int64_t>(kOtherTenant); }));
  ASSERT_TRUE(pumpUntil(
      [&] { return callsOf(communicator::PROF_QUERY_DASHBOARD_CONFIG) > callsOfTheFirstParish; }, 15000));
  const std::size_t callsBefore = callsOf(communicator::PROF_QUERY_DASHBOARD_CONFIG);
  errorTexts_.clear();
  container().notifier(sessionManagerProvider).setActiveTenant(kTenant);
  ASSERT_TRUE(pumpUntil([&] { return shell()->activeTenantId() == std::optional<int64_t>(kTenant); }));
  EXPECT_TRUE(pumpUntil(
      [&] {
        return callsOf(communicator::PROF_QUERY_DASHBOARD_CONFIG) > callsBefore && card() &&
               !card()->rows().empty();
      },
      15000));
  EXPECT_TRUE(errorTexts_.isEmpty()) << errorTexts_.join('|').toStdString();
}

// The parishes' list refused at the start: the account chip shows "?", and its menu says the
// list could not be loaded and loads it again from "Erneut versuchen".
TEST_F(FailedLoadFixture, TheAccountMenuSaysItsParishesFailedAndLoadsThemAgain) {
  backend().faults().setActionFault(communicator::PROF_QUERY_STREAM_TENANTS, faultOf(Fault::internal));
  openApp();
  ASSERT_TRUE(enterTab(kTenant, AppTabId::dashboard, QLocale(QStringLiteral("de_CH"))));
  auto* right = shell()->titleBar()->findChild<TitleBarRight*>();
  ASSERT_TRUE(pumpUntil([&] { return right->avatarLabel()->text() == QStringLiteral("?"); }, 15000))
      << right->avatarLabel()->text().toStdString();
  const auto shownNamed = [](const QString& name) -> QWidget* {
    for (QWidget* top : QApplication::topLevelWidgets())
      for (QWidget* widget : top->findChildren<QWidget*>(name))
        if (widget->isVisible()) return widget;
    return nullptr;
  };
  QTest::mouseClick(right->accountChip(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil(
      [&] {
        return shownNamed(QStringLiteral("accountMenuError")) &&
               shownNamed(QStringLiteral("accountMenuRetry"));
      },
      15000));
  EXPECT_EQ(qobject_cast<QLabel*>(shownNamed(QStringLiteral("accountMenuError")))->text(),
            QStringLiteral("Konten konnten nicht geladen werden."));
  auto* retry = qobject_cast<QPushButton*>(shownNamed(QStringLiteral("accountMenuRetry")));
  ASSERT_NE(retry, nullptr);
  EXPECT_EQ(retry->text(), QStringLiteral("Erneut versuchen"));

  backend().faults().clearAll();
  const std::size_t callsBefore = callsOf(communicator::PROF_QUERY_STREAM_TENANTS);
  QTest::mouseClick(retry, Qt::LeftButton);
  EXPECT_TRUE(pumpUntil(
      [&] {
        return callsOf(communicator::PROF_QUERY_STREAM_TENANTS) > callsBefore &&
               !shownNamed(QStringLiteral("accountMenuError")) &&
               shownNamed(QStringLiteral("activeTenantRow"));
      },
      15000));
  EXPECT_TRUE(pumpUntil([&] { return right->avatarLabel()->text() != QStringLiteral("?"); }))
      << right->avatarLabel()->text().toStdString();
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
