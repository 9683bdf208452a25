// The members tab as a user moves through it on the whole application against the fake backend's
// demo parishes: the group tree drives the member list, each parish keeps its own selection, the
// detail page follows a language switch and can be left again at every window width, and the
// command bars show their captions.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "app_road_fixture_members.h"
#include "core/providers/app_localizations_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/shell/titlebar/title_bar_right.h"
#include "core/utils/app_time.h"
#include "modules/members/presentation/drawer/members_drawer.h"
#include "modules/members/presentation/main/members_main_page.h"
#include "modules/members/presentation/members_shell.h"
#include "modules/members/presentation/results/members_result_view.h"
#include "modules/search/presentation/full_result_view.h"
#include "modules/search/presentation/search_hit_list.h"
#include "modules/search/presentation/search_panel_overlay.h"
#include "modules/search/state/search_input_notifier.h"
#include "platform/router/after_frame.h"
#include "platform/router/router.h"
#include "platform/time/clock.h"
#include "shared/components/elided_label.h"
#include "shared/controls/super_treeview/super_tree_model.h"
#include "shared/controls/super_treeview/super_treeview.h"
#include "shared/controls/super_treeview/widgets/super_tree_node_tile.h"
#include "shared/layout/base_feature_shell_layout.h"
#include "support/screenshots.h"

using namespace velmora;

namespace {

class MembersNavigationRoad : public test::MembersAppFixture {
 protected:
  SuperTreeView* tree() const {
    auto* drawer = shownMembers<MembersDrawer>(QStringLiteral("member_drawer_view"));
    return drawer ? drawer->treeView() : nullptr;
  }
  MembersResultView::ListView* list() const {
    auto* view = shownMembers<MembersResultView>(QStringLiteral("members_result_view"));
    return view && view->resultView()->isVisible() ? view->resultView() : nullptr;
  }
  // The list's title and rows as the user sees them (empty while no list shows).
  QString listTitle() const { return list() ? list()->header()->text() : QString(); }
  int listRows() const { return list() ? list()->rowCount() : -1; }

