#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// The global search on the whole application against the fake backend, driven as a user does:
// Ctrl+E and typing in the title bar's box, the panel's faces, the keys, the full result page and
// opening a hit in its module.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/app_road_fixture.h"
#include "core/providers/app_localizations_provider.h"
#include "core/providers/theme_provider.h"
#include "core/shell/main_shell.h"
#include "core/shell/statusbar/app_status_bar.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/utils/app_time.h"
#include "core/widgets/linear_progress_indicator.h"
#include "modules/documents/presentation/drawer/document_tree_ui_provider.h"
#include "modules/documents/presentation/preview/document_preview_pane.h"
#include "modules/documents/presentation/results/document_result_view_provider.h"
#include "modules/search/presentation/filter_search_panel.h"
#include "modules/search/presentation/full_result_view.h"
#include "modules/search/presentation/search_hit_list.h"
#include "modules/search/presentation/search_panel_overlay.h"
#include "platform/router/router.h"
#include "platform/state/provider_container.h"
#include "platform/time/clock.h"
#include "shared/components/chip_selector.h"
#include "shared/theme/app_theme.h"
#include "support/screenshots.h"
#include "testing/fake_backend/fake_backend.h"
#include "wire/any_packing.h"

namespace velmora::test {
namespace {

class SearchScreens : public AppRoadFixture {
 protected:
  void SetUp() override {
    AppRoadFixture::SetUp();
    storeTokensOf(QStringLiteral("anna.muster"));
  }
  void TearDown() override {
    AppRoadFixture::TearDown();
    AppTime::setClock(nullptr);
  }

  void openSignedIn() {
    openApp();
    ASSERT_TRUE(pumpUntil([&] { return shellFrameShown(); }, 15000));
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    ASSERT_TRUE(pumpUntil(
        [&] { return box() && box()->isEnabled() && box()->inputKey() && box()->isReady(); }, 30000));
    // Typing pauses run on virtual time from here on.
    AppTime::setClock(&clock_);
  }
  SearchPanelOverlay* box() const {
    return shell() ? qobject_cast<SearchPanelOverlay*>(shell()->titleBar()->findChild<SearchPanelOverlay*>())
                   : nullptr;
  }
  QLineEdit* input() const { return box()->input(); }
  const SearchInputState& searchState() {
    return *container().notifier(inputSearchProvider(*box()->inputKey())).current();
  }
  platform::Router* router() const { return root_->app()->router(); }
  QString location() const { return router()->location(); }
  size_t callsOf(int action) { return backend().recorder().callsWithAction(action).size(); }
  FullResultView* resultView() const {
    for (auto* view : root_->findChildren<FullResultView*>())
      if (view->isVisible()) return view;
    return nullptr;
  }
  QString panelHeading() const {
    QWidget* panel = box()->panel();
    if (!panel) return QString();
    auto* heading = panel->findChild<QLabel*>(QStringLiteral("searchPanelHeading"));
    return heading ? heading->text() : QString();
  }
  void type(const QString& text) {
    QTest::keyClicks(input(), text);
    pumpUntil([] { return false; }, 0);
  }
  void screenshot(const QString& name) {
    saveScreenshot(window_.get(), name, ScreenshotSettle::none, ScreenshotFolder::besideTheBuilds);
  }

  static QString describe(QWidget* widget) {
    if (!widget) return QStringLiteral("nothing");
    return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName();
  }

  platform::FakeClock clock_{QDateTime::currentDateTimeUtc()};
};

// Ctrl+E focuses the box and opens the panel with the recent searches; typing two characters
// shows the spinner and then the top results; Down and Enter run the complete search and show
// the full result page of the tenant.
TEST_F(SearchScreens, CtrlETypingArrowsAndEnterLeadToTheFullResultPage) {
  openSignedIn();
  shell()->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : shell(), Qt::Key_E,
                  Qt::ControlModifier);
  ASSERT_TRUE(pumpUntil([&] { return input()->hasFocus() && box()->panel(); }));
  EXPECT_EQ(panelHeading(), QStringLiteral("Letzte Suchen"));
  ASSERT_NE(box()->recentList(), nullptr);
  EXPECT_EQ(box()->recentList()->item(0)->text(), QStringLiteral("Peter Meier"));
  EXPECT_EQ(box()->chips()->chips().size(), 4);  // "Alle" and the three categories
  EXPECT_EQ(input()->placeholderText(), QStringLiteral("Nach Mitglieder, Events, Dokumente und mehr suchen"));

