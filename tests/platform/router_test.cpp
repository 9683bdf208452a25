#include "platform/router/router.h"
#include "platform/router/after_frame.h"

#include "test_gate.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

using namespace velmora::platform;

namespace {

// A page that shows what it was built with.
QWidget* labelPage(const RouteState& s) {
  QStringList params;
  for (auto it = s.pathParameters.begin(); it != s.pathParameters.end(); ++it)
    params << it.key() + "=" + it.value();
  params.sort();
  auto* label = new QLabel(s.name + "|" + params.join(",") + "|" + s.queryParameters.value("tenantId"));
  label->setObjectName(s.location);
  return label;
}

QWidget* frame(const QString& name, RouteOutlet* outlet) {
  auto* w = new QWidget();
  w->setObjectName(name);
  auto* layout = new QVBoxLayout(w);
  layout->addWidget(outlet);
  return w;
}

// The page the user sees: the current widget down through stacked widgets and outlets.
QString visiblePage(Router& router) {
  QWidget* w = router.view();
  for (int depth = 0; depth < 10; ++depth) {
    if (auto* stack = qobject_cast<QStackedWidget*>(w)) {
      w = stack->currentWidget();
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
      return label->text();
    } else if (w) {
      auto* inner = w->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
      if (!inner) return w->objectName();
      w = inner;
    }
  }
  return {};
}

void flushDeletes() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  velmora::platform::testing::pumpEvents();
}

struct AppRoutes {
  bool signedIn = true;
  int shellsBuilt = 0;

  RouterConfig config() {
    RouterConfig c;
    c.initialLocation = "/dashboard";
    c.routes = {
        Route::page("/", labelPage, "login"),
        Route::page("/help/licenses", labelPage, "licenses"),
        Route::statefulShell(
            [this](const RouteState&, StatefulNavigationShell* shell) {
              ++shellsBuilt;
              auto* w = new QWidget();
              w->setObjectName("main shell");
              (new QVBoxLayout(w))->addWidget(shell->branchContainer());
              return w;
            },
            {
                RouteBranch{{Route::page("/dashboard", labelPage, "dashboard")}, {}},
                RouteBranch{
                    {Route::shell([](const RouteState&, RouteOutlet* o) { return frame("members shell", o); },
                                  {Route::page("/members", labelPage, "members_result"),
                                   Route::page("/members/:id", labelPage, "member_detail")})},
                    {}},
                RouteBranch{{Route::page("/documents", labelPage, "documents",
                                         {Route::page(":id/:ext", labelPage, "documents_detail")})},
                            {}},
            }),
    };
    c.redirect = [this](const RouteState& s) -> std::optional<QString> {
      if (!signedIn && s.path != "/") return QString("/");
      return std::nullopt;
    };
    return c;
  }
};

TEST(RouterTest, MatchesPathsParametersAndQueries) {
  AppRoutes app;
  Router router(app.config());
  struct Case {
    QString location;
    QString page;  // name|params|tenantId
    int branch;
  };
  const std::vector<Case> cases = {
      {"/dashboard", "dashboard||", 0},
      {"/members", "members_result||", 1},
      {"/members/42?tenantId=7&name=A%20B", "member_detail|id=42|7", 1},
      {"/members/", "members_result||", 1},
      {"/documents/12/pdf", "documents_detail|ext=pdf,id=12|", 2},
      {"/documents/12/", "documents_detail|ext=,id=12|", 2},  // empty optional part
      {"/help/licenses", "licenses||", -1},
  };
  for (const auto& tc : cases) {
    router.go(tc.location);
    EXPECT_EQ(visiblePage(router), tc.page) << tc.location.toStdString();
    EXPECT_EQ(router.location(), tc.location);
    EXPECT_EQ(router.currentBranchIndex(), tc.branch) << tc.location.toStdString();
  }
  router.go("/nowhere");
  EXPECT_TRUE(visiblePage(router).startsWith("Page not found")) << visiblePage(router).toStdString();
}

