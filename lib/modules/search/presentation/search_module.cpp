/*
 * Builds the descriptor of the search module: its key, the shared link to the search box and the
 * given branch index, plus two factories that are called later. The route factory yields one page,
 * "/fullsearch", which is built by createFullSearchPage. The title-bar factory installs the search
 * tiles and returns a new SearchPanelOverlay, which calls `onSearchClosed` when its panel goes.
 */
#include "modules/search/presentation/search_module.h"

#include "modules/search/presentation/full_result_view.h"
#include "modules/search/presentation/search_panel_overlay.h"
#include "modules/search/presentation/search_result_tiles.h"
#include "modules/search/state/search_input_box_link.h"
#include "platform/router/route.h"

namespace velmora {

ModuleDescriptor searchModule(int branchIndex) {
  ModuleDescriptor module;
  module.core.key = QStringLiteral("search");
  module.core.searchBox = searchInputBoxLink();
  module.branchIndex = branchIndex;
  module.routes = [](platform::ProviderContainer* container, const ModuleDescriptor::FrameFactory&) {
    return std::vector<platform::Route>{platform::Route::page(
        QStringLiteral("/fullsearch"),
        [container](const platform::RouteState& state) {
          // A missing tenantId parameter becomes std::nullopt; a parameter that is present is
          // passed on as its text, even when that text is empty.
          const auto it = state.queryParameters.find(QStringLiteral("tenantId"));
          return createFullSearchPage(container, it == state.queryParameters.end()
                                                     ? std::nullopt
                                                     : std::optional<QString>(it.value()));
        },
        QStringLiteral("full_search"))};
  };
  module.titleBarSearch = [](platform::ProviderContainer* container,
                             std::function<void()> onSearchClosed) -> QWidget* {
    // Every list of hits shows the search's tiles from now on.
    SearchResultTiles::install();
    return new SearchPanelOverlay(container, std::move(onSearchClosed));
  };
  return module;
}

}  // namespace velmora