  type(QStringLiteral("W"));
  ASSERT_TRUE(pumpUntil([&] { return box()->panel() && box()->recentList(); }));
  type(QStringLiteral("e"));
  ASSERT_TRUE(pumpUntil([&] {
    return box()->panel() && box()->panel()->findChild<QWidget*>(QStringLiteral("searchPanelSpinner"));
  }));
  EXPECT_EQ(callsOf(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS), 0u);
  clock_.advance(250);
  ASSERT_TRUE(pumpUntil([&] { return panelHeading() == QStringLiteral("Top Ergebnisse"); }, 10000));
  ASSERT_NE(box()->topResults(), nullptr);
  EXPECT_EQ(box()->topResults()->hits().size(), 4u);
  EXPECT_EQ(box()->topResults()->hits()[0]->title, QStringLiteral("Andreas Weber"));
  screenshot(QStringLiteral("search_overlay_light"));

  QTest::keyClick(input(), Qt::Key_Down);
  EXPECT_EQ(box()->topResults()->currentIndex().row(), 0);
  QTest::keyClick(input(), Qt::Key_Return);
  ASSERT_TRUE(pumpUntil([&] { return location() == QStringLiteral("/fullsearch?tenantId=101"); }, 10000));
  EXPECT_FALSE(box()->panel());
  ASSERT_TRUE(pumpUntil([&] { return resultView() && !resultView()->lists().empty(); }, 10000));
  EXPECT_EQ(resultView()->headingText(), QString::fromUtf8("Suchergebnisse für „We“"));
  EXPECT_EQ(resultView()->sectionTitles(), std::vector<QString>{QStringLiteral("Personen")});
  EXPECT_EQ(resultView()->lists()[0]->layout(), SearchHitList::Layout::horizontal);
  EXPECT_EQ(resultView()->lists()[0]->cardWidth(), 340);  // a window 1280 wide
  const auto complete =
      backend().recorder().callsWithAction(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS).back();
  EXPECT_EQ(complete.query->pagesize(), 50);
  screenshot(QStringLiteral("search_result_page_light"));

  // Enter on a person opens the member's detail.
  SearchHitList* persons = resultView()->lists()[0];
  persons->setFocus();
  QTest::keyClick(persons, Qt::Key_Right);
  QTest::keyClick(persons, Qt::Key_Return);
  ASSERT_TRUE(pumpUntil([&] { return location().startsWith(QStringLiteral("/members/")); }, 10000));
  EXPECT_EQ(location(), QStringLiteral("/members/1014?tenantId=101&name=Lea%20Weber"));
}

// The result page and the panel follow the theme and the language.
TEST_F(SearchScreens, ThePagesFollowTheThemeAndTheLanguage) {
  openSignedIn();
  // A term in the box is contained text, an active filter: a new search starts from the reset.
  const auto search = [&] {
    QTest::mouseClick(box()->resetButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return searchState().query.isEmpty(); }));
    input()->setFocus(Qt::ShortcutFocusReason);
    type(QStringLiteral("We"));
    ASSERT_TRUE(
        pumpUntil([&] { return searchState().query == QStringLiteral("We") && searchState().isLoading; }));
    clock_.advance(250);
    ASSERT_TRUE(pumpUntil([&] { return box()->topResults() != nullptr; }, 10000));
    QTest::keyClick(input(), Qt::Key_Return);
    ASSERT_TRUE(
        pumpUntil([&] { return resultView() && !resultView()->lists().empty() && !box()->panel(); }, 10000));
  };
  search();
  const struct {
    ThemeMode mode;
    const char* locale;
    const char* heading;
    const char* section;
    const char* recent;
  } cases[] = {
      {ThemeMode::dark, "de_CH", "Suchergebnisse für „We“", "Personen", "Letzte Suchen"},
      {ThemeMode::light, "en_GB", "Search results for “We”", "People", "Recent searches"},
      {ThemeMode::dark, "fr_CH", "Résultats de recherche pour « We »", "Personnes", "Recherches récentes"},
      {ThemeMode::light, "it_CH", "Risultati di ricerca per «We»", "Persone", "Ricerche recenti"},
  };
  for (const auto& c : cases) {
    container().notifier(themeControllerProvider).setMode(c.mode);
    container().notifier(appLocaleProvider).setLocale(QLocale(QString::fromLatin1(c.locale)));
    ASSERT_TRUE(pumpUntil(
        [&] { return resultView() && resultView()->headingText() == QString::fromUtf8(c.heading); }, 10000))
        << c.locale;
    EXPECT_EQ(resultView()->sectionTitles(), std::vector<QString>{QString::fromUtf8(c.section)});
    // The theme has reached the page before its picture is taken.
    const bool dark = c.mode == ThemeMode::dark;
    ASSERT_TRUE(pumpUntil(
        [&] { return (resultView()->palette().color(QPalette::Window).lightness() < 128) == dark; }));
    const QString suffix = QString::fromLatin1(c.locale).left(2) +
                           (c.mode == ThemeMode::dark ? QStringLiteral("_dark") : QStringLiteral("_light"));
    screenshot(QStringLiteral("search_result_page_") + suffix);
    // The panel with the recent searches.
    QTest::mouseClick(box()->resetButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return searchState().query.isEmpty(); }));
    input()->setFocus(Qt::ShortcutFocusReason);
    ASSERT_TRUE(
        pumpUntil([&] { return box()->panel() && panelHeading() == QString::fromUtf8(c.recent); }, 10000))
        << c.locale;
    screenshot(QStringLiteral("search_overlay_") + suffix);
    QTest::keyClick(input(), Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return !box()->panel(); }));
    // The term back for the next language.
    search();
  }
  container().notifier(themeControllerProvider).setMode(ThemeMode::light);
}

