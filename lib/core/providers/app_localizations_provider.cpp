#include "core/providers/app_localizations_provider.h"

#include "core/utils/app_locale_resolution.h"

namespace velmora {

// Watching the locale rebuilds the table pointer whenever the picked language changes or is
// cleared.
const AppLocalizations* buildAppLocalizations(platform::Ref& ref) {
  return &lookupAppLocalizations(resolveAppLocale(ref.watch(appLocaleProvider)));
}

}  // namespace velmora