  // The index of the tree row titled `title` (invalid when no such row is in the model).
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
  QString dumpTree(const QModelIndex& parent = {}, int depth = 0) const {
    SuperTreeModel* model = tree() ? tree()->treeModel() : nullptr;
    if (!model) return QStringLiteral("<no tree>");
    QString out;
    for (int row = 0; row < model->rowCount(parent); ++row) {
      const QModelIndex index = model->index(row, 0, parent);
      out += QStringLiteral("\n") + QString(depth * 2, QLatin1Char(' ')) + model->nodeAt(index)->title +
             QStringLiteral(" rect=%1").arg(tree()->visualRect(index).height());
      out += dumpTree(index, depth + 1);
    }
    return out;
  }
  bool treeRowShown(const QString& title) const {
    const QModelIndex index = treeRow(title);
    return index.isValid() && !tree()->visualRect(index).isEmpty();
  }
  // A click on the row's title, as the user selects a node.
  void clickTreeRow(const QString& title) {
    ASSERT_TRUE(pumpUntil([&] { return treeRowShown(title); }))
        << title.toStdString() << dumpTree().toStdString();
    SuperTreeView* view = tree();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(treeRow(title)).center());
  }
  // A click on the row's chevron, as the user opens a folder.
  void expandTreeRow(const QString& title) {
    ASSERT_TRUE(pumpUntil([&] { return treeRowShown(title); })) << title.toStdString();
    SuperTreeView* view = tree();
    const QRect chevron = SuperTreeNodeTile::expanderRect(view->visualRect(treeRow(title)));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, chevron.center());
  }

  // Whether the fake backend was asked for the members of the group.
  bool membersQueried(int64_t groupHeaderId) {
    for (const fake::RecordedCall& call :
         backend().recorder().callsWithAction(communicator::MEM_QUERY_STREAM_MEMBER_DATA_BY_GROUP_HEADER))
      if (call.query && call.query->getid() == groupHeaderId) return true;
    return false;
  }

  void selectTab(AppTabId tab) {
    const std::vector<AppTabId> tabs = shell()->visibleTabs();
    const auto index = static_cast<int>(std::find(tabs.begin(), tabs.end(), tab) - tabs.begin());
    ASSERT_LT(index, static_cast<int>(tabs.size()));
    shell()->onTabSelected(index);
  }
  // Picks the parish, as the account menu does, and comes back to the members tab.
  void switchTenant(int64_t tenantId) {
    container().notifier(sessionManagerProvider).setActiveTenant(tenantId);
    ASSERT_TRUE(pumpUntil([&] { return shell()->activeTenantId() == std::optional<int64_t>(tenantId); }));
    // The shell brings back where the user was in that parish, after the frame.
    container().flush();
    platform::pumpAfterFrame();
    platform::Router* router = root_->app()->router();
    // Choosing the tab that shows already would fold its drawer away.
    if (!router->location().startsWith(QStringLiteral("/members"))) selectTab(AppTabId::members);
    ASSERT_TRUE(pumpUntil([&] { return router->location().startsWith(QStringLiteral("/members")); }));
  }
  // Opens the detail of the list's first person by a click on its row.
  PersonSummaryModel openFirstPerson() {
    EXPECT_TRUE(pumpUntil([&] { return listRows() > 0; }, 10000));
    if (listRows() <= 0) return {};
    const PersonSummaryModel person = list()->shownItems().front().model;
    // What the new page does after its first frame is done before the user's click.
    platform::pumpAfterFrame();
    QTest::mouseClick(list()->listView()->viewport(), Qt::LeftButton, {}, list()->rowRect(0).center());
    EXPECT_TRUE(pumpUntil([&] { return shownDetailTabs() != nullptr; }, 10000))
        << root_->app()->router()->location().toStdString()
        << " selected=" << (list() ? list()->isRowSelected(0) : -1);
    return person;
  }
  // The module's root page alone shows: the list beside the hint to pick a person, no detail.
  bool atListRoot() const {
    for (auto* page : root_->findChildren<MembersDetailRoutePage*>())
      if (page->isVisible()) return false;
    return root_->app()->router()->location() == QStringLiteral("/members") && listRows() > 0 &&
           shownMembers<QWidget>(QStringLiteral("membersSelectPersonPlaceholder")) != nullptr;
  }
  QTabBar* shownDetailTabs() const { return shownMembers<QTabBar>(QStringLiteral("membersMainTabs")); }
  // The push button of a command bar captioned `caption`, when it shows.
  QPushButton* commandButton(const QString& bar, const QString& caption) const {
    auto* strip = shownMembers<QWidget>(bar);
    if (!strip) return nullptr;
    for (QPushButton* button : strip->findChildren<QPushButton*>())
      if (button->isVisible() && button->text() == caption) return button;
    return nullptr;
  }
};

// Writes a screenshot of the window below the build's screenshot folder.
void membersNavigationScreenshot(QWidget* widget, const QString& name) {
  test::saveScreenshot(widget, name, test::ScreenshotSettle::none, test::ScreenshotFolder::besideTheBuilds);
}

}  // namespace

