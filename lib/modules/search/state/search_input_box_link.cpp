/*
 * Builds one SearchBoxLink whose three callbacks let other modules watch, clear or re-categorise
 * the search input of a family and tenant. Each callback builds the SearchInputKey from the family
 * and tenant and addresses inputSearchProvider with it. The watcher only reads a selected part of
 * that provider's state. The two commands act only on an input the container already holds.
 */
#include "modules/search/state/search_input_box_link.h"

#include <utility>

#include "modules/search/state/search_input_notifier.h"
#include "platform/state/consumer_binding.h"
#include "platform/state/provider_container.h"

namespace velmora {

std::shared_ptr<const SearchBoxLink> searchInputBoxLink() {
  SearchBoxLink link;
  link.watchCommittedHits = [](platform::ConsumerBinding& binding, const SearchFamilyKey& family,
                               int64_t tenantId,
                               SearchCategory category) -> std::optional<std::vector<ResultModelPtr>> {
    // Only the committed hits: the typing in the box and its quick results leave the list alone.
    return binding.watch(inputSearchProvider(SearchInputKey{family, tenantId})
                             .select([category](const platform::AsyncValue<SearchInputState>& value)
                                         -> std::optional<std::vector<ResultModelPtr>> {
                               // The selection yields hits only for a loaded state with a
                               // committed search in the watched category. While the state is
                               // loading, has failed, or shows another category, the watcher gets
                               // nullopt.
                               const SearchInputState* search = value.valueOrNull();
                               if (!search || !search->hasCommittedSearch ||
                                   search->selectedCategory != category)
                                 return std::nullopt;
                               return search->inlineResults;
                             }));
  };
  link.clear = [](platform::ProviderContainer& container, const SearchFamilyKey& family, int64_t tenantId) {
    const auto search = inputSearchProvider(SearchInputKey{family, tenantId});
    // Only an input the container already holds is cleared. For a family and tenant whose input
    // was never started, the call does nothing.
    if (container.exists(search)) container.notifier(search).clear();
  };
  link.setCategory = [](platform::ProviderContainer& container, const SearchFamilyKey& family,
                        int64_t tenantId, std::optional<SearchCategory> category) {
    const auto input = inputSearchProvider(SearchInputKey{family, tenantId});
    // As with clear, a missing input is left alone rather than addressed just to switch its
    // category.
    if (container.exists(input)) container.notifier(input).setCategory(category);
  };
  // Returned as a shared const object, so every holder shares the same callbacks and none can
  // replace them.
  return std::make_shared<const SearchBoxLink>(std::move(link));
}

}  // namespace velmora