// Escape closes the panel and gives the focus back to the shell; a click outside closes it too.
TEST_F(SearchScreens, EscapeAndAClickOutsideCloseThePanel) {
  openSignedIn();
  QTest::mouseClick(input(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return box()->panel() != nullptr; }));
  QTest::keyClick(input(), Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([&] { return box()->panel() == nullptr && !input()->hasFocus(); }));

  QTest::mouseClick(input(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return box()->panel() != nullptr; }));
  QTest::mouseClick(shell()->statusBar(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return box()->panel() == nullptr; }));

  // Once closed, the box opens again with the keyboard in it.
  pumpUntil([] { return false; }, 50);
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : shell(), Qt::Key_E,
                  Qt::ControlModifier);
  ASSERT_TRUE(pumpUntil([&] { return box()->panel() != nullptr && input()->hasFocus(); }));
}

// Tab on from the box closes the panel, so that it hides nothing the keyboard reaches next; the
// box opens it again when the keyboard comes back.
TEST_F(SearchScreens, TabOnFromTheBoxClosesThePanel) {
  openSignedIn();
  QTest::mouseClick(input(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return box()->panel() != nullptr && input()->hasFocus(); }));
  QTest::keyClick(input(), Qt::Key_Tab);
  ASSERT_TRUE(pumpUntil([&] { return box()->panel() == nullptr; }));
  pumpUntil([] { return false; }, 50);
  QWidget* next = QApplication::focusWidget();
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next, input());
  EXPECT_NE(next, shell()) << "the keyboard stays where Tab took it";
  EXPECT_FALSE(searchState().isOverlayOpen);

  QTest::keyClick(next, Qt::Key_Tab, Qt::ShiftModifier);
  ASSERT_TRUE(pumpUntil([&] { return input()->hasFocus() && box()->panel() != nullptr; }))
      << "focus on " << qPrintable(describe(QApplication::focusWidget()));
}

// A click outside the open panel on a list closes the panel and leaves the keyboard with the list.
TEST_F(SearchScreens, AClickOnAListClosesThePanelAndTheListKeepsTheKeyboard) {
  openSignedIn();
  MainShell* main = shell();
  const auto tabs = main->visibleTabs();
  main->onTabSelected(
      static_cast<int>(std::find(tabs.begin(), tabs.end(), AppTabId::members) - tabs.begin()));
  QAbstractItemView* list = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    for (auto* view : main->findChildren<QAbstractItemView*>())
      if (view->isVisible() && view->model() && view->model()->rowCount() > 0 &&
          !main->titleBar()->isAncestorOf(view))
        list = view;
    return list != nullptr;
  }));
  QTest::mouseClick(input(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return box()->panel() != nullptr && input()->hasFocus(); }));
  // The lowest point of the list that the panel does not cover.
  QWidget* panel = box()->panel();
  QPoint spot = list->viewport()->rect().bottomLeft() + QPoint(20, -4);
  ASSERT_FALSE(panel->rect().contains(panel->mapFromGlobal(list->viewport()->mapToGlobal(spot))));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, spot);
  ASSERT_TRUE(pumpUntil([&] { return box()->panel() == nullptr; }));
  pumpUntil([] { return false; }, 50);
  EXPECT_EQ(QApplication::focusWidget(), list)
      << "focus on " << qPrintable(describe(QApplication::focusWidget()));
}

