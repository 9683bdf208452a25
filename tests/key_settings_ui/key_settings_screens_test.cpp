// Screenshots of the key-management settings for looking at: the panel's list, the key-set
// catalogue, a code table, the receipt template and the key-set dialog, in both themes and the
// four languages. The checks are what a screenshot must show to be worth looking at.
#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>

#include "core/providers/theme_provider.h"
#include "key_settings_fixture.h"
#include "modules/key_management/presentation/settings/export_template_screen.h"
#include "modules/key_management/presentation/settings/key_configuration_dialog.h"
#include "modules/key_management/presentation/settings/key_configuration_settings_screen.h"
#include "modules/key_management/presentation/settings/txt_options_settings_screen.h"
#include "shared/components/mode_switch.h"
#include "support/question_answers.h"
#include "support/screenshots.h"

namespace velmora::test {
namespace {

void settingsScreenshot(QWidget* widget, const QString& name) {
  saveScreenshot(widget, QStringLiteral("key-settings-") + name);
}

class KeySettingsScreens : public KeySettingsFixture {
 protected:
  void setTheme(ThemeMode mode) {
    if (mode == ThemeMode::dark) {
      container().notifier(themeControllerProvider).setDark();
    } else {
      container().notifier(themeControllerProvider).setLight();
    }
    container().flush();
    QCoreApplication::processEvents();
  }
  void setLanguage(const char* language) {
    container().notifier(appLocaleProvider).setLocale(QLocale(QString::fromLatin1(language)));
    container().flush();
    QCoreApplication::processEvents();
  }
  // Waits until the panel's title reads `title` and the new content has faded in, then shoots.
  void shoot(const QString& name, const QString& title) {
    ASSERT_TRUE(pumpUntil([&] { return panel_->titleLabel()->text() == title && !panel_->isSwitching(); }))
        << name.toStdString() << ": " << panel_->titleLabel()->text().toStdString();
    settingsScreenshot(host_, name);
  }
  // Each look of the panel as it is now: light and dark in German, then English, French, Italian.
  void everyLook(
      const QString& name, const QStringList& titles,
      const std::function<bool()>& ready = [] { return true; }) {
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
      setTheme(mode);
      ASSERT_TRUE(pumpUntil(ready)) << name.toStdString();
      shoot(name + (mode == ThemeMode::dark ? QStringLiteral("-dark") : QStringLiteral("-light")), titles[0]);
    }
    setTheme(ThemeMode::light);
    const char* languages[] = {"en", "fr", "it"};
    for (int i = 0; i < 3; ++i) {
      setLanguage(languages[i]);
      ASSERT_TRUE(pumpUntil(ready)) << name.toStdString();
      shoot(name + QLatin1Char('-') + QString::fromLatin1(languages[i]), titles[i + 1]);
    }
    setLanguage("de_CH");
  }
};

TEST_F(KeySettingsScreens, ThePanelItsTabsAndTheDialogInBothThemesAndTheFourLanguages) {
  ASSERT_NE(openPanel(), nullptr);
  everyLook(QStringLiteral("list"), {"Einstellungen", "Settings", "Paramètres", "Impostazioni"});
  EXPECT_EQ(panel_->tabButtons()[3]->text(), QStringLiteral("Exportvorlage"));

  auto* catalogue = openTab<KeyConfigurationSettingsScreen>(0);
  ASSERT_NE(catalogue, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return catalogue->tiles().size() == 3; }));
  QTest::mouseClick(catalogue->modeSwitch()->switchButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return catalogue->tiles().size() == 4; }));
  everyLook(QStringLiteral("keys"), {"Konfiguration", "Configuration", "Configuration", "Configurazione"},
            [&] { return catalogue->tiles().size() == 4; });
  EXPECT_EQ(catalogue->newButton()->text(), QStringLiteral("Neu"));

  // The dialog of a key set with an open distribution, over the catalogue.
  QTest::mouseClick(catalogue->tiles()[1]->editButton(), Qt::LeftButton);
  QDialog* dialog = dialogTitled(QStringLiteral("Schlüssel bearbeiten"));
  ASSERT_NE(dialog, nullptr);
  auto* form = dialog->findChild<KeyConfigurationForm*>();
  ASSERT_TRUE(pumpUntil([&] { return form->categoryBox()->currentIndex() >= 0; }));
  form->amountEdit()->clear();
  click(dialog, QStringLiteral("Speichern"));
  ASSERT_TRUE(pumpUntil([&] { return form->amountField()->errorLabel()->isVisible(); }));
  for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    setTheme(mode);
    settingsScreenshot(
        dialog, mode == ThemeMode::dark ? QStringLiteral("dialog-dark") : QStringLiteral("dialog-light"));
  }
  setTheme(ThemeMode::light);
  {
    // The cleared amount goes once the question about it is answered.
    QuestionAnswers questions;
    questions.answer(QStringLiteral("Verwerfen"));
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return !anyDialogShown(); }));
  }
  // The dialog in the other languages, as the drawer opens it for a new key set.
  for (const auto& [language, title] :
       {std::pair{"en", "Create key"}, std::pair{"fr", "Créer une clé"}, std::pair{"it", "Crea chiave"}}) {
    setLanguage(language);
    auto task = showAddKeyDialog(panel_);
    (void)task;
    QDialog* shown = dialogTitled(QString::fromUtf8(title));
    ASSERT_NE(shown, nullptr) << language;
    settingsScreenshot(shown, QStringLiteral("dialog-") + QString::fromLatin1(language));
    QTest::keyClick(shown, Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return !anyDialogShown(); }));
  }
  setLanguage("de_CH");

  QTest::mouseClick(panel_->backButton(), Qt::LeftButton);
  auto* categories = openTab<TxtOptionsSettingsScreen>(1);
  ASSERT_NE(categories, nullptr);
  everyLook(QStringLiteral("categories"),
            {"Schlüsselkategorien", "Key categories", "Catégories de clés", "Categorie di chiavi"},
            [&] { return categories->rows().size() == 3; });  // two shared, one of the parish

  QTest::mouseClick(panel_->backButton(), Qt::LeftButton);
  auto* exportTemplate = openTab<ExportTemplateScreen>(3);
  ASSERT_NE(exportTemplate, nullptr);
  everyLook(QStringLiteral("template"),
            {"Exportvorlage", "Export template", "Modèle d'exportation", "Modello di esportazione"},
            [&] { return exportTemplate->isFilled(); });
}

}  // namespace
}  // namespace velmora::test
