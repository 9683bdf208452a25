// SearchFamilyKey::fromContext needs the widget tree (the router that shows the widget), so it is
// defined here with the widgets rather than beside the key.
#include "core/extensions/context_extensions.h"
#include "core/results/search_family_key.h"
#include "platform/router/router.h"

#include <QUrl>

namespace velmora {

SearchFamilyKey SearchFamilyKey::fromContext(const QWidget* context) {
  const platform::Router* router = context ? platform::Router::of(context) : nullptr;
  const QString location = router ? QUrl(router->location()).toString() : QString();
  return SearchFamilyKey{location, ContextExtensions::isDesktopLayout()};
}

}  // namespace velmora
