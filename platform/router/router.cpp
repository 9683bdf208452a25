/*
 * Turns locations into stacks of built pages. matchLocation walks the route tree depth-first into
 * a Match, which holds the routes passed, the parameters and any stateful-shell branch; resolve
 * passes that match through the redirect hook. entriesFor splits a match into one Entry per page
 * level, and apply places those entries on the root navigator or on a branch navigator of the
 * stateful shell. show builds missing pages and wraps them in shell widgets. Every navigation runs
 * through navigate, which queues a request made while another is running (from a page builder,
 * say) until that one is done.
 */
#include "platform/router/router.h"

#include "platform/router/route_path.h"
#include "platform/state/binding_hold.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QStackedWidget>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcRouter, "velmora.platform.router")

namespace velmora::platform {

namespace {
// The dynamic property on the root view that lets of() find the router from any widget below it.
constexpr const char* kRouterProperty = "velmora_router";

// Path segments; "/" has none, a trailing slash gives a trailing empty segment.
QStringList segmentsOf(const QString& path) {
  QString p = path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
  return p.isEmpty() ? QStringList() : p.split(QLatin1Char('/'));
}

// An empty list gives "/". Segments are joined as they are, without encoding.
QString joinPath(const QStringList& segments) {
  return QLatin1Char('/') + segments.join(QLatin1Char('/'));
}

// The path of the first page route in declaration order, looking inside plain shells but not
// stateful ones; a relative path is put after the parent's segments. Empty when there is none.
QString firstPagePath(const std::vector<Route>& routes, const QStringList& parent) {
  for (const Route& r : routes) {
    if (r.kind == Route::Kind::page)
      return joinPath(r.path.startsWith(QLatin1Char('/')) ? segmentsOf(r.path) : parent + segmentsOf(r.path));
    if (r.kind == Route::Kind::shell) {
      QString p = firstPagePath(r.routes, parent);
      if (!p.isEmpty()) return p;
    }
  }
  return {};
}

// Searches pages, shells and branches depth-first and fills pattern with the named page's full
// segment pattern. Shells and branches pass on their parent's segments unchanged, since they have
// no path of their own.
const Route* findNamed(const std::vector<Route>& routes, const QString& name, const QStringList& parent,
                       QStringList& pattern) {
  for (const Route& r : routes) {
    QStringList own = parent;
    if (r.kind == Route::Kind::page) {
      own = r.path.startsWith(QLatin1Char('/')) ? segmentsOf(r.path) : parent + segmentsOf(r.path);
      if (r.name == name) {
        pattern = own;
        return &r;
      }
    }
    if (const Route* found = findNamed(r.routes, name, own, pattern)) return found;
    if (r.branches)
      for (const RouteBranch& b : *r.branches)
        if (const Route* found = findNamed(b.routes, name, parent, pattern)) return found;
  }
  return nullptr;
}
}  // namespace

Route Route::page(QString path, PageBuilder builder, QString name, std::vector<Route> routes) {
  Route r;
  r.kind = Kind::page;
  r.path = std::move(path);
  r.pageBuilder = std::move(builder);
  r.name = std::move(name);
  r.routes = std::move(routes);
  return r;
}

Route Route::shell(ShellBuilder builder, std::vector<Route> routes) {
  Route r;
  r.kind = Kind::shell;
  r.shellBuilder = std::move(builder);
  r.routes = std::move(routes);
  return r;
}

Route Route::statefulShell(StatefulShellBuilder builder, std::vector<RouteBranch> branches) {
  Route r;
  r.kind = Kind::statefulShell;
  r.statefulBuilder = std::move(builder);
  // The branches sit behind a shared_ptr, so copies of a Route share one branch list.
  r.branches = std::make_shared<std::vector<RouteBranch>>(std::move(branches));
  return r;
}

// ---- internals ----

struct Router::Match {
  // A route passed while matching, with the path it matched for pages and an empty path for
  // shells.
  struct Step {
    const Route* route;
    QString matched;
  };
  bool ok = false;
  QString error;
  QString location;
  QString path;
  QHash<QString, QString> params;
  QHash<QString, QString> query;
  QVariant extra;
  std::vector<Step> steps;
  // Both stay -1 when the match does not pass through a stateful shell.
  int shellStep = -1;  // index of the stateful shell in steps
  int branch = -1;