// A recent search's tap fills the box and starts a quick search; a chip switches the category.
TEST_F(SearchScreens, ARecentSearchFillsTheBoxAndAChipSwitchesTheCategory) {
  openSignedIn();
  QTest::mouseClick(input(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return box()->recentList() != nullptr; }));
  QListWidget* recent = box()->recentList();
  QTest::mouseClick(recent->viewport(), Qt::LeftButton, {}, recent->visualItemRect(recent->item(0)).center());
  ASSERT_TRUE(
      pumpUntil([&] { return input()->text() == QStringLiteral("Peter Meier") && searchState().isLoading; }));
  clock_.advance(250);
  ASSERT_TRUE(
      pumpUntil([&] { return box()->topResults() && box()->topResults()->hits().size() == 1; }, 10000));

  // The chip "Events": the quick search runs for appointments only.
  const size_t personsBefore = callsOf(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS);
  QPushButton* events = box()->chips()->chips().at(2);
  EXPECT_EQ(events->text(), QStringLiteral("Events"));
  QTest::mouseClick(events, Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return callsOf(communicator::EVT_QUERY_STREAM_SEARCH_RESULTS) >= 2; }, 10000));
  ASSERT_TRUE(
      pumpUntil([&] { return box()->panel() && panelHeading().isEmpty() && box()->panelMessage(); }, 10000));
  EXPECT_EQ(box()->panelMessage()->text(), QStringLiteral("Keine Ergebnisse"));
  EXPECT_EQ(callsOf(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS), personsBefore);
  EXPECT_TRUE(input()->hasFocus());
}

// Counts the paint events of the widgets that lie under the open panel, apart from the panel's own.
class PaintsUnderPanel : public QObject {
 public:
  explicit PaintsUnderPanel(QWidget* panel) : panel_(panel) { qApp->installEventFilter(this); }
  ~PaintsUnderPanel() override { qApp->removeEventFilter(this); }
  int panelPaints = 0;
  QStringList pagePaints;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() != QEvent::Paint || !widget || widget->window() != panel_->window()) return false;
    if (widget == panel_ || panel_->isAncestorOf(widget)) {
      ++panelPaints;
    } else {
      const QRegion painted = static_cast<QPaintEvent*>(event)->region().translated(
          widget->mapTo(panel_->window(), QPoint(0, 0)));
      // The rounded corners show the page: only what lies under the panel's inside counts.
      if (painted.intersects(panel_->geometry().adjusted(12, 12, -12, -12)))
        pagePaints << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('#') +
                          widget->objectName();
    }
    return false;
  }

 private:
  QWidget* panel_;
};

// The panel covers the page: what changes inside it (the current hit, a new list of hits) repaints
// the panel alone, never the page under it; its rounded corners still show the page.
TEST_F(SearchScreens, TheOpenPanelRepaintsWithoutThePageUnderIt) {
  openSignedIn();
  input()->setFocus(Qt::ShortcutFocusReason);
  type(QStringLiteral("We"));
  clock_.advance(250);
  ASSERT_TRUE(pumpUntil([&] { return box()->topResults() != nullptr; }, 10000));
  QWidget* panel = box()->panel();
  ASSERT_NE(panel, nullptr);
  pumpUntil([] { return false; }, 0);

  PaintsUnderPanel paints(panel);
  QTest::keyClick(input(), Qt::Key_Down);
  ASSERT_TRUE(pumpUntil([&] { return paints.panelPaints > 0; }));
  paints.panelPaints = 0;
  panel->update();
  ASSERT_TRUE(pumpUntil([&] { return paints.panelPaints > 0; }));
  EXPECT_EQ(paints.pagePaints, QStringList());

  // The panel's surface and border, and the page beyond its rounded corners.
  const QImage shot = window_->grab().toImage();
  const auto& colors = currentTheme().colorScheme;
  const QRect frame = panel->geometry();
  const QPoint inside = frame.topLeft() + QPoint(12, frame.height() / 2);
  EXPECT_EQ(shot.pixelColor(inside), colors.surfaceContainerLowest);
  EXPECT_EQ(shot.pixelColor(frame.left(), frame.center().y()), colors.outlineVariant);
  for (const QPoint& corner : {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()}) {
    const QColor shown = shot.pixelColor(corner);
    EXPECT_NE(shown, colors.surfaceContainerLowest) << corner.x() << "," << corner.y();
    EXPECT_NE(shown, colors.outlineVariant) << corner.x() << "," << corner.y();
  }
}

