// Screenshots of the key-management tab with a selected key set, for looking at: both themes and
// the four languages. The checks are what a screenshot must show to be worth looking at.
#include <gtest/gtest.h>

#include <QDir>

#include "core/providers/theme_provider.h"
#include "key_management_app_fixture.h"
#include "shared/controls/super_commandbar/super_commandbar.h"
#include "support/screenshots.h"

namespace velmora::test {
namespace {

class KeyManagementScreens : public KeyManagementAppFixture {
 protected:
  // Waits until both bars show their laid-out actions with the given export label, then grabs the window.
  void shoot(const QString& name, const QString& exportText) {
    EXPECT_TRUE(pumpUntil([&] {
      if (exportLabel() != exportText || !barButton(exportText)) return false;
      int shownBars = 0;
      for (SuperCommandbar* bar : window_->findChildren<SuperCommandbar*>()) {
        if (!bar->isVisible()) continue;
        if (bar->controller()->isLayoutPending()) return false;
        ++shownBars;
      }
      return shownBars == 2;
    })) << name.toStdString();
    saveScreenshot(window_.get(), QStringLiteral("key-management-") + name);
  }
};

TEST_F(KeyManagementScreens, SelectedKeySetInBothThemesAndTheFourLanguages) {
  openKeyManagement();
  clickTile(QStringLiteral("SZ-12"));
  container()
      .notifier(keyManagementDrawerProvider(kKeyTenant))
      .setActiveDataViewMode(ActiveDataViewMode::allData);
  ASSERT_TRUE(pumpUntil([&] { return cardTitles().size() == 2; }));
  for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    container().notifier(themeControllerProvider).setMode(mode);
    container().flush();
    QCoreApplication::processEvents();
    shoot(mode == ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light"),
          QStringLiteral("Ausgabe exportieren"));
  }
  container().notifier(themeControllerProvider).setMode(ThemeMode::light);
  container().flush();
  for (const auto& [language, label] :
       {std::pair{"en", "Export distribution"}, std::pair{"fr", "Exporter la remise"},
        std::pair{"it", "Esporta consegna"}}) {
    container().notifier(appLocaleProvider).setLocale(QLocale(QString::fromLatin1(language)));
    shoot(QString::fromLatin1(language), QString::fromUtf8(label));
  }
  container().notifier(appLocaleProvider).setLocale(QLocale(QStringLiteral("de_CH")));
  shoot(QStringLiteral("de"), QStringLiteral("Ausgabe exportieren"));
}

}  // namespace
}  // namespace velmora::test
