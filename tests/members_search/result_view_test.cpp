// The shared result-view pieces: the keys of result lists and search states, the list state and
// its notifier, and the widget that draws a list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFuture>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPromise>
#include <QTest>

#include <qcorofuture.h>

#include "core/generated/app_localizations.h"
#include "core/results/base_result_view_notifier.h"
#include "core/results/presentation/inside_result_view.h"
#include "core/results/presentation/result_tile_builder.h"
#include "core/results/result_view_key.h"
#include "core/results/search_family_key.h"
#include "platform/state/provider_container.h"
#include "shared/components/elided_label.h"
#include "shared/theme/app_theme.h"
#include "testing/fake_backend/event_pump.h"

namespace velmora {
namespace {

// A documents-category item whose id is "documents:" followed by the number, which is what the
// tests compare.
ResultModel resultViewItem(int id, const QString& title) {
  ResultModel item;
  item.entityId = QString::number(id);
  item.id = QStringLiteral("documents:") + item.entityId;
  item.title = title;
  item.category = SearchCategory::documents;
  return item;
}

TEST(ResultViewKey, OnlyTenantAndNodeTellListsApart) {
  // Arguments: tenant, node, root, groups, title, node kind. The cases change one part at a time.
  const ResultViewKey key = ResultViewKey::fromDrawer(101, 7, 0, {1, 2}, QStringLiteral("Chor"), ResultNodeType::groupHeader);
  struct Case {
    const char* what;
    ResultViewKey other;
    bool equal;
  };
  const Case cases[] = {
      {"other title, groups, root and kind",
       ResultViewKey::fromDrawer(101, 7, 55, {}, QStringLiteral("Kirchenchor"), ResultNodeType::groupFolder), true},
      {"other node", ResultViewKey::fromDrawer(101, 8, 0, {1, 2}, QStringLiteral("Chor"), ResultNodeType::groupHeader),
       false},
      {"other tenant",
       ResultViewKey::fromDrawer(102, 7, 0, {1, 2}, QStringLiteral("Chor"), ResultNodeType::groupHeader), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(key == c.other, c.equal);
    if (c.equal) {
      // Equal keys must also hash alike; this is checked only for the equal case.
      EXPECT_EQ(std::hash<ResultViewKey>{}(key), std::hash<ResultViewKey>{}(c.other));
    }
  }
}

TEST(SearchFamilyKey, DesktopSharesOneStateMobileHasOnePerLocation) {
  const SearchFamilyKey desktopMembers{QStringLiteral("/members?group=3"), true};
  const SearchFamilyKey desktopDocuments{QStringLiteral("/documents"), true};
  // On desktop the location is ignored: the members page and the documents page share one search
  // state.
  EXPECT_EQ(desktopMembers, desktopDocuments);
  EXPECT_EQ(std::hash<SearchFamilyKey>{}(desktopMembers), std::hash<SearchFamilyKey>{}(desktopDocuments));

  const SearchFamilyKey mobileMembers{QStringLiteral("/members?group=3"), false};
  // On mobile each location has its own state, and the same location gives the same key.
  EXPECT_NE(mobileMembers, (SearchFamilyKey{QStringLiteral("/documents"), false}));
  EXPECT_EQ(mobileMembers, (SearchFamilyKey{QStringLiteral("/members?group=3"), false}));
  EXPECT_NE(mobileMembers, desktopMembers);  // the layouts never share a state
}

TEST(GenericResultViewState, CopyWithChangesOnlyWhatItIsGivenAndPrintsItsFields) {
  using State = GenericResultViewState<ResultModel>;
  // Loaded once, with header "Finanzen", two items, the folder kind, nothing selected and active
  // node 9.
  const State loaded(true, QStringLiteral("Finanzen"), {resultViewItem(1, "Budget"), resultViewItem(2, "Bilanz")},
                     ResultNodeType::folder, std::nullopt, 9);
  // Only selectedItem is given; every other field is taken from loaded.
  const State selected = loaded.copyWith({.selectedItem = std::optional<ResultModel>(resultViewItem(2, "Bilanz"))});
  EXPECT_EQ(selected.results(), loaded.results());
  EXPECT_EQ(selected.headerTitle(), QStringLiteral("Finanzen"));
  ASSERT_TRUE(selected.selectedItem());
  EXPECT_EQ(selected.selectedItem()->id, QStringLiteral("documents:2"));
  EXPECT_NE(selected, loaded);
  // An empty optional clears the selection, so copyWith can tell a value that was not given apart
  // from one given as empty.
  EXPECT_EQ(selected.copyWith({.selectedItem = std::optional<ResultModel>()}), loaded);  // cleared again

  // Items compare element by element.
  EXPECT_NE(loaded, loaded.copyWith({.results = std::vector<ResultModel>{resultViewItem(1, "Budget")}}));

  // The format lists every field in declaration order, with each item as its id and title.
  EXPECT_EQ(selected.toString(),
            QStringLiteral("GenericResultViewState(hasLoadedOnce: true, headerTitle: Finanzen, results: "
                           "[ResultModel(id: documents:1, title: Budget), ResultModel(id: documents:2, title: "
                           "Bilanz)], resultNodeType: ResultNodeType.folder, selectedItem: ResultModel(id: "
                           "documents:2, title: Bilanz), activeNodeId: 9)"));
}

// A list whose loads the test completes by hand.
struct ResultViewLoads {
  // Counts buildForKey calls, so a test can tell a reused list from a rebuilt one.
  int builds = 0;
  std::shared_ptr<QPromise<bool>> pending;  // true: the load succeeds

  // Completes the running load with ok. pending is moved out first, so it is empty afterwards
  // until the next build sets a new one; there must be a running load.
  void finish(bool ok) {
    auto promise = std::move(pending);
    promise->addResult(ok);
    promise->finish();
  }
};

// Each build waits on a promise that the test completes by hand through ResultViewLoads. A false
// result throws, and the tests below then see an error value; a true result gives two items with
// the key's title, kind and node.
class GateResultViewNotifier : public BaseResultViewNotifier<ResultModel> {
 public:
  GateResultViewNotifier(ResultViewKey key, ResultViewLoads* loads) : BaseResultViewNotifier(std::move(key)), loads_(loads) {}

 protected:
  // The promise is stored before the first suspension, so the test can complete it once the build
  // has started.
  QCoro::Task<State> buildForKey(const ResultViewKey& key) override {
    ++loads_->builds;
    loads_->pending = std::make_shared<QPromise<bool>>();
    loads_->pending->start();
    QFuture<bool> done = loads_->pending->future();
    co_await done;
    if (!done.result()) throw std::runtime_error("Laden fehlgeschlagen");
    co_return State(true, key.title, {resultViewItem(1, "Budget"), resultViewItem(2, "Bilanz")}, key.nodeType,
                    std::nullopt, key.nodeId);
  }

 private:
  ResultViewLoads* loads_;
};

class BaseResultViewNotifierTest : public ::testing::Test {
 protected:
  using Family = platform::AsyncNotifierProviderFamily<GateResultViewNotifier, ResultViewKey>;
  using State = GenericResultViewState<ResultModel>;

  // The factory keeps a pointer to loads_, which lives as long as the fixture.
  BaseResultViewNotifierTest()
      : family_([this](const ResultViewKey& key) { return std::make_shared<GateResultViewNotifier>(key, &loads_); },
                {.name = "gateResultViewProvider"}) {}

  // Reading the family member for key_ also starts its build the first time.
  platform::AsyncValue<State> value() { return container_.read(family_(key_)); }
  GateResultViewNotifier& notifier() { return container_.notifier(family_(key_)); }
  // Runs the event loop until the condition holds (the awaited load resumed and was taken in).
  static bool settleUntil(const std::function<bool()>& condition) { return fake::pumpUntil(condition); }

  // Members are destroyed in reverse order: the container, and the notifiers it holds with their
  // pointers to loads_, goes before family_ and loads_.
  ResultViewLoads loads_;
  Family family_;
  platform::ProviderContainer container_;
  ResultViewKey key_ = ResultViewKey::fromDrawer(101, 4, 12, {}, QStringLiteral("Finanzen"), ResultNodeType::folder);
};

TEST_F(BaseResultViewNotifierTest, SelectionWaitsForTheFirstValueAndSurvivesReloads) {
  // The listener keeps the provider alive between reads, so it is not dropped and rebuilt.
  auto keep = container_.listen(family_(key_), [](const auto*, const auto&) {});
  ASSERT_TRUE(value().isLoading());

  // First load still running: nothing to select in.
  notifier().setSelectedItem(resultViewItem(2, "Bilanz"));
  EXPECT_TRUE(value().isLoading());
  EXPECT_FALSE(value().hasValue());

  loads_.finish(true);
  ASSERT_TRUE(settleUntil([&] { return value().hasValue(); }));
  EXPECT_FALSE(value().valueOrNull()->selectedItem());

  // Once there is a value, selecting changes it at once, giving plain data without a reload.
  notifier().setSelectedItem(resultViewItem(2, "Bilanz"));
  ASSERT_EQ(value().kind(), platform::AsyncValue<State>::Kind::data);
  EXPECT_EQ(value().valueOrNull()->selectedItem()->id, QStringLiteral("documents:2"));
  EXPECT_TRUE(value().valueOrNull()->hasLoadedOnce());

  // A reload that fails keeps the last value; selecting still works on it.
  container_.invalidate(family_(key_));
  (void)value();
  // Waits until the second build has created its promise, since finish() needs one.
  ASSERT_TRUE(settleUntil([&] { return loads_.builds == 2 && loads_.pending; }));
  loads_.finish(false);
  ASSERT_TRUE(settleUntil([&] { return value().hasError(); }));
  // Even while the last load failed, selecting works on the previous value and turns the state
  // back into data with both items.
  notifier().setSelectedItem(std::nullopt);
  ASSERT_EQ(value().kind(), platform::AsyncValue<State>::Kind::data);
  EXPECT_FALSE(value().valueOrNull()->selectedItem());
  EXPECT_EQ(value().valueOrNull()->results().size(), 2u);
}

TEST_F(BaseResultViewNotifierTest, AFailedFirstLoadHasNothingToSelectIn) {
  auto keep = container_.listen(family_(key_), [](const auto*, const auto&) {});
  (void)value();
  // The first build's promise already exists after the read above, so it can be failed at once.
  loads_.finish(false);
  ASSERT_TRUE(settleUntil([&] { return value().hasError(); }));
  // With no value ever loaded, the selection changes nothing and the error stays.
  notifier().setSelectedItem(resultViewItem(1, "Budget"));
  EXPECT_TRUE(value().hasError());
  EXPECT_FALSE(value().hasValue());
}

TEST_F(BaseResultViewNotifierTest, RenamingTheNodeKeepsTheSameList) {
  auto keep = container_.listen(family_(key_), [](const auto*, const auto&) {});
  loads_.finish(true);
  ASSERT_TRUE(settleUntil([&] { return value().hasValue(); }));
  // Only the title differs; since keys compare by tenant and node alone, this is the same family
  // member.
  const ResultViewKey renamed =
      ResultViewKey::fromDrawer(101, 4, 12, {}, QStringLiteral("Finanzen 2025"), ResultNodeType::folder);
  const auto state = container_.read(family_(renamed));
  ASSERT_TRUE(state.hasValue());
  // Served from the existing list: the old title, and no second build.
  EXPECT_EQ(state.valueOrNull()->headerTitle(), QStringLiteral("Finanzen"));  // the list built for the first key
  EXPECT_EQ(loads_.builds, 1);
}

// --- the widget ---------------------------------------------------------------------------------

enum class ResultViewAction { open, create };

class ResultViewMenuSource : public SuperContextMenuDataSource<ResultModel, ResultViewAction> {
 public:
  // One entry per chosen action: the item's id, or nullopt when the menu was opened on the empty
  // area.
  std::vector<std::optional<QString>> chosenFor;
  void onActionSelected(const std::optional<ResultModel>& item, ResultViewAction) override {
    chosenFor.push_back(item ? std::optional<QString>(item->id) : std::nullopt);
  }
  // One action for items and one for the empty area, whatever the context; which of them shows is
  // left to the view.
  QList<SuperContextMenuAction<ResultViewAction>> actionsForContext(const std::optional<ResultModel>&) override {
    return {{ResultViewAction::open, ContextMenuTarget::itemOnly, QStringLiteral("Öffnen"), {}, true, true, {}},
            {ResultViewAction::create, ContextMenuTarget::emptyAreaOnly, QStringLiteral("Neu"), {}, true, true, {}}};
  }
};

using DocumentResultView = InsideResultView<ResultModel, ResultViewAction>;

DocumentResultView::Config resultViewConfig(std::vector<ResultModel> items, ResultNodeType type = ResultNodeType::folder,
                                            QString title = QStringLiteral("Finanzen")) {
  DocumentResultView::Config config;
  // Loaded once with header title, items and kind as given, no selection, and active node 4.
  config.state = GenericResultViewState<ResultModel>(true, std::move(title), std::move(items), type, std::nullopt, 4);
  return config;
}

TEST(InsideResultView, HeaderAndPlaceholderFollowSearchAndNodeType) {
  const AppLocalizations& en = lookupAppLocalizations(QLocale(QLocale::English));
  struct Case {
    const char* what;
    bool searching;
    std::optional<QString> emptySearchTitle;
    ResultNodeType type;
    QString header;
    std::uint32_t icon;
    QString title;
  };
  // The icon codes are compared as given. A search overrides the node kind, and emptySearchTitle
  // overrides the empty-search title.
  const Case cases[] = {
      {"search beats the folder", true, std::nullopt, ResultNodeType::folder, "Suchergebnisse", 0xE567, "Keine Ergebnisse"},
      {"own search title", true, QStringLiteral("Nichts gefunden"), ResultNodeType::none, "Suchergebnisse", 0xE567,
       "Nichts gefunden"},
      {"folder", false, std::nullopt, ResultNodeType::folder, "Ordner", 0xE2A4, "Dieser Ordner ist leer"},
      {"group", false, std::nullopt, ResultNodeType::groupHeader, "Ordner", 0xF0D9, "Keine Mitglieder"},
      {"group folder", false, std::nullopt, ResultNodeType::groupFolder, "Ordner", 0xE2A4, "Keine Mitglieder"},
      {"group root", false, std::nullopt, ResultNodeType::groupFolderRoot, "Ordner", 0xF31D, "Keine Mitglieder"},
      {"anything else", false, std::nullopt, ResultNodeType::none, "Ordner", 0xF126, "Keine Daten"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No items, so the placeholder shows; the empty title makes the header fall back to its
    // generic text.
    auto config = resultViewConfig({}, c.type, QString());
    config.isSearchActive = c.searching;
    config.emptySearchTitle = c.emptySearchTitle;
    DocumentResultView view(config);
    EXPECT_EQ(view.header()->text(), c.header);
    ASSERT_NE(view.placeholder(), nullptr);
    EXPECT_EQ(view.placeholder()->titleLabel()->text(), c.title);
    EXPECT_EQ(InsideResultViewBase::placeholderFor(c.searching, c.emptySearchTitle, c.type, nullptr).icon, c.icon);
  }
  // In the table's language.
  EXPECT_EQ(InsideResultViewBase::headerTextFor(false, QString(), &en), QStringLiteral("Folder"));
  EXPECT_EQ(InsideResultViewBase::headerTextFor(true, QStringLiteral("Finanzen"), &en), QStringLiteral("Search results"));
  EXPECT_EQ(*InsideResultViewBase::placeholderFor(false, std::nullopt, ResultNodeType::groupHeader, &en).message,
            QStringLiteral("This group contains no people."));
}

TEST(InsideResultView, ShowsTheSearchHitsWhileSearchingAndMarksTheSelectedItem) {
  auto config = resultViewConfig({resultViewItem(1, "Budget"), resultViewItem(2, "Bilanz")});
  // The title differs from the listed item; the row is matched by id, so row 1 is still the
  // selected one.
  config.selectedItem = resultViewItem(2, "Bilanz (umbenannt)");  // selected by id
  DocumentResultView view(config);
  EXPECT_EQ(view.header()->text(), QStringLiteral("Finanzen"));
  ASSERT_EQ(view.rowCount(), 2);
  EXPECT_EQ(view.placeholder(), nullptr);
  EXPECT_FALSE(view.isRowSelected(0));
  EXPECT_TRUE(view.isRowSelected(1));
  // The rows are painted from a model with one row height for all (no widget per row).
  EXPECT_TRUE(view.listView()->uniformItemSizes());
  EXPECT_EQ(view.listView()->indexWidget(view.model()->index(0)), nullptr);

  // While searching, the rows come from searchResults and the header says search results. The
  // selected id 2 is not among the hits, so no row is marked.
  config.isSearchActive = true;
  config.searchResults = {resultViewItem(9, "Protokoll")};
  view.setConfig(config);
  EXPECT_EQ(view.header()->text(), QStringLiteral("Suchergebnisse"));
  ASSERT_EQ(view.rowCount(), 1);
  EXPECT_EQ(view.model()->data(view.model()->index(0)).toString(), QStringLiteral("Protokoll"));
  EXPECT_FALSE(view.isRowSelected(0));
}

// The darkest pixel of the rows [top, bottom): on a light ground, the fullest-covered pixel of
// the text, which carries the pen's colour (give or take the edge smoothing).
QColor darkestOf(const QImage& image, int top, int bottom) {
  QColor darkest(Qt::white);
  // The rows are clamped to the image. The search starts from white, so a band with no text
  // returns white.
  for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      // Darkness is the sum of red, green and blue; the lowest sum wins.
      if (pixel.red() + pixel.green() + pixel.blue() < darkest.red() + darkest.green() + darkest.blue())
        darkest = pixel;
    }
  }
  return darkest;
}

bool nearColor(const QColor& a, const QColor& b) {
  // A tolerance of 16 per channel allows for edge smoothing.
  return std::abs(a.red() - b.red()) <= 16 && std::abs(a.green() - b.green()) <= 16 &&
         std::abs(a.blue() - b.blue()) <= 16;
}

TEST(ResultTileBuilder, TitleAndSubtitleTakeTheirColoursOnTheirOwnLines) {
  const ColorScheme& colors = currentTheme().colorScheme;
  // Full-height capital letters, so each line has pixels the pen covers fully, and its darkest
  // pixel is the text colour.
  ResultModel item = resultViewItem(1, "HHHHHHHH");
  item.subtitle = QStringLiteral("IIIIIIII");
  struct Case {
    const char* what;
    bool selected;
    std::optional<QColor> titleColor;  // given to paintTexts; none: the plain tile
    QColor title;
    QColor subtitle;
  };
  // When selected, both lines take the selection's colour, even if a title colour was given;
  // otherwise the given colour applies to the title only.
  const Case cases[] = {
      {"plain tile", false, std::nullopt, colors.onSurface, colors.onSurfaceVariant},
      {"plain tile, selected", true, std::nullopt, colors.onPrimaryContainer, colors.onPrimaryContainer},
      {"texts with their own title colour", false, QColor(200, 30, 40), QColor(200, 30, 40),
       colors.onSurfaceVariant},
      {"texts selected keep the selection's colour", true, QColor(200, 30, 40), colors.onPrimaryContainer,
       colors.onPrimaryContainer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QImage image(400, ResultTileBuilder::tileHeight(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      // paintTexts gets the tile's rectangle inset by 12 pixels left and right and 6 top and
      // bottom.
      if (c.titleColor)
        ResultTileBuilder::paintTexts(&painter, image.rect().adjusted(12, 6, -12, -6), item.title,
                                      item.subtitle, c.selected, nullptr, c.titleColor);
      else
        ResultTileBuilder::paintPlain(&painter, image.rect(), item, c.selected, nullptr);
    }
    // The title stands in the upper half, the subtitle in the lower one.
    const int middle = image.height() / 2;
    const QColor title = darkestOf(image, 0, middle);
    const QColor subtitle = darkestOf(image, middle, image.height());
    EXPECT_TRUE(nearColor(title, c.title))
        << title.name().toStdString() << " for " << c.title.name().toStdString();
    EXPECT_TRUE(nearColor(subtitle, c.subtitle))
        << subtitle.name().toStdString() << " for " << c.subtitle.name().toStdString();
  }
}

TEST(InsideResultView, AnInstalledTilePainterDrawsEveryRowUntilItIsRemoved) {
  std::vector<std::pair<QString, bool>> painted;
  // The painter is set process-wide, through a static member.
  ResultTileBuilder::setPainter([&](QPainter*, const QRect&, const ResultModel& item, bool selected, const QWidget*) {
    painted.emplace_back(item.id, selected);
  });
  const ResultModel budget = resultViewItem(1, "Budget");
  const ResultModel bilanz = resultViewItem(2, "Bilanz");
  auto config = resultViewConfig({budget, bilanz});
  config.selectedItem = bilanz;
  DocumentResultView view(config);
  view.resize(400, 300);
  QPixmap canvas(view.size());
  view.render(&canvas);
  // Removed right after rendering, before the checks, so later tests paint plain tiles.
  ResultTileBuilder::setPainter({});
  // One call per row, in row order, each with its selection flag; only the second item is
  // selected.
  const std::vector<std::pair<QString, bool>> expected{{budget.id, false}, {bilanz.id, true}};
  EXPECT_EQ(painted, expected);

  // Removed, the plain tile is back: nothing reaches the old painter.
  painted.clear();
  view.render(&canvas);
  EXPECT_TRUE(painted.empty());
}

TEST(InsideResultView, TapsAndDoubleTapsReachTheirHandlersWithTheItem) {
  std::vector<QString> taps;
  std::vector<QString> doubleTaps;
  auto config = resultViewConfig({resultViewItem(1, "Budget"), resultViewItem(2, "Bilanz")});
  config.onItemTap = [&](const ResultModel& item) { taps.push_back(item.id); };
  DocumentResultView view(config);
  view.resize(400, 300);
  view.show();
  QWidget* rows = view.listView()->viewport();
  // A click in the middle of row 1 taps the second item.
  QTest::mouseClick(rows, Qt::LeftButton, {}, view.rowRect(1).center());
  EXPECT_EQ(taps, std::vector<QString>{QStringLiteral("documents:2")});
  // Below the last row is no item: no tap.
  QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(5, view.rowRect(1).bottom() + 20));
  EXPECT_EQ(taps.size(), 1u);
  // The presses of the double click may add taps; only the double taps are checked.
  QTest::mouseDClick(rows, Qt::LeftButton, {}, view.rowRect(0).center());  // no double-tap handler: nothing but taps
  EXPECT_TRUE(doubleTaps.empty());

  config.onItemDoubleTap = [&](const ResultModel& item) { doubleTaps.push_back(item.id); };
  // The handler is added later through setConfig, on the same view.
  view.setConfig(config);
  QTest::mouseDClick(rows, Qt::LeftButton, {}, view.rowRect(0).center());
  EXPECT_EQ(doubleTaps, std::vector<QString>{QStringLiteral("documents:1")});
}

void resultViewRightClick(QWidget* target, QPoint pos = QPoint(5, 5)) {
  // Sent directly with the mouse reason, so it is handled before the call returns; the global
  // position is mapped from the target.
  QContextMenuEvent event(QContextMenuEvent::Mouse, pos, target->mapToGlobal(pos));
  QCoreApplication::sendEvent(target, &event);
}

TEST(InsideResultView, RightClicksOpenTheDataSourcesMenuForRowsAndEmptySpaceOnly) {
  // Without a data source nothing opens, on rows or on the empty area.
  DocumentResultView plain(resultViewConfig({resultViewItem(1, "Budget")}));
  plain.resize(400, 300);
  plain.show();
  resultViewRightClick(plain.listView()->viewport(), plain.rowRect(0).center());
  resultViewRightClick(plain.listView()->viewport(), QPoint(5, plain.rowRect(0).bottom() + 20));
  // Without a data source, no empty-area widget is built.
  EXPECT_EQ(plain.emptyArea(), nullptr);
  EXPECT_EQ(ContextMenuPresenter::openMenu(), nullptr);
  DocumentResultView plainEmpty(resultViewConfig({}));
  plainEmpty.show();
  resultViewRightClick(plainEmpty.placeholder());
  EXPECT_EQ(ContextMenuPresenter::openMenu(), nullptr);

  auto source = std::make_shared<ResultViewMenuSource>();
  auto config = resultViewConfig({resultViewItem(1, "Budget"), resultViewItem(2, "Bilanz")});
  config.contextMenuDataSource = source;
  DocumentResultView view(config);
  view.resize(400, 300);
  view.show();

  QWidget* rows = view.listView()->viewport();
  resultViewRightClick(rows, view.rowRect(1).center());
  QMenu* menu = ContextMenuPresenter::openMenu();
  ASSERT_NE(menu, nullptr);
  // A right click on a row offers only the item's action.
  ASSERT_EQ(menu->actions().size(), 1);  // the item's action only
  menu->actions()[0]->trigger();
  // The menu is hidden after triggering, so the next check sees a new menu.
  menu->hide();
  // Pumped until the choice has reached the data source, not just checked once.
  ASSERT_TRUE(fake::pumpUntil([&] { return source->chosenFor.size() == 1u; }));

  // The space below the last row is the empty area.
  resultViewRightClick(rows, QPoint(5, view.rowRect(1).bottom() + 20));
  menu = ContextMenuPresenter::openMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 1);  // the empty area's action only
  menu->actions()[0]->trigger();
  menu->hide();
  ASSERT_TRUE(fake::pumpUntil([&] { return source->chosenFor.size() == 2u; }));

  // An empty list: the placeholder is the empty area.
  auto emptyConfig = resultViewConfig({});
  emptyConfig.contextMenuDataSource = source;
  DocumentResultView empty(emptyConfig);
  empty.show();
  // With no rows, the placeholder counts as the empty area, and its action is offered.
  ASSERT_NE(empty.emptyArea(), nullptr);
  resultViewRightClick(empty.placeholder());
  menu = ContextMenuPresenter::openMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 1);
  menu->actions()[0]->trigger();
  menu->hide();
  ASSERT_TRUE(fake::pumpUntil([&] { return source->chosenFor.size() == 3u; }));

  // Three choices in order: the second row's item, then the empty area below the rows, then the
  // placeholder, which has no item.
  ASSERT_EQ(source->chosenFor.size(), 3u);
  EXPECT_EQ(source->chosenFor[0], std::optional<QString>(QStringLiteral("documents:2")));
  EXPECT_EQ(source->chosenFor[1], std::nullopt);
  EXPECT_EQ(source->chosenFor[2], std::nullopt);
}

}  // namespace
}  // namespace velmora