TEST_F(MembersNavigationRoad, TheListFollowsTheGroupClickedInTheTree) {
  openMembers();
  // At sign-in the first folder of the person root is selected; its list is that of its first group.
  ASSERT_TRUE(pumpUntil([&] { return listTitle() == QStringLiteral("Jugend") && listRows() > 0; }, 10000));

  clickTreeRow(QStringLiteral("Kirchenpflege"));
  EXPECT_TRUE(pumpUntil([&] { return listTitle() == QStringLiteral("Kirchenpflege") && listRows() == 6; }))
      << listTitle().toStdString();
  EXPECT_TRUE(membersQueried(112));

  // A group two folders down.
  expandTreeRow(QStringLiteral("Vereine"));
  expandTreeRow(QStringLiteral("Chöre"));
  clickTreeRow(QStringLiteral("Gospelchor"));
  EXPECT_TRUE(pumpUntil([&] { return listTitle() == QStringLiteral("Gospelchor") && listRows() == 5; }))
      << listTitle().toStdString();
  EXPECT_TRUE(membersQueried(101));

  // Away to another tab and back: the list shows the last group and still follows the tree.
  selectTab(AppTabId::dashboard);
  ASSERT_TRUE(pumpUntil([&] { return tree() == nullptr; }));
  selectTab(AppTabId::members);
  ASSERT_TRUE(pumpUntil([&] { return listTitle() == QStringLiteral("Gospelchor"); }));
  clickTreeRow(QStringLiteral("Seniorenrunde"));
  EXPECT_TRUE(pumpUntil([&] { return listTitle() == QStringLiteral("Seniorenrunde") && listRows() == 7; }))
      << listTitle().toStdString();
  EXPECT_TRUE(membersQueried(105));

  // A person's detail opens beside the list, in a module page built anew around it: the tree
  // shown with it still drives the list.
  openFirstPerson();
  clickTreeRow(QStringLiteral("Kirchenpflege"));
  EXPECT_TRUE(pumpUntil([&] { return listTitle() == QStringLiteral("Kirchenpflege") && listRows() == 6; }))
      << listTitle().toStdString();
}

// A search submitted in the box on the members tab lists its person hits in place of the group;
// choosing a group in the tree brings the group back and empties the box.
TEST_F(MembersNavigationRoad, ASubmittedSearchListsItsHitsUntilAGroupIsChosen) {
  openMembers();
  ASSERT_TRUE(pumpUntil([&] { return listTitle() == QStringLiteral("Jugend") && listRows() > 0; }, 10000));
  auto* box = shell()->titleBar()->findChild<SearchPanelOverlay*>();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return box->isEnabled() && box->inputKey() && box->isReady(); }, 10000));

  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  QTest::mouseClick(box->input(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return box->panel() != nullptr; }));
  QTest::keyClicks(box->input(), QStringLiteral("ort:Basel"));
  QTest::keyClick(box->input(), Qt::Key_Return);
  const auto committed = [&] {
    const SearchInputState* state = container().notifier(inputSearchProvider(*box->inputKey())).current();
    return state && state->hasCommittedSearch && !state->isLoading ? state : nullptr;
  };
  ASSERT_TRUE(pumpUntil([&] { return committed() != nullptr; }, 10000)) << [&] {
    const SearchInputState* state = container().notifier(inputSearchProvider(*box->inputKey())).current();
    return box->input()->text().toStdString() + " focus=" +
           (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "-") +
           (state ? " state=" + state->toString().toStdString() : std::string(" nostate"));
  }();
  const std::vector<ResultModelPtr> hits = committed()->inlineResults;
  ASSERT_FALSE(hits.empty());
  // The title comes with the search's start, the rows with its hits.
  ASSERT_TRUE(pumpUntil([&] {
    return listTitle() == QStringLiteral("Suchergebnisse") && listRows() == static_cast<int>(hits.size());
  })) << listTitle().toStdString()
      << " rows=" << listRows();
  for (size_t i = 0; i < hits.size(); ++i) EXPECT_EQ(list()->shownItems()[i].title, hits[i]->title);

  clickTreeRow(QStringLiteral("Kirchenpflege"));
  EXPECT_TRUE(pumpUntil([&] { return listTitle() == QStringLiteral("Kirchenpflege") && listRows() == 6; }))
      << listTitle().toStdString();
  EXPECT_TRUE(box->input()->text().isEmpty());
}

