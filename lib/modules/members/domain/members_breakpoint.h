#pragma once

#include <QString>

namespace velmora {

// How the members module lays out its pages by window width: from 900 pixels on, the detail of a
// person shows inside the module page next to the drawer and the list; on narrower windows the
// detail replaces the whole module page.
class MembersBreakpoint {
 public:
  static constexpr int kWideWindowWidth = 900;

  static bool isWide(int windowWidth) { return windowWidth >= kWideWindowWidth; }

  // Whether the module page (drawer, list, command bars) frames the route's page: always at the
  // module's root "/members", and on wide windows on the detail route too.
  static bool showsModulePage(int windowWidth, bool isRoot) { return isRoot || isWide(windowWidth); }

  // Whether a location's path is the module's root.
  static bool isRootPath(const QString& path);
};

}  // namespace velmora
