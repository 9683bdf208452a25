// The members module's screens on the whole application against the fake backend's demo parish:
// the group tree, the member list, the detail page reached by selecting a person, the detail
// route's bad arguments and the window-width breakpoint; screenshots of the list and the detail.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QUrlQuery>

#include "app/module_shell_frame.h"
#include "app_road_fixture_members.h"
#include "modules/members/presentation/drawer/members_drawer.h"
#include "modules/members/presentation/drawer/members_drawer_provider.h"
#include "modules/members/presentation/main/members_main_page.h"
#include "modules/members/presentation/members_shell.h"
#include "modules/members/presentation/results/members_result_view.h"
#include "modules/members/presentation/widgets/field_grid_builder.h"
#include "platform/router/router.h"
#include "shared/components/elided_label.h"
#include "shared/controls/super_treeview/super_treeview.h"
#include "support/screenshots.h"

using namespace velmora;

namespace {

class MembersScreensRoad : public test::MembersAppFixture {};

// Writes a screenshot of the widget below the build's screenshot folder.
void membersScreenshot(QWidget* widget, const QString& name) {
  test::saveScreenshot(widget, name, test::ScreenshotSettle::none);
}

// A click on a row of the list, as the user does it.
void membersClickRow(MembersResultView::ListView* list, int row) {
  QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, {}, list->rowRect(row).center());
}

}  // namespace

TEST_F(MembersScreensRoad, SelectingAPersonOfTheListOpensItsDetailBesideTheList) {
  openMembers();
  auto* members = shownMembers<MembersResultView>(QStringLiteral("members_result_view"));
  ASSERT_NE(members, nullptr);
  MembersResultView::ListView* list = members->resultView();
  ASSERT_TRUE(pumpUntil([&] { return list->rowCount() > 0 && list->listView()->isVisible(); }, 10000));

  // The drawer selected the person root's first child; the list shows its group, sorted by name.
  auto* drawer = shownMembers<MembersDrawer>(QStringLiteral("member_drawer_view"));
  ASSERT_NE(drawer, nullptr);
  ASSERT_TRUE(drawer->treeView()->treeController()->selectedNode().has_value());
  EXPECT_EQ(list->header()->text(), drawer->treeView()->treeController()->selectedNode()->title);
  EXPECT_FALSE(list->header()->text().isEmpty());
  // At the module's root with persons to show: the hint to pick one.
  EXPECT_NE(shownMembers<QWidget>(QStringLiteral("membersSelectPersonPlaceholder")), nullptr);
  membersScreenshot(window_.get(), QStringLiteral("members-list"));

  // Selecting a person navigates to its detail, inside the module page on this wide window.
  const PersonSummaryModel person = list->shownItems().front().model;
  membersClickRow(list, 0);
  platform::Router* router = root_->app()->router();
  ASSERT_TRUE(pumpUntil([&] { return router->location().startsWith(QStringLiteral("/members/")); }));
  const QUrl url(router->location());
  EXPECT_EQ(url.path(), QStringLiteral("/members/%1").arg(person.bwId));
  const QUrlQuery query(url);
  EXPECT_EQ(query.queryItemValue(QStringLiteral("tenantId")), QString::number(tenant()));
  EXPECT_EQ(query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded),
            person.firstName + QLatin1Char(' ') + person.lastName);

  ASSERT_TRUE(
      pumpUntil([&] { return shownMembers<QTabBar>(QStringLiteral("membersMainTabs")) != nullptr; }, 10000));
  auto* detail = shownMembers<MembersMain>(QStringLiteral("membersMain"));
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->personId(), person.bwId);
  EXPECT_EQ(detail->tabBar()->count(), MembersMain::kTabCount);
  EXPECT_EQ(detail->tabBar()->tabText(0), QStringLiteral("Personen"));
  // The drawer and the list stay beside the detail.
  EXPECT_NE(shownMembers<MembersResultView>(QStringLiteral("members_result_view")), nullptr);
  EXPECT_NE(shownMembers<QWidget>(QStringLiteral("person_%1").arg(person.bwId)), nullptr);
  EXPECT_NE(shownMembers<QWidget>(QStringLiteral("membersFamilyGrid")), nullptr);
  const QString before = router->location();
  membersScreenshot(window_.get(), QStringLiteral("members-detail"));

  // Selecting the same person again (in the list of the new page) does not navigate again.
  members = shownMembers<MembersResultView>(QStringLiteral("members_result_view"));
  ASSERT_NE(members, nullptr);
  list = members->resultView();
  ASSERT_TRUE(pumpUntil([&] { return list->isRowSelected(0) && list->listView()->isVisible(); }));
  membersClickRow(list, 0);
  // Whatever the click set off is queued by now: the state's change reaches its listeners at the
  // flush, and their navigation is queued before a marker posted after it.
  container().flush();
  bool markerRan = false;
  QTimer::singleShot(0, [&] { markerRan = true; });
  ASSERT_TRUE(pumpUntil([&] { return markerRan; }));
  EXPECT_EQ(router->location(), before);
}