  // The deepest page step gives matchedLocation and name: "/members/7" matched by "/members" and
  // its child ":id" gives "/members/7" and the child's name.
  RouteState state() const {
    RouteState s{location, path, {}, {}, params, query, extra, error};
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
      if (it->route->kind != Route::Kind::page) continue;
      s.matchedLocation = it->matched;
      s.name = it->route->name;
      break;
    }
    return s;
  }
};

struct Router::Entry {
  QString location;
  Match match;
  // A QPointer, so a page that was deleted reads as null and show builds it again.
  QPointer<QWidget> page;
  std::vector<const Route*> shells;  // shell routes around the page at this navigator's level
  bool isShellEntry = false;         // the stateful shell itself (root navigator)
};

// A stack of entries shown in one QStackedWidget, with the shell widgets built at this level,
// keyed by their route.
struct Router::Navigator {
  struct Shell {
    QPointer<QWidget> widget;
    QPointer<RouteOutlet> outlet;
  };
  QPointer<QStackedWidget> view;
  std::vector<Entry> stack;
  std::map<const Route*, Shell> shells;
};

// The first go runs inside the constructor, so the initial page exists before the router is
// returned.
Router::Router(RouterConfig config, QObject* parent)
    : QObject(parent), config_(std::move(config)), shell_(this), root_(std::make_unique<Navigator>()) {
  root_->view = new QStackedWidget();
  root_->view->setProperty(kRouterProperty, QVariant::fromValue(static_cast<QObject*>(this)));
  go(config_.initialLocation);
}

// The root view is created without a parent, so the router deletes it unless it is gone already.
Router::~Router() {
  if (root_->view) delete root_->view.data();
}

QWidget* Router::view() const {
  return root_->view;
}

// Walks up the parent chain; the first object carrying the property decides the answer.
Router* Router::of(const QWidget* widget) {
  for (const QObject* o = widget; o; o = o->parent()) {
    const QVariant v = o->property(kRouterProperty);
    if (v.isValid()) return qobject_cast<Router*>(v.value<QObject*>());
  }
  return nullptr;
}

Router::Match Router::matchLocation(const QString& location) const {
  Match m;
  m.location = location;
  m.path = routePath(location);
  m.query = routeQueryParameters(location);

  // Still encoded here; matchRoutePrefix decodes each segment as it compares.
  QStringList segs = routePathSegments(m.path);
  // Depth-first: the first route (in declaration order) that takes every segment wins.
  std::function<bool(const std::vector<Route>&, const QStringList&)> walk =
      [&](const std::vector<Route>& routes, const QStringList& parent) {
        for (const Route& r : routes) {
          // A shell takes no segments. Its step is kept only when one of its children matches.
          if (r.kind == Route::Kind::shell) {
            m.steps.push_back({&r, {}});
            if (walk(r.routes, parent)) return true;
            m.steps.pop_back();
            continue;
          }
          if (r.kind == Route::Kind::statefulShell) {
            // Branches are tried in order. The step and the branch index are set before descending
            // and reset when the branch fails.
            for (int b = 0; b < int(r.branches->size()); ++b) {
              m.steps.push_back({&r, {}});
              m.shellStep = int(m.steps.size()) - 1;
              m.branch = b;
              if (walk((*r.branches)[b].routes, parent)) return true;
              m.steps.pop_back();
              m.shellStep = m.branch = -1;
            }
            continue;
          }
          // A child's pattern includes its parent's segments and is matched against the whole path
          // from the start.
          const QStringList pattern =
              r.path.startsWith(QLatin1Char('/')) ? segmentsOf(r.path) : parent + segmentsOf(r.path);
          // Saved so that a route matching only in part leaves no parameters for the next
          // candidate.
          const auto saved = m.params;
          if (matchRoutePrefix(pattern, segs, m.params)) {
            m.steps.push_back({&r, joinPath(segs.mid(0, pattern.size()))});
            // A route taking every segment ends the search; otherwise its children must take the
            // rest. For "/members/7", the pattern ["members"] matches as a prefix, then the
            // child's ["members", ":id"] takes both segments.
            if (pattern.size() == segs.size() || walk(r.routes, pattern)) return true;
            m.steps.pop_back();
          }
          m.params = saved;
        }
        return false;
      };
  // A trailing slash: "/members/" is "/members" when that exists, else the empty segment is
  // taken by a parameter ("/documents/12/" for "/documents/:id/:ext").
  if (!segs.isEmpty() && segs.last().isEmpty()) {
    // "/members/" gives ["members", ""]. The first walk tries ["members"]; when that fails, the
    // empty segment is put back and everything is matched again.
    const QStringList full = segs;
    segs.removeLast();
    m.ok = walk(config_.routes, {});
    if (!m.ok) {
      segs = full;
      m.steps.clear();
      m.params.clear();
      m.shellStep = m.branch = -1;
    }
  }
  if (!m.ok) m.ok = walk(config_.routes, {});
  // The failed match keeps its location, path and query, so the error page can show where it was.
  if (!m.ok) m.error = QStringLiteral("no route for %1").arg(location);
  return m;
}