// Typing in the box and its quick results leave the group's list as it is (no new rows, no jump
// back to the selected person): only a submitted search replaces it.
TEST_F(MembersNavigationRoad, TypingInTheSearchBoxLeavesTheListAlone) {
  openMembers();
  ASSERT_TRUE(pumpUntil([&] { return listTitle() == QStringLiteral("Jugend") && listRows() > 0; }, 10000));
  auto* box = shell()->titleBar()->findChild<SearchPanelOverlay*>();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return box->isEnabled() && box->inputKey() && box->isReady(); }, 10000));
  platform::FakeClock clock(QDateTime::currentDateTimeUtc());
  AppTime::setClock(&clock);
  const int rows = listRows();
  QSignalSpy resets(list()->model(), &QAbstractItemModel::modelReset);

  box->input()->setFocus(Qt::ShortcutFocusReason);
  QTest::keyClicks(box->input(), QStringLiteral("We"));
  clock.advance(250);
  const bool shown = pumpUntil([&] { return box->topResults() != nullptr; }, 10000);
  QTest::keyClick(box->input(), Qt::Key_Backspace);
  pumpUntil([&] { return box->recentList() != nullptr; });
  AppTime::setClock(nullptr);
  ASSERT_TRUE(shown);
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(listTitle(), QStringLiteral("Jugend"));
  EXPECT_EQ(listRows(), rows);
}

TEST_F(MembersNavigationRoad, EachParishKeepsItsOwnSelectedGroup) {
  openMembers();
  ASSERT_EQ(tenant(), 101);
  ASSERT_TRUE(pumpUntil([&] { return listRows() > 0; }, 10000));
  clickTreeRow(QStringLiteral("Kirchenpflege"));
  ASSERT_TRUE(pumpUntil([&] { return listTitle() == QStringLiteral("Kirchenpflege") && listRows() == 6; }));

  switchTenant(102);
  // The other parish starts at its own first folder.
  ASSERT_TRUE(pumpUntil([&] { return listTitle() == QStringLiteral("Gremien") && listRows() == 2; }, 10000))
      << listTitle().toStdString();
  clickTreeRow(QStringLiteral("Sakristane"));
  ASSERT_TRUE(pumpUntil([&] { return listTitle() == QStringLiteral("Sakristane") && listRows() == 1; }));

  switchTenant(101);
  EXPECT_TRUE(
      pumpUntil([&] { return listTitle() == QStringLiteral("Kirchenpflege") && listRows() == 6; }, 10000))
      << listTitle().toStdString();
  ASSERT_NE(tree(), nullptr);
  ASSERT_TRUE(tree()->treeController()->selectedNode().has_value());
  EXPECT_EQ(tree()->treeController()->selectedNode()->title, QStringLiteral("Kirchenpflege"));

  switchTenant(102);
  EXPECT_TRUE(
      pumpUntil([&] { return listTitle() == QStringLiteral("Sakristane") && listRows() == 1; }, 10000))
      << listTitle().toStdString();
}

TEST_F(MembersNavigationRoad, AnOpenDetailPageFollowsALanguageSwitch) {
  openMembers();
  openFirstPerson();
  ASSERT_NE(shownDetailTabs(), nullptr);
  ASSERT_EQ(shownDetailTabs()->tabText(0), QStringLiteral("Personen"));

  container().notifier(appLocaleProvider).setLocale(QLocale(QLocale::French));
  EXPECT_TRUE(pumpUntil(
      [&] { return shownDetailTabs() && shownDetailTabs()->tabText(0) == QStringLiteral("Personnes"); }));
  container().notifier(appLocaleProvider).setLocale(QLocale(QLocale::English));
  ASSERT_TRUE(pumpUntil(
      [&] { return shownDetailTabs() && shownDetailTabs()->tabText(0) == QStringLiteral("People"); }));
  const QStringList expected = {QStringLiteral("People"),  QStringLiteral("Group"),
                                QStringLiteral("Journal"), QStringLiteral("Documents"),
                                QStringLiteral("History"), QStringLiteral("Changes")};
  QStringList shown;
  for (int i = 0; i < shownDetailTabs()->count(); ++i) shown << shownDetailTabs()->tabText(i);
  EXPECT_EQ(shown, expected);

  // Back at the list, the hint beside it speaks the new language too.
  QTest::keyClick(window_->focusWidget() ? window_->focusWidget() : window_.get(), Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([&] { return atListRoot(); }));
  QWidget* hint = nullptr;
  ASSERT_TRUE(pumpUntil(
      [&] { return (hint = shownMembers<QWidget>(QStringLiteral("membersSelectPersonPlaceholder"))); }));
  QStringList texts;
  for (QLabel* label : hint->findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("No person selected.")))
      << texts.join(QLatin1Char('|')).toStdString();

  // A switch while the hint shows: it speaks the new language at once.
  container().notifier(appLocaleProvider).setLocale(QLocale(QLocale::French));
  EXPECT_TRUE(pumpUntil([&] {
    QWidget* shown = shownMembers<QWidget>(QStringLiteral("membersSelectPersonPlaceholder"));
    if (!shown) return false;
    for (QLabel* label : shown->findChildren<QLabel*>())
      if (label->text() == QStringLiteral("Aucune personne sélectionnée.")) return true;
    return false;
  }));
}

