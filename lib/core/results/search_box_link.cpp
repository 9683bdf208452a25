/*
 * Lets result lists reach the search box through one link held in a provider. Each helper reads
 * the link from the container and calls the matching function only when both the link and that
 * function are set. Without them, watching yields nothing and clearing or setting the category
 * does nothing.
 */
#include "core/results/search_box_link.h"

#include "platform/state/consumer_binding.h"
#include "platform/state/provider_container.h"

namespace velmora {

// The provider's value is a default-constructed link, which is why each helper below checks every
// function before calling it.
const platform::Provider<std::shared_ptr<const SearchBoxLink>> searchBoxLinkProvider(
    [](platform::Ref&) { return std::make_shared<const SearchBoxLink>(); },
    platform::ProviderOptions{.name = "searchBoxLinkProvider", .keepAlive = true});

std::optional<std::vector<ResultModelPtr>> watchCommittedSearchHits(platform::ConsumerBinding& binding,
                                                                    platform::ProviderContainer& container,
                                                                    const SearchFamilyKey& family,
                                                                    int64_t tenantId,
                                                                    SearchCategory category) {
  const std::shared_ptr<const SearchBoxLink> link = container.read(searchBoxLinkProvider);
  // nullopt means no search box answers here, which is different from a search box that reports an
  // empty list of hits.
  if (!link || !link->watchCommittedHits) return std::nullopt;
  return link->watchCommittedHits(binding, family, tenantId, category);
}

void clearSearchBox(platform::ProviderContainer& container, const SearchFamilyKey& family, int64_t tenantId) {
  const std::shared_ptr<const SearchBoxLink> link = container.read(searchBoxLinkProvider);
  // Without a link or a clear function, the call quietly does nothing.
  if (link && link->clear) link->clear(container, family, tenantId);
}

void setSearchBoxCategory(platform::ProviderContainer& container, const SearchFamilyKey& family,
                          int64_t tenantId, std::optional<SearchCategory> category) {
  const std::shared_ptr<const SearchBoxLink> link = container.read(searchBoxLinkProvider);
  // The category is passed on as given, including nullopt.
  if (link && link->setCategory) link->setCategory(container, family, tenantId, category);
}

}  // namespace velmora