// Each match goes to the redirect hook, and a different location is matched again. With a limit of
// 2, the chain a→b→c→d follows a→b and b→c, then stops at c with a loop error.
Router::Match Router::resolve(QString location, const QVariant& extra) const {
  for (int redirects = 0;; ++redirects) {
    Match m = matchLocation(location);
    // The extra travels with every redirect.
    m.extra = extra;
    if (!config_.redirect) return m;
    const std::optional<QString> next = config_.redirect(m.state());
    if (!next || *next == location) return m;
    if (redirects >= config_.redirectLimit) {
      // The loop match has ok false and no steps, so it shows the error page.
      Match loop;
      loop.location = location;
      loop.path = routePath(location);
      loop.error = QStringLiteral("redirect loop at %1").arg(location);
      qCCritical(lcRouter).noquote() << loop.error;
      return loop;
    }
    location = *next;
  }
}

// Makes one entry per page step after the stateful shell. Earlier pages get the path they matched
// and a fresh match of it without extra; the last page gets the full location and the original
// match. Every entry carries the shell routes above it. "/members/7?tab=x" gives the entries
// "/members" and "/members/7?tab=x".
std::vector<Router::Entry> Router::entriesFor(const Match& m) const {
  std::vector<Entry> entries;
  // A failed match becomes a single entry, which builds the error page.
  if (!m.ok) {
    Entry e;
    e.location = m.location;
    e.match = m;
    entries.push_back(std::move(e));
    return entries;
  }
  // Steps up to and including the stateful shell belong to the root's shell entry, not to the
  // branch entries.
  const std::size_t first = m.shellStep >= 0 ? std::size_t(m.shellStep) + 1 : 0;
  std::vector<const Route*> shells;
  std::vector<std::size_t> pages;
  for (std::size_t i = first; i < m.steps.size(); ++i)
    if (m.steps[i].route->kind == Route::Kind::page) pages.push_back(i);
  for (std::size_t i = first, p = 0; i < m.steps.size(); ++i) {
    const Route* r = m.steps[i].route;
    if (r->kind == Route::Kind::shell) {
      shells.push_back(r);
      continue;
    }
    Entry e;
    const bool last = ++p == pages.size();
    e.location = last ? m.location : m.steps[i].matched;
    e.match = last ? m : matchLocation(e.location);
    if (!last) e.match.extra = {};
    e.shells = shells;
    entries.push_back(std::move(e));
  }
  return entries;
}

// Uses the deepest page step's builder. When there is no builder or it throws, the reason goes to
// errorBuilder, or into a plain label when none is configured.
QWidget* Router::buildPage(const Entry& e) {
  RouteState s = e.match.state();
  if (e.match.ok) {
    const Route* page = nullptr;
    for (const auto& step : e.match.steps)
      if (step.route->kind == Route::Kind::page) page = step.route;
    try {
      if (page && page->pageBuilder) return page->pageBuilder(s);
      s.error = QStringLiteral("route %1 has no page").arg(e.location);
    } catch (const std::exception& ex) {
      s.error = QString::fromUtf8(ex.what());
    }
    qCWarning(lcRouter).noquote() << "building" << e.location << "failed:" << s.error;
  }
  if (config_.errorBuilder) return config_.errorBuilder(s);
  return new QLabel(QStringLiteral("Page not found: %1").arg(s.error));
}