// Below the width for the list beside it, the detail's bar names a person the route gives no name
// for by its id; that fallback follows a language switch like the rest of the page.
TEST_F(MembersNavigationRoad, TheNarrowDetailsFallbackTitleFollowsALanguageSwitch) {
  openMembers();
  ASSERT_TRUE(pumpUntil([&] { return listRows() > 0; }, 10000));
  const int64_t personId = list()->shownItems().front().model.bwId;
  window_->resize(899, 820);
  root_->app()->router()->go(QStringLiteral("/members/%1?tenantId=%2").arg(personId).arg(tenant()));
  const auto barTitle = [&]() -> QString {
    auto* page = shownMembers<QWidget>(QStringLiteral("membersNarrowDetail"));
    auto* label = page ? page->findChild<QLabel*>(QStringLiteral("membersMainTitle")) : nullptr;
    return label && label->isVisible() ? label->text() : QString();
  };
  const QString id = QString::number(personId);
  ASSERT_TRUE(pumpUntil([&] { return barTitle() == QStringLiteral("Person #") + id; }, 10000))
      << barTitle().toStdString();

  const struct {
    QLocale::Language language;
    QString title;
  } cases[] = {{QLocale::French, QStringLiteral("Personne n° ") + id},
               {QLocale::Italian, QStringLiteral("Persona n. ") + id},
               {QLocale::German, QStringLiteral("Person #") + id}};
  for (const auto& c : cases) {
    SCOPED_TRACE(QLocale::languageToString(c.language).toStdString());
    container().notifier(appLocaleProvider).setLocale(QLocale(c.language));
    EXPECT_TRUE(pumpUntil([&] { return barTitle() == c.title; })) << barTitle().toStdString();
  }
}

