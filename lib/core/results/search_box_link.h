#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/results/result_model.h"
#include "core/results/search_category.h"
#include "core/results/search_family_key.h"
#include "platform/state/providers.h"

namespace velmora::platform {
class ConsumerBinding;
class ProviderContainer;
}  // namespace velmora::platform

namespace velmora {

// What a module's list and the shell need of the search box of a route, without knowing the
// module that owns the box. The module offering the box fills it in its descriptor
// (ModuleCore::searchBox); the application hands it to the container. A call through a link left
// empty does nothing and finds no hits.
struct SearchBoxLink {
  // The hits of a complete search over `category` committed in the box of the family and tenant,
  // watched through `binding` so that its owner is refreshed when they change; none while the box
  // shows no such search.
  std::function<std::optional<std::vector<ResultModelPtr>>(platform::ConsumerBinding& binding,
                                                           const SearchFamilyKey& family, int64_t tenantId,
                                                           SearchCategory category)>
      watchCommittedHits;
  // Forgets the text, values and hits of the box, when the box of the family and tenant exists.
  std::function<void(platform::ProviderContainer& container, const SearchFamilyKey& family, int64_t tenantId)>
      clear;
  // Searches another category (none: all), when the box of the family and tenant exists.
  std::function<void(platform::ProviderContainer& container, const SearchFamilyKey& family, int64_t tenantId,
                     std::optional<SearchCategory> category)>
      setCategory;
};

// The search box's link of the container; an empty one unless the application installed a module
// offering the box.
extern const platform::Provider<std::shared_ptr<const SearchBoxLink>> searchBoxLinkProvider;

// The calls through the container's link, safe with an empty one.
std::optional<std::vector<ResultModelPtr>> watchCommittedSearchHits(platform::ConsumerBinding& binding,
                                                                    platform::ProviderContainer& container,
                                                                    const SearchFamilyKey& family,
                                                                    int64_t tenantId,
                                                                    SearchCategory category);
void clearSearchBox(platform::ProviderContainer& container, const SearchFamilyKey& family, int64_t tenantId);
void setSearchBoxCategory(platform::ProviderContainer& container, const SearchFamilyKey& family,
                          int64_t tenantId, std::optional<SearchCategory> category);

}  // namespace velmora
