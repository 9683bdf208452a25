#pragma once

#include <optional>

#include <QString>

#include "core/results/search_category.h"

namespace velmora {

// The search's view of the application's routes.
class SearchService {
 public:
  // The category searched on a page: "/events…" events, "/members…" persons, "/documents…"
  // documents; none for every other page and for no location.
  static std::optional<SearchCategory> getCategoryForLocation(const std::optional<QString>& location);
};

}  // namespace velmora