TEST_F(MembersNavigationRoad, TheDetailLeavesRoomForTheListAndCanBeLeftAtEveryWidth) {
  openMembers();
  platform::Router* router = root_->app()->router();
  // The window's own lower limit, as the host sets one: the content's wishes do not widen it.
  window_->setMinimumSize(600, 400);
  window_->resize(900, 820);
  const PersonSummaryModel person = openFirstPerson();
  ASSERT_EQ(window_->width(), 900);
  ASSERT_TRUE(router->location().startsWith(QStringLiteral("/members/%1").arg(person.bwId)));

  // At 900 the list and the detail sit side by side without covering each other.
  BaseFeatureShellLayout* frame = nullptr;
  for (BaseFeatureShellLayout* candidate : root_->findChildren<BaseFeatureShellLayout*>())
    if (candidate->isVisible() && candidate->isAncestorOf(shownDetailTabs())) frame = candidate;
  ASSERT_NE(frame, nullptr);
  auto* listPanel = frame->findChild<QWidget*>(QStringLiteral("shellResultPanel"));
  auto* mainPanel = frame->findChild<QWidget*>(QStringLiteral("shellMainPanel"));
  ASSERT_TRUE(listPanel && mainPanel);
  const auto inWindow = [&](QWidget* w) { return QRect(w->mapTo(window_.get(), QPoint(0, 0)), w->size()); };
  ASSERT_TRUE(pumpUntil([&] { return mainPanel->width() > 0; }));
  EXPECT_LT(inWindow(listPanel).right(), inWindow(mainPanel).left());
  EXPECT_LE(inWindow(mainPanel).right(), window_->width() - 1);
  auto* detail = shownMembers<MembersMain>(QStringLiteral("membersMain"));
  ASSERT_NE(detail, nullptr);
  EXPECT_LT(inWindow(listPanel).right(), detail->mapTo(window_.get(), QPoint(0, 0)).x());
  membersNavigationScreenshot(window_.get(), QStringLiteral("members-detail-900"));

  // Escape on the detail goes back to the list.
  QTest::keyClick(window_->focusWidget() ? window_->focusWidget() : window_.get(), Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([&] { return atListRoot(); }));

  // Below 900 the detail fills the window; its back button leads to the list, from where the same
  // person opens again.
  window_->resize(899, 820);
  ASSERT_EQ(openFirstPerson().bwId, person.bwId);
  EXPECT_EQ(tree(), nullptr);
  QToolButton* back = nullptr;
  ASSERT_TRUE(
      pumpUntil([&] { return (back = shownMembers<QToolButton>(QStringLiteral("membersMainBack"))); }));
  membersNavigationScreenshot(window_.get(), QStringLiteral("members-detail-899"));
  QTest::mouseClick(back, Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return atListRoot() && tree() != nullptr; }));
  ASSERT_EQ(openFirstPerson().bwId, person.bwId);

  // Escape works on the narrow page too.
  QTest::keyClick(window_->focusWidget() ? window_->focusWidget() : window_.get(), Qt::Key_Escape);
  EXPECT_TRUE(pumpUntil([&] { return atListRoot(); }));
}

TEST_F(MembersNavigationRoad, TheNewGroupAndNewPersonCommandsShowCaptionAndIcon) {
  openMembers();
  // A detail opened: the bars have long laid themselves out by their measured widths.
  openFirstPerson();
  QPushButton* group = nullptr;
  QPushButton* person = nullptr;
  EXPECT_TRUE(pumpUntil([&] {
    group = commandButton(QStringLiteral("membersDrawerCommandBar"), QStringLiteral("Neue Gruppe"));
    person = commandButton(QStringLiteral("membersMainCommandBar"), QStringLiteral("Neue Person"));
    return group && person;
  }));
  for (QPushButton* button : {group, person}) {
    if (!button) continue;
    SCOPED_TRACE(button->text().toStdString());
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_GE(button->width(), button->sizeHint().width());
  }
  membersNavigationScreenshot(window_.get(), QStringLiteral("members-command-bars"));
}

