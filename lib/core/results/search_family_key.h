#pragma once

#include <cstddef>
#include <functional>

#include <QString>

class QWidget;

namespace velmora {

// Names the search input state of a route. In the desktop layout one search state serves every
// route, so all desktop keys are equal whatever their location; in the mobile layout each route
// location has its own.
struct SearchFamilyKey {
  QString location;  // the full location of the current route
  bool isDesktopLayout = true;

  // The key of the route that shows `context` (its router's location) and the window's layout.
  // Lives with the widgets (core/results/presentation).
  static SearchFamilyKey fromContext(const QWidget* context);

  friend bool operator==(const SearchFamilyKey& a, const SearchFamilyKey& b) {
    if (a.isDesktopLayout != b.isDesktopLayout) return false;
    return a.isDesktopLayout || a.location == b.location;
  }
  std::size_t hash() const;
};

}  // namespace velmora

template <>
struct std::hash<velmora::SearchFamilyKey> {
  std::size_t operator()(const velmora::SearchFamilyKey& key) const noexcept { return key.hash(); }
};