TEST_F(MembersScreensRoad, TheDetailRouteShowsClearPagesForBadArguments) {
  openMembers();
  platform::Router* router = root_->app()->router();
  struct Case {
    QString location;
    QString page;
  };
  const std::vector<Case> cases = {
      {QStringLiteral("/members/abc?tenantId=%1").arg(tenant()), QStringLiteral("membersNotFound")},
      {QStringLiteral("/members/12x?tenantId=%1").arg(tenant()), QStringLiteral("membersNotFound")},
      {QStringLiteral("/members/99999999999?tenantId=%1").arg(tenant()), QStringLiteral("membersNotFound")},
      {QStringLiteral("/members/12?tenantId=x"), QStringLiteral("membersNotFound")},
      {QStringLiteral("/members/12"), QStringLiteral("membersRouteError")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location.toStdString());
    // By way of the list: the router keeps a page whose path stays the same.
    router->go(QStringLiteral("/members"));
    ASSERT_TRUE(pumpUntil([&] { return router->location() == QStringLiteral("/members"); }));
    router->go(c.location);
    ASSERT_TRUE(pumpUntil([&] { return shownMembers<QWidget>(c.page) != nullptr; }));
    auto* text = shownMembers<QLabel>(c.page + QStringLiteral("Text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    EXPECT_EQ(shownMembers<MembersMain>(QStringLiteral("membersMain")), nullptr);
  }
  const QLabel* missing = shownMembers<QLabel>(QStringLiteral("membersRouteErrorText"));
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->text(), QStringLiteral("Die Mandanten-ID fehlt in der Route."));
}

TEST_F(MembersScreensRoad, BelowNineHundredPixelsTheDetailReplacesTheModulePage) {
  openMembers();
  auto* members = shownMembers<MembersResultView>(QStringLiteral("members_result_view"));
  ASSERT_NE(members, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return members->resultView()->rowCount() > 0; }, 10000));
  const PersonSummaryModel person = members->resultView()->shownItems().front().model;
  platform::Router* router = root_->app()->router();

  const auto framedDetail = [&]() -> std::optional<bool> {
    auto* page = shownMembers<MembersDetailRoutePage>(QStringLiteral("membersDetailRoute"));
    auto* detail = shownMembers<MembersMain>(QStringLiteral("membersMain"));
    if (!page || !detail) return std::nullopt;
    bool framed = false;
    for (QWidget* up = detail->parentWidget(); up && up != page; up = up->parentWidget())
      framed = framed || qobject_cast<ModuleShellFrame*>(up) != nullptr;
    return framed;
  };

  window_->resize(899, 820);
  router->go(QStringLiteral("/members/%1?tenantId=%2").arg(person.bwId).arg(tenant()));
  ASSERT_TRUE(pumpUntil([&] { return framedDetail().has_value(); }, 10000));
  EXPECT_EQ(framedDetail(), false);
  EXPECT_EQ(shownMembers<MembersDrawer>(QStringLiteral("member_drawer_view")), nullptr);
  // Without a name in the route the page names the person by its id.
  EXPECT_EQ(shownMembers<MembersMain>(QStringLiteral("membersMain"))->title(),
            QStringLiteral("Person #%1").arg(person.bwId));

  window_->resize(900, 820);
  ASSERT_TRUE(pumpUntil([&] { return framedDetail() == true; }, 10000));
  EXPECT_NE(shownMembers<MembersDrawer>(QStringLiteral("member_drawer_view")), nullptr);
}

