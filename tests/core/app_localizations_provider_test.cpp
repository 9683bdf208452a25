/*
 * Checks that the localization table follows the locale picked in appLocaleProvider and falls back
 * to the system's choice when none is picked, that each new ProviderContainer starts without a
 * pick, and what the app-info providers report.
 */
#include "core/providers/app_localizations_provider.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include "build_info.h"
#include "core/config/app_info.h"
#include "core/config/env.h"
#include "core/providers/app_info_provider.h"
#include "core/providers/device_info_provider.h"
#include "core/utils/app_locale_resolution.h"
#include "platform/state/provider_container.h"

namespace velmora {
namespace {

using platform::ProviderContainer;

TEST(AppLocalizationsProvider, FollowsThePickedLanguageAndFallsBackToTheSystem) {
  ProviderContainer container;
  // Tables are compared by address: the same pointer means the same shared table.
  const AppLocalizations* system = &lookupAppLocalizations(resolveAppLocale(std::nullopt));
  EXPECT_EQ(container.read(appLocalizationsProvider), system);

  QStringList heard;
  auto subscription = container.listen(
      appLocalizationsProvider, [&](const AppLocalizations* const*, const AppLocalizations* const& next) {
        heard << next->localeName();
      });
  // The language decides: French for Switzerland gives "fr", and Spanish, with no table in these
  // expectations, falls back to "de".
  const std::pair<std::optional<QLocale>, const char*> steps[] = {
      {QLocale(QLocale::French, QLocale::Switzerland), "fr"},
      {QLocale(QLocale::Spanish), "de"},
      {QLocale(QLocale::Italian), "it"},
  };
  for (const auto& [picked, expected] : steps) {
    container.notifier(appLocaleProvider).setLocale(picked);
    // Flushing lets the dependent provider recompute and the listener run before the read.
    container.flush();
    EXPECT_EQ(container.read(appLocalizationsProvider)->localeName(), QString::fromLatin1(expected));
  }
  // One notification per change; the value current when listening began is not reported.
  EXPECT_EQ(heard, (QStringList{"fr", "de", "it"}));

  container.notifier(appLocaleProvider).setLocale(std::nullopt);
  EXPECT_EQ(container.read(appLocalizationsProvider), system);
}

TEST(AppLocalizationsProvider, ANewScopeStartsWithoutAPickedLanguage) {
  {
    ProviderContainer container;
    container.notifier(appLocaleProvider).setLocale(QLocale(QLocale::English));
    EXPECT_TRUE(container.read(appLocaleProvider).has_value());
  }
  // The pick lives in its container, so it ends with the inner scope.
  ProviderContainer fresh;
  EXPECT_FALSE(fresh.read(appLocaleProvider).has_value());
}

TEST(AppInfoProviders, VersionLabelAndDeviceType) {
  ProviderContainer container;
  EXPECT_EQ(container.read(deviceTypeProvider), DeviceType::desktop);
  const PackageInfo package = PackageInfo::current();
  // The label joins the build's track with the current package info; the provider yields a future,
  // awaited here.
  EXPECT_EQ(QCoro::waitFor(container.future(appVersionLabelProvider)),
            AppInfo::trackAndVersionAndBuild(AppEnv::trackFromName(QString::fromUtf8(build::kTrackName)), package));
}

}  // namespace
}  // namespace velmora
