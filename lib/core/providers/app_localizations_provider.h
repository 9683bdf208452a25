#pragma once

#include <QLocale>
#include <optional>

#include "core/generated/app_localizations.h"
#include "platform/state/notifier_provider.h"
#include "platform/state/providers.h"

namespace velmora {

// The language picked in the account menu, or none for the system language. Held in memory only:
// a restart and the logout reset of the provider scope return to the system language.
class AppLocale : public platform::Notifier<std::optional<QLocale>> {
 public:
  std::optional<QLocale> build() override { return std::nullopt; }
  void setLocale(std::optional<QLocale> locale) { setState(std::move(locale)); }
};

inline const auto appLocaleProvider =
    platform::NotifierProvider<AppLocale>({.name = "appLocaleProvider", .keepAlive = true});

// The text table for code without a widget at hand (notifiers, command bars): the picked
// language, else the system's, German for any other. The tables are static; the pointer never
// dangles.
const AppLocalizations* buildAppLocalizations(platform::Ref& ref);

inline const auto appLocalizationsProvider =
    platform::Provider<const AppLocalizations*>(&buildAppLocalizations, {.name = "appLocalizationsProvider"});

}  // namespace velmora