// While the search runs, the panel shows a thin bar that moves as long as it shows: a frame
// (stepped here by hand, not by its timer) moves its segment and repaints the bar, a sweep brings
// the segment back, and once the hits show the bar is gone and its frames have stopped.
TEST_F(SearchScreens, TheSpinnerMovesWhileTheSearchRunsAndStopsWithIt) {
  openSignedIn();
  input()->setFocus(Qt::ShortcutFocusReason);
  type(QStringLiteral("We"));
  LinearProgressIndicator* bar = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    bar = box()->panel()
              ? box()->panel()->findChild<LinearProgressIndicator*>(QStringLiteral("searchPanelSpinner"))
              : nullptr;
    return bar && bar->isVisible();
  })) << describe(box()->panel() ? box()->panel()->findChild<QWidget*>(QStringLiteral("searchPanelSpinner"))
                                 : nullptr)
             .toStdString();
  EXPECT_TRUE(bar->isAnimating());
  EXPECT_GT(bar->width(), bar->height() * 20) << "a thin bar across the panel";
  pumpUntil([] { return false; }, 0);

  // The bar's paints, counted as a frame is painted.
  class BarPaints : public QObject {
   public:
    explicit BarPaints(QWidget* bar) : bar_(bar) { bar->installEventFilter(this); }
    int count = 0;

   protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (watched == bar_ && event->type() == QEvent::Paint) ++count;
      return false;
    }

   private:
    QWidget* bar_;
  } paints(bar);
  const QRect segment = bar->segmentRect();
  const int step = bar->step();
  bar->advance();
  EXPECT_EQ(bar->step(), (step + 1) % LinearProgressIndicator::kStepsPerSweep);
  EXPECT_NE(bar->segmentRect(), segment) << "a frame moves the segment";
  ASSERT_TRUE(pumpUntil([&] { return paints.count > 0; }));

  const int before = bar->step();
  const QRect beforeSegment = bar->segmentRect();
  for (int i = 0; i < LinearProgressIndicator::kStepsPerSweep; ++i) bar->advance();
  EXPECT_EQ(bar->step(), before);
  EXPECT_EQ(bar->segmentRect(), beforeSegment);

  const QPointer<LinearProgressIndicator> gone(bar);
  clock_.advance(250);
  ASSERT_TRUE(pumpUntil([&] { return box()->topResults() != nullptr; }, 10000));
  EXPECT_TRUE(!gone || !gone->isVisible());
  if (gone) {
    EXPECT_FALSE(gone->isAnimating()) << "a hidden bar stops its frames";
  }
}

