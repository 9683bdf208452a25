// Screenshots of the key-management page for looking at: the overview, a key set's summary with
// its history grid and rooms, and the distribution form, in both themes and the four languages.
// The checks are what a screenshot must show to be worth looking at.
#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>

#include "core/providers/app_localizations_provider.h"
#include "core/providers/theme_provider.h"
#include "key_page_fixture.h"
#include "modules/key_management/presentation/form/form_widgets/key_detail_summary.h"
#include "modules/key_management/presentation/form/form_widgets/key_summary_overview.h"
#include "modules/key_management/presentation/form/form_widgets/room_assignment_section.h"
#include "support/screenshots.h"

namespace velmora::test {
namespace {

void keyScreenshot(QWidget* widget, const QString& name) {
  saveScreenshot(widget, QStringLiteral("keys-") + name);
}

class KeyPageScreens : public KeyPageFixture {};

TEST_F(KeyPageScreens, OverviewSummaryAndFormInBothThemesAndTheFourLanguages) {
  openPage(1400);
  const auto shootAll = [&](const QString& suffix, const QString& saveText) {
    // A fresh drawer has nothing selected: the overview of all key sets.
    container().invalidate(keyManagementDrawerProvider(tenant_));
    ASSERT_TRUE(pumpUntil(
        [&] {
          const auto value = container().read(keyManagementDrawerProvider(tenant_));
          return value.hasValue() && !value.isLoading() && !value.valueOrNull()->selectedKey;
        },
        10000));
    drawer().setActiveDataViewMode(ActiveDataViewMode::allData);
    ASSERT_TRUE(pumpUntil([&] {
      return page_->overview() && page_->overview()->isVisible() &&
             page_->overview()->grid()->model()->rowCount() == 4;
    }));
    keyScreenshot(host_.get(), QStringLiteral("overview-") + suffix);
    drawer().selectKey(keySet(2));
    drawer().selectDistribution(distribution(2));
    ASSERT_TRUE(pumpUntil([&] { return page_->form() && page_->form()->isVisible(); }));
    ASSERT_EQ(page_->form()->saveButton()->text(), saveText);
    keyScreenshot(host_.get(), QStringLiteral("form-") + suffix);
    drawer().selectKey(keySet(2));
    ASSERT_TRUE(pumpUntil(
        [&] {
          return page_->keySummary() && page_->keySummary()->isVisible() &&
                 page_->keySummary()->rooms()->tiles().size() == 1;
        },
        10000));
    keyScreenshot(host_.get(), QStringLiteral("summary-") + suffix);
  };
  for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    container().notifier(themeControllerProvider).setMode(mode);
    const QString name = mode == ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light");
    shootAll(name, QStringLiteral("Speichern"));
  }
  container().notifier(themeControllerProvider).setMode(ThemeMode::light);
  for (const auto& [language, save] : {std::pair{"en", "Save"}, std::pair{"fr", "Enregistrer"},
                                       std::pair{"it", "Salva"}, std::pair{"de", "Speichern"}}) {
    container().notifier(appLocaleProvider).setLocale(QLocale(QString::fromLatin1(language)));
    shootAll(QString::fromLatin1(language), QString::fromUtf8(save));
  }
}

}  // namespace
}  // namespace velmora::test
