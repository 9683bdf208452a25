#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "core/results/result_model.h"

namespace velmora {

// Where the search leads: the location a hit opens and the page a submitted search shows.
class SearchResultRoutes {
 public:
  // The location of a hit of the tenant: a person's member detail
  // ("/members/17?tenantId=3&name=Anna%20Muster"); an appointment the events page and a document
  // the documents page (the router has no location for one appointment or one document by id);
  // none for a hit of any other kind or without an entity id.
  static std::optional<QString> routeForResult(const ResultModel& result, int64_t tenantId);

  // The page a submitted search shows on the desktop: the members' page for persons (its list
  // shows the hits), the full result page of the tenant for any other category and for all.
  static QString locationAfterSubmit(std::optional<SearchCategory> category, int64_t tenantId);

  // The tenant id of the full result page's query ("tenantId"): digits only (an optional leading
  // "-" is not a tenant), within 64 bits; none otherwise.
  static std::optional<int64_t> parseTenantId(const std::optional<QString>& text);
};

}  // namespace velmora