// On the members tab the box searches persons; a filter typed as text narrows the hits, and
// submitting goes to the members page.
TEST_F(SearchScreens, OnTheMembersTabAFilterNarrowsThePersons) {
  openSignedIn();
  MainShell* main = shell();
  const auto tabs = main->visibleTabs();
  const int members = static_cast<int>(std::find(tabs.begin(), tabs.end(), AppTabId::members) - tabs.begin());
  main->onTabSelected(members);
  ASSERT_TRUE(pumpUntil([&] { return location().startsWith(QStringLiteral("/members")); }, 10000));
  QTest::mouseClick(input(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return box()->panel() != nullptr; }));
  EXPECT_EQ(input()->placeholderText(), QStringLiteral("Nach Mitglieder suchen"));
  type(QStringLiteral("ort:Basel"));
  clock_.advance(250);
  ASSERT_TRUE(pumpUntil([&] { return box()->topResults() != nullptr; }, 10000));
  for (const auto& hit : box()->topResults()->hits()) EXPECT_EQ(hit->category, SearchCategory::persons);
  const auto quick =
      backend().recorder().callsWithAction(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS).back();
  ASSERT_EQ(quick.query->filters_size(), 1);
  EXPECT_EQ(quick.query->filters(0).value(), "Basel");
  EXPECT_EQ(callsOf(communicator::EVT_QUERY_STREAM_SEARCH_RESULTS), 0u);

  QTest::keyClick(input(), Qt::Key_Return);
  ASSERT_TRUE(pumpUntil(
      [&] { return !box()->panel() && searchState().hasCommittedSearch && !searchState().isLoading; },
      10000));
  EXPECT_EQ(location(), QStringLiteral("/members"));

  // With a value set, a click on the box opens the filter panel with the field.
  QTest::mouseClick(input(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return box()->filterPanel() != nullptr; }, 10000));
  auto* ort = qobject_cast<QLineEdit*>(box()->filterPanel()->inputFor(120));
  ASSERT_NE(ort, nullptr);
  EXPECT_EQ(ort->text(), QStringLiteral("Basel"));
  EXPECT_TRUE(ort->hasFocus() || box()->filterPanel()->inputFor(1)->hasFocus());
  ort->clear();
  QTest::keyClicks(ort, QStringLiteral("Bern"));
  QTest::mouseClick(box()->filterPanel()->searchButton(), Qt::LeftButton);
  ASSERT_TRUE(
      pumpUntil([&] { return !box()->panel() && input()->text() == QStringLiteral("ort:Bern"); }, 10000));
  // The box shows the search before its query reaches the backend.
  const auto lastFilters = [&] {
    const auto calls = backend().recorder().callsWithAction(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS);
    QStringList values;
    if (!calls.empty() && calls.back().query)
      for (const auto& filter : calls.back().query->filters()) values << QString::fromStdString(filter.value());
    return values;
  };
  EXPECT_TRUE(pumpUntil([&] { return lastFilters() == QStringList{QStringLiteral("Bern")}; }, 15000))
      << lastFilters().join('|').toStdString();
}

// After a search Ctrl+E gives the box the keyboard again (the search left a contained text, whose
// filter panel would take the focus into its first field); a new term typed there and Enter runs
// it. Enter in a field of the filter panel runs the search with what was typed there, as "Suchen"
// does.
TEST_F(SearchScreens, CtrlEAfterASearchReachesTheBoxAndEnterInAFilterFieldSearches) {
  openSignedIn();
  const auto ctrlE = [&] {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : shell(), Qt::Key_E,
                    Qt::ControlModifier);
  };
  const auto searched = [&] {
    return !box()->panel() && searchState().hasCommittedSearch && !searchState().isLoading;
  };
  shell()->setFocus(Qt::OtherFocusReason);
  ctrlE();
  ASSERT_TRUE(pumpUntil([&] { return input()->hasFocus() && box()->panel(); }));
  type(QStringLiteral("Meier"));
  QTest::keyClick(input(), Qt::Key_Return);
  ASSERT_TRUE(pumpUntil(
      [&] { return searched() && location() == QStringLiteral("/fullsearch?tenantId=101"); }, 10000));
  ASSERT_TRUE(pumpUntil([&] { return resultView() != nullptr; }));
  resultView()->setFocus(Qt::OtherFocusReason);

  ctrlE();
  ASSERT_TRUE(pumpUntil([&] { return box()->panel() != nullptr; }));
  for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
  EXPECT_TRUE(input()->hasFocus()) << describe(QApplication::focusWidget()).toStdString();
  EXPECT_EQ(box()->filterPanel(), nullptr);
  QTest::keyClick(input(), Qt::Key_A, Qt::ControlModifier);
  type(QStringLiteral("Weber"));
  const size_t before = callsOf(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS);
  QTest::keyClick(input(), Qt::Key_Return);
  ASSERT_TRUE(pumpUntil(
      [&] { return searched() && callsOf(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS) > before; }, 10000));
  EXPECT_EQ(searchState().query, QStringLiteral("Weber"));

  // The filter panel: Enter in "Enthält".
  QTest::mouseClick(box()->filterButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return box()->filterPanel() != nullptr; }, 10000));
  auto* contains = box()->filterPanel()->findChild<QLineEdit*>(QStringLiteral("searchContainsField"));
  ASSERT_NE(contains, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return contains->hasFocus(); }));
  QTest::keyClick(contains, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(contains, QStringLiteral("Huber"));
  const size_t calls = callsOf(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS);
  QTest::keyClick(contains, Qt::Key_Return);
  ASSERT_TRUE(pumpUntil(
      [&] { return searched() && callsOf(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS) > calls; }, 10000));
  EXPECT_EQ(searchState().containsText(), QStringLiteral("Huber"));
  EXPECT_EQ(location(), QStringLiteral("/fullsearch?tenantId=101"));
}

