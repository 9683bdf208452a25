/*
 * Picks the search category for a route by path prefix: events, persons or documents. No category
 * is returned for any other path or when there is no location.
 */
#include "modules/search/services/search_service.h"

namespace velmora {

std::optional<SearchCategory> SearchService::getCategoryForLocation(const std::optional<QString>& location) {
  if (!location) return std::nullopt;
  if (location->startsWith(QLatin1String("/events"))) return SearchCategory::events;
  if (location->startsWith(QLatin1String("/members"))) return SearchCategory::persons;
  if (location->startsWith(QLatin1String("/documents"))) return SearchCategory::documents;
  return std::nullopt;
}

}  // namespace velmora
