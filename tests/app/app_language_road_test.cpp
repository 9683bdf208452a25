// Without a language picked by the user, the application writes dates and numbers in the language
// of its texts (the first system language it speaks, else German) — never in the system's own
// locale when that is one it has no texts for (such as "C" on a bare machine).
#include <gtest/gtest.h>

#include <QLocale>

#include "app_road_fixture.h"
#include "core/providers/app_localizations_provider.h"
#include "core/utils/app_locale_resolution.h"

using namespace velmora;

namespace {

class AppLanguageRoad : public test::AppRoadFixture {};

TEST_F(AppLanguageRoad, WithoutAPickedLanguageDatesFollowTheTexts) {
  storeTokensOf(QStringLiteral("anna.muster"));
  openApp();
  ASSERT_TRUE(pumpUntil([&] { return shellFrameShown(); }, 15000));
  ASSERT_FALSE(container().read(appLocaleProvider).has_value());
  const AppLocalizations* l10n = container().read(appLocalizationsProvider);
  EXPECT_EQ(QLocale().name().left(2), l10n->localeName().left(2));
  EXPECT_EQ(QLocale().name(), resolveAppLocale(std::nullopt).name());
}

}  // namespace