// On the events tab (the box searches appointments) Enter shows what was found on the full result
// page, and that nothing was found when nothing was: the calendar has no list of hits. Back on the
// members' tab, a search's hits show in the panel again after Ctrl+E: the panel does not say "Keine
// Ergebnisse" for a term whose hits the list shows.
TEST_F(SearchScreens, EnterOnTheEventsTabShowsTheHitsOrThatThereAreNoneAndCtrlEShowsThemAgain) {
  openSignedIn();
  ASSERT_TRUE(selectTab(AppTabId::events));
  const auto searched = [&] {
    return !box()->panel() && searchState().hasCommittedSearch && !searchState().isLoading;
  };
  const struct {
    QString term;
    QString message;  // the full page's text without hits
    QString heading;  // and its heading with hits
  } cases[] = {
      {QStringLiteral("Meier"),
       QStringLiteral("Keine Ergebnisse\nProbieren Sie ein anderes Schlüsselwort aus."), QString()},
      {QStringLiteral("Chorprobe"), QString(), QString::fromUtf8("Termine für „Chorprobe“")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term.toStdString());
    ASSERT_TRUE(selectTab(AppTabId::events));
    QTest::mouseClick(input(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return box()->panel() != nullptr; }));
    EXPECT_EQ(searchState().selectedCategory, SearchCategory::events);
    QTest::keyClick(input(), Qt::Key_A, Qt::ControlModifier);
    type(c.term);
    QTest::keyClick(input(), Qt::Key_Return);
    ASSERT_TRUE(pumpUntil(
        [&] { return searched() && location() == QStringLiteral("/fullsearch?tenantId=101") && resultView(); },
        10000))
        << location().toStdString();
    ASSERT_TRUE(pumpUntil(
        [&] { return resultView()->messageText() == c.message && resultView()->headingText() == c.heading; },
        10000))
        << resultView()->messageText().toStdString() << " / " << resultView()->headingText().toStdString();
    if (!c.heading.isEmpty()) {
      ASSERT_EQ(resultView()->lists().size(), 1u);
      EXPECT_EQ(resultView()->lists()[0]->hits().size(), 1u);
    }
  }

  ASSERT_TRUE(selectTab(AppTabId::members));
  QTest::mouseClick(input(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return box()->panel() != nullptr; }));
  QTest::keyClick(input(), Qt::Key_A, Qt::ControlModifier);
  type(QStringLiteral("We"));
  QTest::keyClick(input(), Qt::Key_Return);
  ASSERT_TRUE(pumpUntil([&] { return searched() && location() == QStringLiteral("/members"); }, 10000));
  ASSERT_EQ(searchState().inlineResults.size(), 4u);
  shell()->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : shell(), Qt::Key_E,
                  Qt::ControlModifier);
  ASSERT_TRUE(pumpUntil([&] { return input()->hasFocus() && box()->panel(); }));
  ASSERT_TRUE(pumpUntil([&] { return box()->topResults() != nullptr; }, 10000))
      << (box()->panelMessage() ? box()->panelMessage()->text().toStdString() : std::string("no message"));
  EXPECT_EQ(panelHeading(), QStringLiteral("Top Ergebnisse"));
  EXPECT_EQ(box()->topResults()->hits().size(), 4u);
  EXPECT_EQ(box()->panelMessage(), nullptr);
}

