/*
 * Assembles, for one tenant, the function table a person search dialog runs on. The search
 * function parses the typed text, sends it as a quick search limited to persons and keeps only the
 * hits that are ResultPersonModel. The address preview and the selection go to a single
 * PersonSearchDetailsLoader that both lambdas share.
 */
#include "modules/search/services/person_search_backend.h"

#include <memory>
#include <utility>
#include <vector>

#include "modules/members/person_search/person_search_details_loader.h"
#include "modules/search/data/search_repository.h"
#include "modules/search/domain/search_query_parser.h"
#include "platform/state/provider_container.h"

namespace velmora {

PersonSearchController::Backend personSearchBackend(platform::ProviderContainer& container,
                                                    int64_t tenantId) {
  // Shared, so the loader lives as long as any copy of the backend that holds one of these
  // lambdas.
  auto loader = std::make_shared<PersonSearchDetailsLoader>(container, tenantId);
  PersonSearchController::Backend backend;
  backend.search = [repository = container.read(searchRepositoryProvider),
                    tenantId](QString text) -> QCoro::Task<std::vector<ResultPersonModel>> {
    // Copies the captured repository into the coroutine frame: the lambda's captures may be gone
    // after the first suspension, while the frame's locals last until the task ends.
    auto keep = repository;
    const ParsedSearchQuery parsed = SearchQueryParser::parse(text, {});
    core::ProtoSearchText request;
    request.set_rawquery(parsed.rawQuery.toStdString());
    request.set_containstext(parsed.containsText.toStdString());
    request.set_notcontainstext(parsed.notContainsText.toStdString());
    // Asks for one page of kPageSize hits in the persons category only.
    const std::vector<ResultModelPtr> hits = co_await keep->fetchQuickSearch(
        tenantId, PersonSearchController::kPageSize, std::move(request), {}, SearchCategory::persons);
    std::vector<ResultPersonModel> persons;
    for (const ResultModelPtr& hit : hits)
      if (const auto* person = dynamic_cast<const ResultPersonModel*>(hit.get())) persons.push_back(*person);
    co_return persons;
  };
  backend.loadAddressPreview = [loader](ResultPersonModel hit) {
    return loader->loadAddressPreview(std::move(hit));
  };
  backend.buildSelection = [loader](ResultPersonModel hit) { return loader->buildSelection(std::move(hit)); };
  return backend;
}

}  // namespace velmora