// Built once, from the first stateful shell in declaration order; the search descends through
// child routes but not into branches. Navigators for every branch are made before the builder
// runs, so the container already holds one view per branch at its index. Throws logic_error when
// the routes have no stateful shell.
QWidget* Router::ensureShellWidget() {
  if (shellWidget_) return shellWidget_;
  const Route* statefulRoute = nullptr;
  std::function<void(const std::vector<Route>&)> find = [&](const std::vector<Route>& routes) {
    for (const Route& r : routes) {
      if (r.kind == Route::Kind::statefulShell && !statefulRoute) statefulRoute = &r;
      find(r.routes);
    }
  };
  find(config_.routes);
  if (!statefulRoute) throw std::logic_error("the routes have no stateful shell");
  branchContainer_ = new QStackedWidget();
  for (std::size_t i = 0; i < statefulRoute->branches->size(); ++i) branchNavigator(int(i));
  shellWidget_ = statefulRoute->statefulBuilder(state(), &shell_);
  // When the builder did not place the container in its layout, the shell widget is made its
  // parent.
  if (!branchContainer_->parent()) branchContainer_->setParent(shellWidget_);
  return shellWidget_;
}

// Created on first use. The view goes into the container only at creation and only when the
// container exists by then.
Router::Navigator& Router::branchNavigator(int index) {
  auto& nav = branches_[index];
  if (!nav) {
    nav = std::make_unique<Navigator>();
    nav->view = new QStackedWidget();
    if (branchContainer_) branchContainer_->insertWidget(index, nav->view);
  }
  return *nav;
}

// Pops down to size. The shell entry has no page to remove. Each page leaves its stacked widget
// and is hidden at once, so the view switches before the page goes.
void Router::trim(Navigator& nav, std::size_t size) {
  while (nav.stack.size() > size) {
    Entry e = std::move(nav.stack.back());
    nav.stack.pop_back();
    if (e.isShellEntry || !e.page) continue;
    if (auto* parent = qobject_cast<QStackedWidget*>(e.page->parentWidget())) parent->removeWidget(e.page);
    e.page->hide();
    platform::deleteLaterQuietly(e.page);  // the page may be the one asking to leave
  }
}

void Router::pushEntry(Navigator& nav, Entry entry) {
  // A push of the location the top page already shows takes that page instead of stacking a copy:
  // the copy beneath would stay alive and keep answering what its page listens to (a search hit
  // followed twice would open every dialog twice). What travels along is given to a new page.
  if (!nav.stack.empty() && !nav.stack.back().isShellEntry && nav.stack.back().location == entry.location &&
      nav.stack.back().match.ok == entry.match.ok) {
    // The same location without an extra does nothing. With an extra, the top page is dropped and
    // a new one is built from the entry.
    if (!entry.match.extra.isValid()) return;
    trim(nav, nav.stack.size() - 1);
  }
  nav.stack.push_back(std::move(entry));
}

// Builds the top page when it is missing, then wraps it from the innermost shell outward: each
// outlet shows the inner widget, and that shell's widget becomes the inner one for the next. Each
// shell widget is built once per navigator and reused.
void Router::show(Navigator& nav) {
  if (nav.stack.empty() || !nav.view) return;
  // Builders cannot change the stack under this reference: navigations they ask for wait
  // until this one is done (see navigate).
  Entry& top = nav.stack.back();
  // The shell entry's page is the stateful shell widget itself.
  if (!top.page) top.page = top.isShellEntry ? ensureShellWidget() : buildPage(top);
  QWidget* inner = top.page;
  const RouteState s = top.match.state();
  for (auto it = top.shells.rbegin(); it != top.shells.rend(); ++it) {
    auto& shell = nav.shells[*it];
    if (!shell.widget) {
      shell.outlet = new RouteOutlet();
      shell.widget = (*it)->shellBuilder(s, shell.outlet);
      if (!shell.outlet->parent()) shell.outlet->setParent(shell.widget);
    }
    if (shell.outlet->indexOf(inner) < 0) shell.outlet->addWidget(inner);
    shell.outlet->setCurrentWidget(inner);
    inner = shell.widget;
  }
  // Widgets of lower entries stay in the view, hidden, until trim takes them out.
  if (nav.view->indexOf(inner) < 0) nav.view->addWidget(inner);
  nav.view->setCurrentWidget(inner);
  // Shells no entry uses any more go with their outlets.
  for (auto it = nav.shells.begin(); it != nav.shells.end();) {
    bool used = false;
    for (const Entry& e : nav.stack)
      used = used || std::find(e.shells.begin(), e.shells.end(), it->first) != e.shells.end();
    if (!used && it->second.widget) platform::deleteLaterQuietly(it->second.widget);
    it = used ? std::next(it) : nav.shells.erase(it);
  }
}