namespace {

// The person the list highlights and the person the detail beside it shows, by id (0: none).
struct ListAndDetail {
  int64_t highlighted = 0;
  int64_t shown = 0;
  bool shownIsListed = false;
};

class MembersSelectionRoad : public MembersNavigationRoad {
 protected:
  void TearDown() override {
    AppTime::setClock(nullptr);
    MembersNavigationRoad::TearDown();
  }
  ListAndDetail listAndDetail() const {
    ListAndDetail now;
    for (auto* main : root_->findChildren<MembersMain*>())
      if (main->isVisible()) now.shown = main->personId();
    if (MembersResultView::ListView* view = list()) {
      const auto& items = view->shownItems();
      for (int row = 0; row < static_cast<int>(items.size()); ++row) {
        const int64_t id = items[static_cast<size_t>(row)].bwId();
        if (view->isRowSelected(row)) now.highlighted = id;
        if (id == now.shown) now.shownIsListed = true;
      }
    }
    return now;
  }
  // The highlighted row is the person of the detail; with no detail, or a detail of a person the
  // list does not hold, no row is highlighted.
  bool agree() const {
    const ListAndDetail now = listAndDetail();
    if (now.shown != 0 && now.shownIsListed) return now.highlighted == now.shown;
    return now.highlighted == 0;
  }
  std::string describe() const {
    const ListAndDetail now = listAndDetail();
    return "highlighted=" + std::to_string(now.highlighted) + " shown=" + std::to_string(now.shown) +
           (now.shownIsListed ? " (listed)" : " (not listed)") + " at " +
           root_->app()->router()->location().toStdString();
  }
  // Whether list and detail agree once what the last step started has run its course: the work
  // pages leave for after their frame and what that posts (the route following the list's
  // selection) has run.
  bool settledAndAgree() {
    for (int round = 0; round < 3; ++round) {
      platform::pumpAfterFrame();
      QCoreApplication::processEvents();
    }
    return pumpUntil([&] { return agree(); }, 15000);
  }
  // The person row `row` of the list, by a click.
  void clickListRow(int row) {
    platform::pumpAfterFrame();
    QTest::mouseClick(list()->listView()->viewport(), Qt::LeftButton, {}, list()->rowRect(row).center());
  }
  SearchPanelOverlay* box() const { return shell()->titleBar()->findChild<SearchPanelOverlay*>(); }
  // Types `text` into the box and waits for its quick results (typing pauses run on a clock of
  // the test's own).
  void typeForQuickResults(const QString& text) {
    SearchPanelOverlay* search = box();
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return search->isEnabled() && search->inputKey() && search->isReady(); }, 15000));
    AppTime::setClock(&clock_);
    search->input()->setFocus(Qt::ShortcutFocusReason);
    QTest::keyClicks(search->input(), text);
    clock_.advance(250);
    ASSERT_TRUE(pumpUntil([&] { return search->topResults() && !search->topResults()->hits().empty(); }, 15000))
        << text.toStdString();
  }
  // A click on the hit `row` of the list `hits`.
  static void clickHit(SearchHitList* hits, int row) {
    platform::pumpAfterFrame();
    QTest::mouseClick(hits->viewport(), Qt::LeftButton, {}, hits->visualRect(hits->model()->index(row, 0)).center());
  }

  platform::FakeClock clock_{QDateTime::currentDateTimeUtc()};
};

}  // namespace

// A person opened from the full search page (reached from another tab): the list beside the
// detail highlights that person, not the one clicked in it before.
TEST_F(MembersSelectionRoad, APersonOpenedFromTheFullSearchIsTheOneTheListHighlights) {
  openMembers();
  ASSERT_TRUE(pumpUntil([&] { return listTitle() == QStringLiteral("Jugend") && listRows() > 1; }, 15000));
  const PersonSummaryModel first = openFirstPerson();
  ASSERT_TRUE(settledAndAgree()) << describe();
  ASSERT_EQ(listAndDetail().highlighted, first.bwId);

  // On the dashboard the box searches everything; Enter shows the full result page.
  ASSERT_TRUE(AppRoadFixture::selectTab(AppTabId::dashboard));
  ASSERT_NO_FATAL_FAILURE(typeForQuickResults(QStringLiteral("We")));
  QTest::keyClick(box()->input(), Qt::Key_Return);
  FullResultView* page = nullptr;
  ASSERT_TRUE(pumpUntil(
      [&] {
        for (auto* view : root_->findChildren<FullResultView*>())
          if (view->isVisible() && !view->lists().empty()) page = view;
        return page != nullptr;
      },
      15000));
  SearchHitList* persons = page->lists().front();
  int row = -1;
  for (int i = 0; i < static_cast<int>(persons->hits().size()) && row < 0; ++i)
    if (persons->hits()[static_cast<size_t>(i)]->entityId != QString::number(first.bwId)) row = i;
  ASSERT_GE(row, 0);
  const int64_t opened = persons->hits()[static_cast<size_t>(row)]->entityId.toLongLong();
  clickHit(persons, row);
  ASSERT_TRUE(pumpUntil([&] { return listAndDetail().shown == opened; }, 15000)) << describe();
  EXPECT_TRUE(settledAndAgree()) << describe();
  // The list the module showed before lies under the opened page: it does not take the route
  // (and the detail) away from the opened person.
  EXPECT_EQ(listAndDetail().shown, opened) << describe();
  EXPECT_EQ(QUrl(root_->app()->router()->location()).path().toStdString(), "/members/" + std::to_string(opened));

  // A language switch and back leave them agreeing.
  ASSERT_NO_FATAL_FAILURE(chooseLanguage(QStringLiteral("fr")));
  EXPECT_TRUE(settledAndAgree()) << describe();
  ASSERT_NO_FATAL_FAILURE(chooseLanguage(QStringLiteral("de")));
  EXPECT_TRUE(settledAndAgree()) << describe();
}

