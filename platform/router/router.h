#pragma once

#include "platform/router/route.h"
#include "platform/router/route_outlet.h"

#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QStackedWidget;

namespace velmora::platform {

class Router;

// The stateful shell's view of its branches: a container that shows the current branch's
// widgets and keeps the others alive, and the branch switch.
class StatefulNavigationShell {
 public:
  explicit StatefulNavigationShell(Router* router) : router_(router) {}
  int currentIndex() const;
  // Enters branch `index` with its own stack, or at its initial location when asked (or new).
  void goBranch(int index, bool initialLocation = false);
  // One child per branch, in branch order; only the current one is shown.
  QStackedWidget* branchContainer() const;

 private:
  Router* router_;
};

struct RouterConfig {
  std::vector<Route> routes;
  QString initialLocation = QStringLiteral("/");
  // Evaluated for every navigation and on `refresh()`: a new location, or nothing to stay.
  std::function<std::optional<QString>(const RouteState&)> redirect;
  int redirectLimit = 5;
  PageBuilder errorBuilder;  // page for unknown locations, failed builders and redirect loops
};

// Declarative URL router over widget pages. Pages are built by their routes' builders when
// shown and deleted when they leave the stack; a stateful shell keeps each branch's stack and
// widgets while another branch shows. There are no page transitions.
//
// A navigation asked for while one runs (by a page or shell builder, the redirect, or a slot
// of `locationChanged`) runs once that one is done, in the order asked; the call returns
// before it happened.
class Router : public QObject {
  Q_OBJECT
 public:
  explicit Router(RouterConfig config, QObject* parent = nullptr);
  ~Router() override;

  // The root view to put in the window.
  QWidget* view() const;
  // The router of the view that `widget` sits in.
  static Router* of(const QWidget* widget);

  void go(const QString& location, QVariant extra = {});
  void push(const QString& location, QVariant extra = {});
  // False when there is nothing to pop (during a navigation: nothing to pop now).
  bool pop();
  bool canPop() const;
  void goNamed(const QString& name, const QHash<QString, QString>& pathParameters = {},
               const QHash<QString, QString>& queryParameters = {}, QVariant extra = {});
  void pushNamed(const QString& name, const QHash<QString, QString>& pathParameters = {},
                 const QHash<QString, QString>& queryParameters = {}, QVariant extra = {});
  // The location of a named route; throws std::invalid_argument for an unknown name or a
  // missing parameter.
  QString namedLocation(const QString& name, const QHash<QString, QString>& pathParameters = {},
                        const QHash<QString, QString>& queryParameters = {}) const;
  // Re-evaluates the redirect for the current location (call when a value it reads changes).
  void refresh();

  QString location() const;
  RouteState state() const;
  int currentBranchIndex() const;  // -1 outside the stateful shell
  StatefulNavigationShell* navigationShell() { return &shell_; }

 signals:
  void locationChanged(const QString& location);
  void branchChanged(int index);

 private:
  friend class StatefulNavigationShell;
  struct Match;
  struct Entry;
  struct Navigator;

  Match resolve(QString location, const QVariant& extra) const;
  Match matchLocation(const QString& location) const;
  std::vector<Entry> entriesFor(const Match& m) const;
  void apply(const Match& m, bool push);
  void pushEntry(Navigator& nav, Entry entry);
  void show(Navigator& nav);
  void trim(Navigator& nav, std::size_t size);
  Navigator& branchNavigator(int index);
  QWidget* buildPage(const Entry& e);
  QWidget* ensureShellWidget();
  void enterBranch(int index, bool initialLocation);
  void notify(const QString& before, int branchBefore);
  // Runs `step` now, or after the navigation that is running.
  void navigate(std::function<void()> step);
  void popNow();
  void refreshNow();

  RouterConfig config_;
  StatefulNavigationShell shell_;
  std::unique_ptr<Navigator> root_;
  std::map<int, std::unique_ptr<Navigator>> branches_;
  QPointer<QWidget> shellWidget_;
  QPointer<QStackedWidget> branchContainer_;
  int currentBranch_ = -1;
  bool navigating_ = false;
  std::deque<std::function<void()>> pendingNavigations_;
};

}  // namespace velmora::platform