// Places a match in one of three ways: an unknown location inside the shell goes on the current
// branch; a branch match goes onto its branch, putting the shell entry on the root first when it
// is missing; anything else goes on the root.
void Router::apply(const Match& m, bool push) {
  const QString before = location();
  const int branchBefore = currentBranch_;
  std::vector<Entry> entries = entriesFor(m);
  auto replace = [this](Navigator& nav, std::vector<Entry> next) {
    // Keeps the leading entries whose locations are equal, unless the new one carries an extra.
    // Going from "/a", "/a/b" to "/a", "/a/c" keeps one entry, drops "/a/b" and adds "/a/c".
    std::size_t keep = 0;  // pages already showing the same locations stay as they are
    while (keep < nav.stack.size() && keep < next.size() && !nav.stack[keep].isShellEntry &&
           nav.stack[keep].location == next[keep].location && !next[keep].match.extra.isValid())
      ++keep;
    trim(nav, keep);
    for (std::size_t i = keep; i < next.size(); ++i) nav.stack.push_back(std::move(next[i]));
  };
  const bool inShell = !root_->stack.empty() && root_->stack.back().isShellEntry && currentBranch_ >= 0;
  if (!m.ok && inShell) {
    // An unknown location asked for inside the shell shows there, above the page it was asked
    // from, so that the shell and the way back stay; another one takes its place.
    Navigator& nav = branchNavigator(currentBranch_);
    // An error page already on top is replaced rather than stacked.
    if (!nav.stack.empty() && !nav.stack.back().match.ok) trim(nav, nav.stack.size() - 1);
    nav.stack.push_back(std::move(entries.back()));
    show(nav);
  } else if (m.ok && m.branch >= 0) {
    auto shellAt =
        std::find_if(root_->stack.begin(), root_->stack.end(), [](const Entry& e) { return e.isShellEntry; });
    if (shellAt != root_->stack.end()) {
      // Everything pushed over the shell is dropped, so the branch shows again.
      trim(*root_, std::size_t(shellAt - root_->stack.begin()) + 1);
    } else {
      // go clears the root before adding the shell entry; push keeps the pages below it.
      if (!push) trim(*root_, 0);
      Entry shellEntry;
      shellEntry.isShellEntry = true;
      shellEntry.match = m;
      // Shells around the stateful shell go with its entry, so show wraps the shell widget in
      // them.
      for (int i = 0; i < m.shellStep; ++i)
        if (m.steps[std::size_t(i)].route->kind == Route::Kind::shell)
          shellEntry.shells.push_back(m.steps[std::size_t(i)].route);
      root_->stack.push_back(std::move(shellEntry));
    }
    ensureShellWidget();
    Navigator& nav = branchNavigator(m.branch);
    // A push onto a branch that has pages adds only the final page; otherwise the branch gets the
    // whole chain.
    if (push && !nav.stack.empty())
      pushEntry(nav, std::move(entries.back()));
    else
      replace(nav, std::move(entries));
    currentBranch_ = m.branch;
    branchContainer_->setCurrentIndex(m.branch);
    show(nav);
  } else if (push) {
    pushEntry(*root_, std::move(entries.back()));
  } else {
    replace(*root_, std::move(entries));
  }
  // The root is always shown last, so its top ends up current; then the signals go out.
  show(*root_);
  notify(before, branchBefore);
}