// A hit of the box's quick results on the members tab lists the search's hits without a detail:
// the person whose detail showed before is not highlighted among them, nor in the group's list
// once the search is reset.
TEST_F(MembersSelectionRoad, AfterAQuickHitAndAResetNoPersonIsHighlightedWithoutItsDetail) {
  openMembers();
  ASSERT_TRUE(pumpUntil([&] { return listTitle() == QStringLiteral("Jugend") && listRows() > 1; }, 15000));
  const PersonSummaryModel first = openFirstPerson();
  ASSERT_TRUE(settledAndAgree()) << describe();

  // Her own last name: she is among the hits.
  ASSERT_NO_FATAL_FAILURE(typeForQuickResults(first.lastName));
  clickHit(box()->topResults(), 0);
  ASSERT_TRUE(pumpUntil([&] { return listTitle() == QStringLiteral("Suchergebnisse") && listRows() > 0; }, 15000))
      << listTitle().toStdString();
  bool listed = false;
  for (const ResultPersonModel& item : list()->shownItems()) listed = listed || item.bwId() == first.bwId;
  ASSERT_TRUE(listed);
  EXPECT_TRUE(settledAndAgree()) << describe();

  QTest::mouseClick(box()->resetButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return listTitle() == QStringLiteral("Jugend"); }, 15000)) << listTitle().toStdString();
  EXPECT_TRUE(settledAndAgree()) << describe();

  // A person of the group clicked again opens her detail, highlighted.
  clickListRow(0);
  ASSERT_TRUE(pumpUntil([&] { return listAndDetail().shown == first.bwId; }, 15000)) << describe();
  EXPECT_TRUE(settledAndAgree()) << describe();
}

// In a group other than the first, a language switch with a detail open: the list and the detail
// still show the same person.
TEST_F(MembersSelectionRoad, ALanguageSwitchKeepsListAndDetailTogether) {
  openMembers();
  ASSERT_TRUE(pumpUntil([&] { return listTitle() == QStringLiteral("Jugend") && listRows() > 1; }, 15000));
  openFirstPerson();
  clickTreeRow(QStringLiteral("Kirchenpflege"));
  ASSERT_TRUE(pumpUntil([&] { return listTitle() == QStringLiteral("Kirchenpflege") && listRows() == 6; }))
      << listTitle().toStdString();
  clickListRow(1);
  const int64_t second = list()->shownItems()[1].bwId();
  ASSERT_TRUE(pumpUntil([&] { return listAndDetail().shown == second; }, 15000)) << describe();
  ASSERT_TRUE(settledAndAgree()) << describe();

  for (const QString& language : {QStringLiteral("it"), QStringLiteral("en"), QStringLiteral("de")}) {
    SCOPED_TRACE(language.toStdString());
    ASSERT_NO_FATAL_FAILURE(chooseLanguage(language));
    EXPECT_TRUE(settledAndAgree()) << describe();
  }
}