// A document hit on the full result page opens the documents tab on the hit's folder, with the
// document chosen in the folder's list and shown in the preview.
TEST_F(SearchScreens, ADocumentHitOpensItsFolderWithTheDocumentSelected) {
  openSignedIn();
  shell()->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : shell(), Qt::Key_E,
                  Qt::ControlModifier);
  ASSERT_TRUE(pumpUntil([&] { return input()->hasFocus() && box()->panel(); }));
  type(QStringLiteral("Bericht"));
  QTest::keyClick(input(), Qt::Key_Return);
  ASSERT_TRUE(pumpUntil([&] { return location() == QStringLiteral("/fullsearch?tenantId=101"); }, 10000));
  SearchHitList* documents = nullptr;
  int row = -1;
  ASSERT_TRUE(pumpUntil(
      [&] {
        if (!resultView()) return false;
        for (SearchHitList* list : resultView()->lists())
          for (size_t i = 0; i < list->hits().size(); ++i)
            if (list->hits()[i]->category == SearchCategory::documents &&
                list->hits()[i]->title.startsWith(QStringLiteral("Bericht"))) {
              documents = list;
              row = static_cast<int>(i);
            }
        return documents != nullptr;
      },
      10000));
  QTest::mouseClick(documents->viewport(), Qt::LeftButton, {},
                    documents->visualRect(documents->model()->index(row, 0)).center());

  const auto folderShown = [&] {
    const auto tree = container().read(documentTreeUiProvider(101));
    const DocumentTreeUiState* state = tree.valueOrNull();
    return state && state->selectedNodeType == DocumentTreeNodeType::folder && state->selectedNodeId == 3;
  };
  const auto documentSelected = [&] {
    const auto selected = container().read(documentResultListSelectionProvider(101));
    return selected && selected->model().id == 101;
  };
  const auto previewShown = [&] {
    for (auto* pane : root_->findChildren<DocumentPreviewPane*>())
      if (pane->isVisible()) return true;
    return false;
  };
  ASSERT_TRUE(pumpUntil(
      [&] {
        return location() == QStringLiteral("/documents/101/pdf") && folderShown() && documentSelected() &&
               previewShown();
      },
      15000))
      << location().toStdString() << " folder " << folderShown() << " document " << documentSelected();
  // Settled: no later turn takes the selection or the page away.
  for (int turn = 0; turn < 10; ++turn) QCoreApplication::processEvents();
  EXPECT_EQ(location(), QStringLiteral("/documents/101/pdf"));
  EXPECT_TRUE(folderShown());
  EXPECT_TRUE(documentSelected());
}

// The full result page needs a tenant of the session.
TEST_F(SearchScreens, TheFullResultPageWithoutAPermittedTenantShowsTheMissingTenantText) {
  openSignedIn();
  for (const QString& target : {QStringLiteral("/fullsearch"), QStringLiteral("/fullsearch?tenantId=abc"),
                                QStringLiteral("/fullsearch?tenantId=999")}) {
    router()->go(target);
    ASSERT_TRUE(pumpUntil(
        [&] {
          for (auto* label : root_->findChildren<QLabel*>(QStringLiteral("fullSearchMissingTenant")))
            if (label->isVisible())
              return label->text() == QStringLiteral("Die Mandanten-ID fehlt für die Suche.");
          return false;
        },
        10000))
        << target.toStdString();
  }
  // The text follows a language switch while it shows, like every other text.
  const auto missingTenantText = [&] {
    for (auto* label : root_->findChildren<QLabel*>(QStringLiteral("fullSearchMissingTenant")))
      if (label->isVisible()) return label->text();
    return QString();
  };
  const struct {
    const char* locale;
    QString text;
  } languages[] = {{"en_GB", QStringLiteral("The tenant ID is missing for the search.")},
                   {"fr_CH", QString::fromUtf8("L’identifiant du mandant manque pour la recherche.")},
                   {"de_CH", QStringLiteral("Die Mandanten-ID fehlt für die Suche.")}};
  for (const auto& language : languages) {
    container().notifier(appLocaleProvider).setLocale(QLocale(QString::fromLatin1(language.locale)));
    ASSERT_TRUE(pumpUntil([&] { return missingTenantText() == language.text; }, 10000))
        << language.locale << ": " << missingTenantText().toStdString();
  }
  router()->go(QStringLiteral("/fullsearch?tenantId=101"));
  ASSERT_TRUE(pumpUntil([&] { return resultView() != nullptr; }, 10000));
  EXPECT_EQ(
      resultView()->messageText(),
      QStringLiteral("Allgemeine Suche\nGeben Sie einen Suchbegriff ein und bestätigen Sie mit Enter."));
}

}  // namespace
}  // namespace velmora::test