// branchChanged comes before locationChanged, and each is sent only when its value changed.
void Router::notify(const QString& before, int branchBefore) {
  if (currentBranch_ != branchBefore) emit branchChanged(currentBranch_);
  const QString now = location();
  if (now != before) emit locationChanged(now);
}

// A call made while a step runs only queues. The outermost call drains the queue, including steps
// queued by the steps themselves.
void Router::navigate(std::function<void()> step) {
  pendingNavigations_.push_back(std::move(step));
  if (navigating_) return;
  navigating_ = true;
  try {
    while (!pendingNavigations_.empty()) {
      std::function<void()> next = std::move(pendingNavigations_.front());
      pendingNavigations_.pop_front();
      next();
    }
  } catch (...) {
    // What was asked for after the failed step was asked for in a state that did not come.
    pendingNavigations_.clear();
    // The flag is reset before rethrowing, so later navigations can run.
    navigating_ = false;
    throw;
  }
  navigating_ = false;
}

void Router::go(const QString& location, QVariant extra) {
  // The location is resolved when the step runs, not when go is called.
  navigate([this, location, extra] { apply(resolve(location, extra), false); });
}
void Router::push(const QString& location, QVariant extra) {
  navigate([this, location, extra] { apply(resolve(location, extra), true); });
}

// Inside the shell, a branch with more than one page pops within the branch; otherwise the root
// needs more than one entry. A root holding only the shell, with a one-page branch, gives false.
bool Router::canPop() const {
  if (root_->stack.empty()) return false;
  if (root_->stack.back().isShellEntry) {
    auto it = branches_.find(currentBranch_);
    if (it != branches_.end() && it->second->stack.size() > 1) return true;
  }
  return root_->stack.size() > 1;
}

bool Router::pop() {
  if (!canPop()) return false;
  // popNow checks again, since earlier queued steps may change the stacks first.
  navigate([this] { popNow(); });
  return true;
}

void Router::popNow() {
  if (!canPop()) return;
  const QString before = location();
  const int branchBefore = currentBranch_;
  if (root_->stack.back().isShellEntry && branches_[currentBranch_]->stack.size() > 1) {
    Navigator& nav = *branches_[currentBranch_];
    trim(nav, nav.stack.size() - 1);
    show(nav);
  } else {
    trim(*root_, root_->stack.size() - 1);
    // When the shell is back on top, the container returns to the current branch.
    if (root_->stack.back().isShellEntry) branchContainer_->setCurrentIndex(currentBranch_);
  }
  show(*root_);
  notify(before, branchBefore);
}

// Fills each ":name" segment of the named pattern with its encoded value; parameters the pattern
// does not name are ignored. "/documents/:id" with id "a/b" gives "/documents/a%2Fb". Sorted keys
// make {b:2, a:1} give "?a=1&b=2".
QString Router::namedLocation(const QString& name, const QHash<QString, QString>& pathParameters,
                              const QHash<QString, QString>& queryParameters) const {
  QStringList pattern;
  if (!findNamed(config_.routes, name, {}, pattern))
    throw std::invalid_argument(QStringLiteral("no route named %1").arg(name).toStdString());
  for (QString& seg : pattern) {
    if (!seg.startsWith(QLatin1Char(':'))) continue;
    const QString key = seg.mid(1);
    if (!pathParameters.contains(key))
      throw std::invalid_argument(
          QStringLiteral("route %1 needs the parameter %2").arg(name, key).toStdString());
    seg = encodeRouteParameter(pathParameters.value(key));
  }
  QString location = joinPath(pattern);
  if (!queryParameters.isEmpty()) {
    QStringList keys = queryParameters.keys();
    keys.sort();  // stable locations for equal parameters
    QStringList parts;
    for (const QString& k : keys)
      parts << encodeRouteParameter(k) + QLatin1Char('=') + encodeRouteParameter(queryParameters.value(k));
    location += QLatin1Char('?') + parts.join(QLatin1Char('&'));
  }
  return location;
}

void Router::goNamed(const QString& name, const QHash<QString, QString>& pathParameters,
                     const QHash<QString, QString>& queryParameters, QVariant extra) {
  // namedLocation runs before go, so a missing name or parameter throws before anything is queued.
  go(namedLocation(name, pathParameters, queryParameters), std::move(extra));
}

