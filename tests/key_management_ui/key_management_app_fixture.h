/*
 * Gives the key-management UI tests one base fixture. SetUp pins a fake clock, stores sign-in
 * tokens, and swaps in scripted save dialogs and a recording file opener. A test then calls
 * openKeyManagement before using the widget helpers, several of which dereference drawer() or
 * resultView(); those stay null until the tab is shown. The helpers find widgets by type among the
 * visible children of the root and wait with pumpUntil before acting, so they tolerate widgets
 * that are still being built. Tests steer exports through dialogs_->answer and read the outcome
 * from dialogs_, opener_, the message bus and the fake backend's recorder.
 */
#pragma once
// The whole application signed in against the fake backend on the key-management tab of the first
// parish, with "now" on a virtual clock, the save dialog answered by the test and the opener of
// stored files replaced by a recorder.

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "app/app_road_fixture.h"
#include "core/providers/app_localizations_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/shell/app_message/app_message_provider.h"
#include "core/shell/main_shell.h"
#include "core/utils/app_time.h"
#include "modules/key_management/presentation/command_bar/key_management_command_bars.h"
#include "modules/key_management/presentation/drawer/key_management_drawer.h"
#include "modules/key_management/presentation/results/key_management_result_view.h"
#include "modules/key_management/services/key_pdf_service.h"
#include "modules/key_management/state/key_management_drawer_notifier.h"
#include "platform/router/router.h"
#include "platform/time/clock.h"
#include "shared/controls/super_commandbar/controller/super_commandbar_controller.h"
#include "shared/controls/super_context_menu/controller/super_context_menu_controller.h"
#include "shared/utils/delayed_calls.h"
#include "testing/fake_backend/call_recorder.h"

namespace velmora::test {

// Tenant id used both to enter the tab and to read the drawer provider in state(); the two must
// match, or state() reads a provider that nothing on screen uses.
inline constexpr int64_t kKeyTenant = 101;

// The save dialog as the test answers it: the path to return (empty: cancelled), and what it was asked.
class ScriptedSaveDialogs : public NativeFileDialogs {
 public:
  // openFiles and directory are not scripted: they always report that nothing was chosen.
  QCoro::Task<FileDialogOutcome> openFiles(const AcceptedTypeGroup&, bool) override {
    co_return FileDialogOutcome{};
  }
  // Each call appends to suggestedNames and offeredGroups, so the two lists stay index-aligned
  // with one entry per save dialog shown. An empty answer yields an outcome with no path, which
  // the export tests expect to end as a cancelled save.
  QCoro::Task<FileDialogOutcome> saveFile(const QString& suggestedName,
                                          const QList<AcceptedTypeGroup>& groups) override {
    suggestedNames << suggestedName;
    offeredGroups << groups;
    FileDialogOutcome outcome;
    if (!answer.isEmpty()) outcome.paths << answer;
    co_return outcome;
  }
  QCoro::Task<FileDialogOutcome> directory(const QString&) override { co_return FileDialogOutcome{}; }

  QString answer;
  QStringList suggestedNames;
  QList<QList<AcceptedTypeGroup>> offeredGroups;
};

// Message timers that never run: a message stays until the test looks at it.
class HeldDelayedCalls : public DelayedCalls {
 public:
  // The callback is dropped, so any removal scheduled through these timers never happens and
  // messages() still sees what was posted earlier.
  void callAfter(std::chrono::milliseconds, std::function<void()>) override {}
};

class KeyExportRecordingOpener : public KeyExportFileOpener {
 public:
  // Records every path it is asked to open, in order, and answers with result; a test may switch
  // result to a failure before the export runs.
  QCoro::Task<ResultType> open(QString path) override {
    opened << path;
    co_return result;
  }
  QStringList opened;
  ResultType result = ResultType::done;
};

// Builds on AppRoadFixture's application and fake backend; tiles(), cardTitles() and the click
// helpers dereference drawer() or resultView(), so they need openKeyManagement to have succeeded
// first.
class KeyManagementAppFixture : public AppRoadFixture {
 protected:
  void SetUp() override {
    AppRoadFixture::SetUp();
    // Parsed as app-local wall time and stored in UTC, so "now" is the same fixed instant in every
    // test; setClock makes AppTime read it.
    clock_.setNow(AppTime::parse(QStringLiteral("2024-06-03T10:00:00")).toUtc());
    AppTime::setClock(&clock_);
    storeTokensOf(QStringLiteral("anna.muster"));
    FileImportService::setDialogs(dialogs_);
    // The opener override is added to overrides_ in SetUp, before any test opens the application.
    overrides_.push_back(keyExportFileOpenerProvider.overrideWithValue(opener_));
  }
  // The base teardown ends the application first, while the fake clock and dialogs are still
  // installed; only then are the global hooks cleared, so none keeps pointing at this fixture's
  // members.
  void TearDown() override {
    AppRoadFixture::TearDown();
    FileImportService::setDialogs(nullptr);
    AppTime::setClock(nullptr);
  }