// A parameter comes back from its location as it went in, whatever it holds; a location no route
// knows, asked for inside the stateful shell, shows in the current branch above the page it was
// asked from, so that pop leads back there.
TEST(RouterTest, ParametersOfAnyTextComeBackAndUnknownLocationsStayInTheShell) {
  AppRoutes app;
  Router router(app.config());
  const QStringList endings = {"../../../x", "a/b", "a?b#c", "100%", "%2F", "..", "", "ä ö\tü", "a+b&c=d"};
  for (const QString& ending : endings) {
    const QString location = router.namedLocation("documents_detail", {{"id", "12"}, {"ext", ending}},
                                                  {{"ct", ending}});
    router.go(location);
    EXPECT_EQ(router.location(), location);
    EXPECT_EQ(router.state().name, "documents_detail") << location.toStdString();
    EXPECT_EQ(router.state().pathParameters.value("ext"), ending) << location.toStdString();
    EXPECT_EQ(router.state().queryParameters.value("ct"), ending) << location.toStdString();
    EXPECT_EQ(router.currentBranchIndex(), 2);
  }

  router.go("/documents");
  router.go("/documents/12/x/y");
  EXPECT_EQ(router.currentBranchIndex(), 2);
  EXPECT_TRUE(visiblePage(router).startsWith("Page not found")) << visiblePage(router).toStdString();
  EXPECT_TRUE(router.view()->findChild<QWidget*>("main shell")->isVisibleTo(router.view()));
  router.go("/documents/nowhere/at/all");  // takes the place of the first
  EXPECT_TRUE(router.pop());
  EXPECT_EQ(router.location(), "/documents");
  EXPECT_EQ(visiblePage(router), "documents||");
}

TEST(RouterTest, EachBranchKeepsItsStackAndWidgets) {
  AppRoutes app;
  Router router(app.config());
  router.go("/members");
  router.push("/members/1");
  QPointer<QWidget> detail = router.view()->findChild<QLabel*>("/members/1");
  ASSERT_TRUE(detail);

  router.navigationShell()->goBranch(2);  // first visit: initial location
  EXPECT_EQ(router.location(), "/documents");
  router.navigationShell()->goBranch(1);  // back with its stack
  EXPECT_EQ(router.location(), "/members/1");
  EXPECT_EQ(router.view()->findChild<QLabel*>("/members/1"), detail.data());

  EXPECT_TRUE(router.pop());
  EXPECT_EQ(router.location(), "/members");
  EXPECT_EQ(visiblePage(router), "members_result||");
  flushDeletes();
  EXPECT_FALSE(detail);        // a popped page is deleted
  EXPECT_FALSE(router.pop());  // the branch root stays

  router.navigationShell()->goBranch(1, true);
  EXPECT_EQ(router.location(), "/members");
  EXPECT_EQ(app.shellsBuilt, 1);
}

// Entering a branch at its start (a tab chosen again from another tab) keeps the page already
// showing the start, with what it has loaded; only the pages above it go.
TEST(RouterTest, EnteringABranchAtItsStartKeepsTheStartPage) {
  AppRoutes app;
  Router router(app.config());
  router.go("/members");
  QPointer<QWidget> start = router.view()->findChild<QLabel*>("/members");
  ASSERT_TRUE(start);
  router.push("/members/1");
  QPointer<QWidget> detail = router.view()->findChild<QLabel*>("/members/1");
  ASSERT_TRUE(detail);

  router.navigationShell()->goBranch(2, true);
  QPointer<QWidget> documents = router.view()->findChild<QLabel*>("/documents");
  ASSERT_TRUE(documents);
  router.navigationShell()->goBranch(1, true);
  EXPECT_EQ(router.location(), "/members");
  EXPECT_EQ(visiblePage(router), "members_result||");
  router.navigationShell()->goBranch(2, true);
  EXPECT_EQ(router.location(), "/documents");
  flushDeletes();
  EXPECT_EQ(router.view()->findChild<QLabel*>("/members"), start.data());
  EXPECT_EQ(router.view()->findChild<QLabel*>("/documents"), documents.data());
  EXPECT_FALSE(detail);
  EXPECT_FALSE(router.canPop());
}