void Router::pushNamed(const QString& name, const QHash<QString, QString>& pathParameters,
                       const QHash<QString, QString>& queryParameters, QVariant extra) {
  push(namedLocation(name, pathParameters, queryParameters), std::move(extra));
}

void Router::refresh() {
  navigate([this] { refreshNow(); });
}

void Router::refreshNow() {
  const QString current = location();
  if (current.isEmpty()) return;
  const Match m = resolve(current, {});
  // Applied only when a redirect now leads elsewhere or the location no longer matches; otherwise
  // the pages stay as they are.
  if (m.location != current || !m.ok) apply(m, false);
}

// The root's top location, or the current branch's top when the shell is on top; empty when
// nothing is shown.
QString Router::location() const {
  if (root_->stack.empty()) return {};
  const Entry& top = root_->stack.back();
  if (!top.isShellEntry) return top.location;
  auto it = branches_.find(currentBranch_);
  return it == branches_.end() || it->second->stack.empty() ? QString() : it->second->stack.back().location;
}

RouteState Router::state() const {
  if (root_->stack.empty()) return {};
  const Entry& top = root_->stack.back();
  if (!top.isShellEntry) return top.match.state();
  auto it = branches_.find(currentBranch_);
  return it == branches_.end() || it->second->stack.empty() ? RouteState{}
                                                            : it->second->stack.back().match.state();
}

// -1 unless the shell entry is somewhere on the root stack; with pages pushed over the shell it
// still reports the branch.
int Router::currentBranchIndex() const {
  const bool inShell =
      std::any_of(root_->stack.begin(), root_->stack.end(), [](const Entry& e) { return e.isShellEntry; });
  return inShell ? currentBranch_ : -1;
}

void Router::enterBranch(int index, bool initialLocation) {
  Navigator& nav = branchNavigator(index);
  // An empty branch, or a request for the start, goes to the branch's initial location or its
  // first page path through apply. An index outside the branches does nothing.
  if (nav.stack.empty() || initialLocation) {
    const Route* statefulRoute = nullptr;
    std::function<void(const std::vector<Route>&)> find = [&](const std::vector<Route>& routes) {
      for (const Route& r : routes) {
        if (r.kind == Route::Kind::statefulShell && !statefulRoute) statefulRoute = &r;
        find(r.routes);
      }
    };
    find(config_.routes);
    if (!statefulRoute || index < 0 || index >= int(statefulRoute->branches->size())) return;
    const RouteBranch& branch = (*statefulRoute->branches)[std::size_t(index)];
    const QString start =
        branch.initialLocation.isEmpty() ? firstPagePath(branch.routes, {}) : branch.initialLocation;
    // Pages already showing the start stay (with what they have loaded and their focus); only
    // the pages above them go.
    apply(resolve(start, {}), false);
    return;
  }
  const QString before = location();
  const int branchBefore = currentBranch_;
  auto shellAt =
      std::find_if(root_->stack.begin(), root_->stack.end(), [](const Entry& e) { return e.isShellEntry; });
  // Without the shell on the root stack there is nothing to switch.
  if (shellAt == root_->stack.end()) return;
  trim(*root_, std::size_t(shellAt - root_->stack.begin()) + 1);
  currentBranch_ = index;
  branchContainer_->setCurrentIndex(index);
  show(nav);
  show(*root_);
  notify(before, branchBefore);
}

// Unlike currentBranchIndex, this reads the field without checking that the shell is on the stack.
int StatefulNavigationShell::currentIndex() const {
  return router_->currentBranch_;
}
void StatefulNavigationShell::goBranch(int index, bool initialLocation) {
  router_->navigate([router = router_, index, initialLocation] { router->enterBranch(index, initialLocation); });
}
QStackedWidget* StatefulNavigationShell::branchContainer() const {
  // The builder can call this while ensureShellWidget runs: the container is set before the
  // builder is called, so no second build starts.
  if (!router_->branchContainer_) router_->ensureShellWidget();
  return router_->branchContainer_;
}

}  // namespace velmora::platform