TEST_F(MembersScreensRoad, SelectingAnotherMemberOfTheHouseholdKeepsTheHouseholdFields) {
  openMembers();
  auto* members = shownMembers<MembersResultView>(QStringLiteral("members_result_view"));
  ASSERT_NE(members, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return members->resultView()->rowCount() > 0; }, 10000));
  // The first person of the list that shares a household with someone (the list's page goes
  // with the first navigation: its persons are copied).
  std::vector<PersonSummaryModel> persons;
  for (const ResultPersonModel& hit : members->resultView()->shownItems()) persons.push_back(hit.model);
  platform::Router* router = root_->app()->router();
  MembersMain* detail = nullptr;
  std::vector<QWidget*> tiles;
  for (std::size_t row = 0; row < persons.size() && tiles.size() < 2; ++row) {
    const PersonSummaryModel person = persons[row];
    router->go(QStringLiteral("/members/%1?tenantId=%2").arg(person.bwId).arg(tenant()));
    ASSERT_TRUE(pumpUntil(
        [&] {
          detail = shownMembers<MembersMain>(QStringLiteral("membersMain"));
          return detail && detail->personId() == person.bwId && detail->tabBar();
        },
        10000));
    // The tiles show once the page is laid out.
    ASSERT_TRUE(pumpUntil(
        [&] {
          tiles.clear();
          for (QWidget* tile : detail->findChildren<QWidget*>())
            if (tile->objectName().startsWith(QStringLiteral("memberPersonTile_")) && tile->isVisible())
              tiles.push_back(tile);
          return !tiles.empty();
        },
        5000));
  }
  ASSERT_GE(tiles.size(), 2u) << "the demo parish has a household of two or more";
  QWidget* grid = shownMembers<QWidget>(QStringLiteral("membersFamilyGrid"));
  ASSERT_NE(grid, nullptr);
  const QString other = tiles[1]->objectName().mid(QStringLiteral("memberPersonTile_").size());
  QTest::mouseClick(tiles[1], Qt::LeftButton, {}, tiles[1]->rect().center());
  ASSERT_TRUE(pumpUntil([&] { return shownMembers<QWidget>(QStringLiteral("person_") + other) != nullptr; }));
  // The household grid is the same widget as before.
  EXPECT_EQ(shownMembers<QWidget>(QStringLiteral("membersFamilyGrid")), grid);
}

namespace {

// What a household field of the detail shows, found by its caption ("" when not shown).
QString shownHouseholdValue(QWidget* grid, const QString& caption) {
  for (QWidget* box : grid->findChildren<QWidget*>(QStringLiteral("memberFieldBox"))) {
    auto* label = box->findChild<QLabel*>(QStringLiteral("memberFieldLabel"));
    if (!label || label->text() != caption) continue;
    if (auto* combo = box->findChild<QComboBox*>(QStringLiteral("memberFieldCombo")))
      return combo->currentText();
    if (auto* edit = box->findChild<QLineEdit*>(QStringLiteral("memberFieldValue"))) return edit->text();
  }
  return {};
}

}  // namespace

// A household's "PLZ/Ort" is a choice from the parish's places: the detail shows the place by its
// postal code and name (the Meiers live in 8002 Zürich), never the number it is stored as.
TEST_F(MembersScreensRoad, EveryHouseholdShowsItsPlaceByName) {
  openMembers();
  auto* members = shownMembers<MembersResultView>(QStringLiteral("members_result_view"));
  ASSERT_NE(members, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return members->resultView()->rowCount() > 0; }, 10000));
  std::vector<PersonSummaryModel> persons;
  for (const ResultPersonModel& hit : members->resultView()->shownItems()) persons.push_back(hit.model);
  const QRegularExpression postalCodeAndTown(QStringLiteral("^\\d{4} \\S+$"));
  QStringList places;
  bool sawMeier = false;
  for (std::size_t row = 0; row < persons.size(); ++row) {
    const PersonSummaryModel& person = persons[row];
    SCOPED_TRACE((person.firstName + QLatin1Char(' ') + person.lastName).toStdString());
    // The list is built anew with each detail: the row is clicked in the list shown now.
    MembersResultView::ListView* list = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&] {
          auto* view = shownMembers<MembersResultView>(QStringLiteral("members_result_view"));
          list = view ? view->resultView() : nullptr;
          return list && list->listView()->isVisible() && list->rowCount() > static_cast<int>(row);
        },
        10000));
    membersClickRow(list, static_cast<int>(row));
    QString place;
    ASSERT_TRUE(pumpUntil(
        [&] {
          auto* detail = shownMembers<MembersMain>(QStringLiteral("membersMain"));
          QWidget* grid = shownMembers<QWidget>(QStringLiteral("membersFamilyGrid"));
          if (!detail || detail->personId() != person.bwId || !grid) return false;
          place = shownHouseholdValue(grid, QStringLiteral("PLZ/Ort"));
          return !place.isEmpty();
        },
        10000));
    EXPECT_TRUE(postalCodeAndTown.match(place).hasMatch()) << place.toStdString();
    if (person.lastName == QLatin1String("Meier")) {
      sawMeier = true;
      EXPECT_EQ(place, QStringLiteral("8002 Zürich"));
    }
    places << place;
  }
  EXPECT_TRUE(sawMeier) << "the list shows the Meiers: " << places.join('|').toStdString();
}