// A push of the location already on top of a branch (a hit followed again from another tab) stacks
// no second page beneath the shown one: without anything travelling along the page stays as it is,
// with something it is made anew, once; a push of another location stacks as before.
TEST(RouterTest, PushingTheLocationOnTopKeepsOnePageOfIt) {
  AppRoutes app;
  Router router(app.config());
  router.go("/members");
  router.push("/members/1");
  QPointer<QWidget> first = router.view()->findChild<QLabel*>("/members/1");
  ASSERT_TRUE(first);
  const auto pagesOf = [&](const QString& location) {
    flushDeletes();
    return router.view()->findChildren<QLabel*>(location).size();
  };
  struct Step {
    const char* what;
    QString from;  // the branch's location the push is made from
    QVariant extra;
    bool samePage;
  };
  const Step steps[] = {
      {"from its own branch", "/members/1", {}, true},
      {"from another branch", "/documents", {}, true},
      {"with something travelling along", "/documents", QVariant(7), false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    flushDeletes();  // the page popped last goes
    QPointer<QWidget> before = router.view()->findChild<QLabel*>("/members/1");
    if (step.from != "/members/1") router.go(step.from);
    router.push("/members/1", step.extra);
    EXPECT_EQ(router.location(), "/members/1");
    EXPECT_EQ(pagesOf("/members/1"), 1);
    EXPECT_EQ(router.view()->findChild<QLabel*>("/members/1") == before.data(), step.samePage);
    // Back once: the list, not a second copy of the page.
    EXPECT_TRUE(router.pop());
    EXPECT_EQ(router.location(), "/members");
    router.push("/members/1");
  }
  router.push("/members/2");
  EXPECT_TRUE(router.pop());
  EXPECT_EQ(router.location(), "/members/1");
}

TEST(RouterTest, NestedRoutesStackTheirParents) {
  AppRoutes app;
  Router router(app.config());
  router.go("/documents/5/txt");
  EXPECT_TRUE(router.canPop());
  router.pop();
  EXPECT_EQ(router.location(), "/documents");
}

TEST(RouterTest, PushingATopLevelPageCoversTheShell) {
  AppRoutes app;
  Router router(app.config());
  router.go("/members/3");
  router.push("/help/licenses");
  EXPECT_EQ(visiblePage(router), "licenses||");
  router.pop();
  EXPECT_EQ(router.location(), "/members/3");
  EXPECT_EQ(router.currentBranchIndex(), 1);
}

TEST(RouterTest, NamedLocationsEncodeParameters) {
  AppRoutes app;
  Router router(app.config());
  EXPECT_EQ(router.namedLocation("member_detail", {{"id", "5"}}, {{"tenantId", "2"}, {"name", "A B&C"}}),
            "/members/5?name=A%20B%26C&tenantId=2");
  EXPECT_EQ(router.namedLocation("documents_detail", {{"id", "9"}, {"ext", ""}}), "/documents/9/");
  EXPECT_THROW(router.namedLocation("member_detail"), std::invalid_argument);
  EXPECT_THROW(router.namedLocation("unknown"), std::invalid_argument);
  router.goNamed("member_detail", {{"id", "5"}}, {{"tenantId", "2"}, {"name", "A B&C"}});
  EXPECT_EQ(router.state().queryParameters.value("name"), "A B&C");
}

TEST(RouterTest, RedirectRunsOnNavigationAndOnRefresh) {
  AppRoutes app;
  Router router(app.config());
  QSignalSpy changes(&router, &Router::locationChanged);
  app.signedIn = false;
  router.refresh();
  EXPECT_EQ(router.location(), "/");
  router.push("/help/licenses");
  EXPECT_EQ(router.location(), "/");
  app.signedIn = true;
  router.go("/members");
  EXPECT_EQ(router.location(), "/members");
  EXPECT_EQ(changes.count(), 2);
}

TEST(RouterTest, ARedirectLoopIsReported) {
  RouterConfig c;
  c.routes = {Route::page("/a", labelPage, "a"), Route::page("/b", labelPage, "b")};
  c.initialLocation = "/a";
  c.redirect = [](const RouteState& s) -> std::optional<QString> { return s.path == "/a" ? "/b" : "/a"; };
  Router router(std::move(c));
  EXPECT_TRUE(visiblePage(router).contains("redirect loop")) << visiblePage(router).toStdString();
}

TEST(RouterTest, AFailingBuilderShowsTheErrorPage) {
  RouterConfig c;
  c.routes = {Route::page("/items/:id", [](const RouteState& s) -> QWidget* {
    bool ok = false;
    s.pathParameters.value("id").toLongLong(&ok);
    if (!ok) throw std::invalid_argument("id is not a number");
    return new QLabel("item");
  })};
  c.initialLocation = "/items/x";
  c.errorBuilder = [](const RouteState& s) { return new QLabel("error: " + s.error); };
  Router router(std::move(c));
  EXPECT_EQ(visiblePage(router), "error: id is not a number");
  router.go("/items/4");
  EXPECT_EQ(visiblePage(router), "item");
}

// A builder may navigate (a page that forwards, a shell that opens its first tab): what it asks
// for runs, in order, once the navigation that built it is done.
TEST(RouterTest, NavigationsAskedForDuringANavigationRunAfterItInOrder) {
  Router* router = nullptr;
  RouterConfig c;
  c.routes = {
      Route::page("/home", labelPage, "home"),
      Route::page("/forward",
                  [&](const RouteState& s) {
                    router->go("/a");
                    router->push("/b");
                    router->push("/c");
                    EXPECT_EQ(router->location(), "/forward");  // not yet
                    return labelPage(s);
                  },
                  "forward"),
      Route::page("/a", labelPage, "a"),
      Route::page("/b", labelPage, "b"),
      Route::page("/c", labelPage, "c"),
      Route::page("/back",
                  [&](const RouteState& s) {
                    EXPECT_TRUE(router->pop());
                    return labelPage(s);
                  },
                  "back"),
  };
  c.initialLocation = "/home";
  Router r(std::move(c));
  router = &r;
  QSignalSpy changes(&r, &Router::locationChanged);

  r.push("/forward");
  EXPECT_EQ(r.location(), "/c");
  EXPECT_EQ(visiblePage(r), "c||");
  QStringList locations;
  for (const auto& args : changes) locations << args.at(0).toString();
  EXPECT_EQ(locations, (QStringList{"/forward", "/a", "/b", "/c"}));

  r.push("/back");  // a page that leaves at once
  EXPECT_EQ(r.location(), "/c");
  EXPECT_TRUE(r.pop());
  EXPECT_EQ(r.location(), "/b");
  EXPECT_TRUE(r.pop());
  EXPECT_EQ(visiblePage(r), "a||");
  EXPECT_FALSE(r.canPop());
  flushDeletes();
}

TEST(AfterFrameTest, RunsQueuedCallsOnceInOrderAndSkipsGoneContexts) {
  QStringList ran;
  auto* context = new QObject();
  runAfterFrame(nullptr, [&] { ran << "first"; });
  runAfterFrame(context, [&] { ran << "context"; });
  runAfterFrame(nullptr, [&] { runAfterFrame(nullptr, [&] { ran << "queued by a call"; }); });
  delete context;
  EXPECT_EQ(pumpAfterFrame(), 3);
  EXPECT_EQ(ran, (QStringList{"first", "queued by a call"}));
  velmora::platform::testing::pumpEvents();  // the scheduled turn finds nothing left
  EXPECT_EQ(ran.size(), 2);
}

// Work the first frame does not need runs once that frame is on screen: not while it is painted,
// not for another window's paint or a hidden widget's, once only, and never for a widget gone first.
TEST(AfterFrameTest, RunsAfterTheFirstPaintOfTheWidgetOnScreenOnce) {
  const auto pumpUntil = [](const std::function<bool()>& condition) {
    const QDeadlineTimer budget(20000);
    while (!condition() && !budget.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
  };
  QWidget window;
  window.resize(300, 200);
  auto* column = new QVBoxLayout(&window);
  auto* page = new QLabel(QStringLiteral("page"));
  column->addWidget(page);
  page->hide();
  auto* gone = new QLabel(QStringLiteral("gone"));
  column->addWidget(gone);
  QWidget other;
  other.resize(100, 100);
  int ran = 0;
  int ranForGone = 0;
  runAfterFirstPaint(page, [&] { ++ran; });
  runAfterFirstPaint(gone, [&] { ++ranForGone; });
  delete gone;

  other.show();
  window.show();
  ASSERT_TRUE(
      pumpUntil([&] { return other.windowHandle()->isExposed() && window.windowHandle()->isExposed(); }));
  other.repaint();
  window.repaint();  // the page is hidden: not painted
  velmora::platform::testing::pumpEvents();
  EXPECT_EQ(ran, 0);

  page->show();
  page->repaint();
  EXPECT_EQ(ran, 0) << "ran inside the paint, before the frame was on screen";
  ASSERT_TRUE(pumpUntil([&] { return ran == 1; }));
  page->repaint();
  window.repaint();
  velmora::platform::testing::pumpEvents();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(ranForGone, 0);
}

}  // namespace