  // Opens the application on the key-management tab of the first parish, in German.
  void openKeyManagement(const QLocale& locale = QLocale(QStringLiteral("de_CH"))) {
    openApp();
    // Installed right after openApp and before the tab is entered, so messages posted while the
    // tab loads are kept too.
    container().notifier(appMessageBusProvider).setTimers(std::make_shared<HeldDelayedCalls>());
    ASSERT_TRUE(enterTab(kKeyTenant, AppTabId::keyManagement, locale));
    ASSERT_TRUE(pumpUntil([&] { return location() == QStringLiteral("/key-management"); }));
    // Allows up to 120 s for the first load: the drawer must be shown with at least one tile, and
    // the result view must be visible.
    ASSERT_TRUE(
        pumpUntil([&] { return drawer() && drawer()->tileModel()->rowCount() > 0 && resultView(); }, 120000));
  }

  QString location() const { return root_->app()->router()->location(); }

  template <typename W>
  W* shown(const QString& name = {}) const {
    for (W* widget : root_->findChildren<W*>(name))
      if (widget->isVisible()) return widget;
    return nullptr;
  }
  KeyManagementDrawer* drawer() const { return shown<KeyManagementDrawer>(); }
  KeyManagementResultView* resultView() const { return shown<KeyManagementResultView>(); }
  KeyManagementMainCommandBar* mainBar() const { return shown<KeyManagementMainCommandBar>(); }
  // The read is stored in a function-static shared by all instances and overwritten on each call;
  // the result is null while the drawer state holds no value.
  const KeyManagementDrawerState* state() {
    static platform::AsyncValue<KeyManagementDrawerState> last;
    last = container().read(keyManagementDrawerProvider(kKeyTenant));
    return last.valueOrNull();
  }

