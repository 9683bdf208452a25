#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace velmora::platform {

class RouteOutlet;
class StatefulNavigationShell;

// What a page builder gets: where it is and with what.
struct RouteState {
  QString location;         // full location: path and query
  QString path;             // path only
  QString matchedLocation;  // the part of the path the route matched
  QString name;             // route name, or empty
  QHash<QString, QString> pathParameters;
  QHash<QString, QString> queryParameters;
  QVariant extra;  // data passed with push/go, not part of the location
  QString error;   // for the error page
};

using PageBuilder = std::function<QWidget*(const RouteState&)>;
// A shell is built once while its routes are shown; the router shows the child pages in `outlet`.
using ShellBuilder = std::function<QWidget*(const RouteState&, RouteOutlet* outlet)>;
// The stateful shell gets the navigation shell: its branch container and `goBranch`.
using StatefulShellBuilder = std::function<QWidget*(const RouteState&, StatefulNavigationShell* shell)>;

struct RouteBranch;

// A node of the route tree: a page route (path, optional name, children), a shell route
// (wraps its children's pages) or a stateful shell route (one branch per tab).
//
// Paths: segments, ":name" parameters; a child path without a leading "/" is relative to its
// parent. A parameter may match an empty segment ("/documents/12/" matches "/documents/:id/:ext").
struct Route {
  enum class Kind { page, shell, statefulShell };

  static Route page(QString path, PageBuilder builder, QString name = {}, std::vector<Route> routes = {});
  static Route shell(ShellBuilder builder, std::vector<Route> routes);
  static Route statefulShell(StatefulShellBuilder builder, std::vector<RouteBranch> branches);

  Kind kind = Kind::page;
  QString path;
  QString name;
  PageBuilder pageBuilder;
  ShellBuilder shellBuilder;
  StatefulShellBuilder statefulBuilder;
  std::vector<Route> routes;
  std::shared_ptr<std::vector<RouteBranch>> branches;  // stateful shell only
};

// One tab of a stateful shell. Without an initial location the branch starts at its first
// page route's path.
struct RouteBranch {
  std::vector<Route> routes;
  QString initialLocation;
};

}  // namespace velmora::platform