  // The tiles as shown: "number open / total" (muted ones marked).
  QStringList tiles() const {
    QStringList out;
    KeyTileModel* model = drawer()->tileModel();
    for (int row = 0; row < model->rowCount(); ++row) {
      const KeyTileRow* tile = model->rowAt(row);
      // Example: a tile for SZ-12 with 1 open distribution out of 2 gives "SZ-12 1 / 2", with "
      // (muted)" appended when the tile is muted.
      out << QStringLiteral("%1 %2 / %3%4")
                 .arg(tile->key.schluesselNummer)
                 .arg(tile->counts.open)
                 .arg(tile->counts.total)
                 .arg(tile->muted ? QStringLiteral(" (muted)") : QString());
    }
    return out;
  }
  QStringList cardTitles() const {
    QStringList out;
    KeyCardModel* model = resultView()->cardModel();
    for (int row = 0; row < model->rowCount(); ++row) out << model->title(row);
    return out;
  }
  // Returns -1 when no tile has that number; cardRow does the same for card titles.
  int tileRow(const QString& number) const {
    KeyTileModel* model = drawer()->tileModel();
    for (int row = 0; row < model->rowCount(); ++row)
      if (model->rowAt(row)->key.schluesselNummer == number) return row;
    return -1;
  }
  int cardRow(const QString& title) const {
    KeyCardModel* model = resultView()->cardModel();
    for (int row = 0; row < model->rowCount(); ++row)
      if (model->title(row) == title) return row;
    return -1;
  }
  // The rectangle is in the list viewport's coordinates, which is what clicks on the viewport
  // expect; with no such tile the index is invalid and the rectangle is empty.
  QRect tileRect(const QString& number) const {
    QListView* list = drawer()->tileList();
    return list->visualRect(drawer()->tileModel()->index(tileRow(number)));
  }
  QRect cardRect(const QString& title) const {
    QListView* list = resultView()->cardList();
    return list->visualRect(resultView()->cardModel()->index(cardRow(title)));
  }
  void clickTile(const QString& number) {
    // Waits until the tile exists and has been laid out, because an empty rectangle's centre would
    // put the click in the viewport's corner.
    ASSERT_TRUE(pumpUntil([&] { return tileRow(number) >= 0 && !tileRect(number).isEmpty(); }))
        << number.toStdString();
    QTest::mouseClick(drawer()->tileList()->viewport(), Qt::LeftButton, {}, tileRect(number).center());
  }
  void rightClick(QListView* list, const QRect& rect) {
    const QPoint pos = rect.center();
    // The event carries the centre in viewport coordinates plus its global mapping; sendEvent
    // delivers it synchronously, so the menu handling runs before rightClick returns.
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, list->viewport()->mapToGlobal(pos));
    QCoreApplication::sendEvent(list->viewport(), &event);
  }
  void tileMenu(const QString& number) {
    ASSERT_TRUE(pumpUntil([&] { return tileRow(number) >= 0; })) << number.toStdString();
    rightClick(drawer()->tileList(), tileRect(number));
  }
  void cardMenu(const QString& title) {
    ASSERT_TRUE(pumpUntil([&] { return cardRow(title) >= 0; })) << title.toStdString();
    rightClick(resultView()->cardList(), cardRect(title));
  }
  QStringList menuTexts() const { return contextMenuTexts(); }
  void chooseFromMenu(const QString& text) { chooseFromContextMenu(text); }

  // A button of the main command bar by its label, once the bar shows it.
  QAbstractButton* barButton(const QString& label) const {
    for (QAbstractButton* b : window_->findChildren<QAbstractButton*>())
      if (b->isVisible() && b->text().remove(QLatin1Char('&')) == label) return b;
    return nullptr;
  }
  void pressBar(const QString& label) {
    QAbstractButton* button = nullptr;
    // The button is assigned inside the predicate, so the one clicked is exactly the one found
    // when it became enabled.
    ASSERT_TRUE(pumpUntil([&] { return (button = barButton(label)) && button->isEnabled(); }))
        << label.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
  }
  QString exportLabel() {
    // Returns an empty string while the bar or the export action is absent, so a pumpUntil on the
    // label simply keeps waiting.
    SuperCommandBarController* bar = mainBar() ? mainBar()->controller() : nullptr;
    auto action = bar ? bar->getActionByKey(KeyManagementCommandKey::exportKeys) : nullptr;
    return action ? action->label : QString();
  }
  bool addEnabled() {
    SuperCommandBarController* bar = mainBar() ? mainBar()->controller() : nullptr;
    auto action = bar ? bar->getActionByKey(KeyManagementCommandKey::addKey) : nullptr;
    return action && action->isEnabled;
  }

  QStringList messages() {
    QStringList out;
    for (const AppMessage& message : container().notifier(appMessageBusProvider).messages())
      out << message.message;
    return out;
  }
  int callCount(communicator::ProtoAction action) {
    return static_cast<int>(backend().recorder().callsWithAction(action).size());
  }

  platform::FakeClock clock_;
  std::shared_ptr<ScriptedSaveDialogs> dialogs_ = std::make_shared<ScriptedSaveDialogs>();
  std::shared_ptr<KeyExportRecordingOpener> opener_ = std::make_shared<KeyExportRecordingOpener>();
  // Temporary folder that tests use as the save target; it is removed together with the fixture.
  QTemporaryDir downloads_;
};

}  // namespace velmora::test
