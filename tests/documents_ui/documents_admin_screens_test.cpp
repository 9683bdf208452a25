// Screenshots of the documents administration dialogs for looking at: the folder permissions and
// the template dialog of a root folder in both themes and the four languages, the create-from-
// template and the sharing dialogs in the light theme. The checks are what a screenshot must show
// to be worth looking at.
#include <gtest/gtest.h>

#include <QDir>
#include <QListWidget>

#include "core/providers/app_localizations_provider.h"
#include "core/providers/theme_provider.h"
#include "documents_admin_fixture.h"
#include "modules/documents/presentation/templates/document_create_from_template_dialog.h"
#include "modules/documents/presentation/templates/document_template_dialog.h"
#include "modules/documents/presentation/tenant_shared/tenant_shared_dialog.h"
#include "support/screenshots.h"

namespace velmora::test {
namespace {

// Screenshots are named with a "documents-" prefix and saved once the layouts have settled.
void adminScreenshot(QWidget* widget, const QString& name) {
  saveScreenshot(widget, QStringLiteral("documents-") + name, ScreenshotSettle::layouts);
}

class DocumentsAdminScreens : public DocumentsAdminFixture {
 protected:
  // Theme and locale are changed through their providers. Flushing the container and processing
  // events lets the widgets take on the new look before the next menu lookup, which matches
  // entries by their localized text.
  void setLook(ThemeMode mode, const char* language) {
    container().notifier(themeControllerProvider).setMode(mode);
    container().notifier(appLocaleProvider).setLocale(QLocale(QString::fromLatin1(language)));
    container().flush();
    QCoreApplication::processEvents();
  }
  // Pops the dialog if it is open, then waits until no visible dialog of that name is left, so the
  // next lookup cannot find a stale one. If the dialog is already gone, the wait passes at once.
  void closeDialog(const QString& name) {
    if (AppDialog* dialog = dialogNamed(name)) dialog->pop();
    ASSERT_TRUE(pumpUntil([&] { return !dialogNamed(name); }));
  }
};

// Each Look gives the theme, the locale, the screenshot suffix, and the menu entries and tab
// caption expected in that language.
struct Look {
  ThemeMode mode;
  const char* language;
  const char* name;
  const char* permissionsEntry;
  const char* templatesEntry;
  const char* usersTab;
};

// Five looks: de_CH in light and in dark, then en, fr and it in light.
constexpr Look kLooks[] = {
    {ThemeMode::light, "de_CH", "light", "Berechtigungen", "Vorlagen verwalten", "Benutzer"},
    {ThemeMode::dark, "de_CH", "dark", "Berechtigungen", "Vorlagen verwalten", "Benutzer"},
    {ThemeMode::light, "en", "en", "Permissions", "Manage templates", "Users"},
    {ThemeMode::light, "fr", "fr", "Autorisations", "Gérer les modèles", "Utilisateurs"},
    {ThemeMode::light, "it", "it", "Autorizzazioni", "Gestisci modelli", "Utenti"},
};

// For each look, both dialogs are opened from the "Verwaltung" row's menu, captured and closed
// again before the next look starts.
TEST_F(DocumentsAdminScreens, PermissionsAndTemplatesInBothThemesAndTheFourLanguages) {
  openDocuments();
  for (const Look& look : kLooks) {
    setLook(look.mode, look.language);
    chooseFromTreeMenu(QStringLiteral("Verwaltung"), QString::fromUtf8(look.permissionsEntry));
    ASSERT_TRUE(rightsShown()) << look.name;
    // A marked change shows the row colour and the counts.
    flip(rights()->userGrid(), QStringLiteral("Carla Huber"), 2);
    // The users tab caption in the chosen language shows that the dialog has taken on the locale.
    ASSERT_TRUE(pumpUntil([&] { return rights()->tabs()->tabText(0) == QString::fromUtf8(look.usersTab); }));
    ASSERT_TRUE(
        pumpUntil([&] { return rightsButton("folderRightsSave")->text().endsWith(QStringLiteral("(1)")); }));
    adminScreenshot(dialogNamed(QStringLiteral("folderRightsAppDialog")),
                    QStringLiteral("permissions-") + QString::fromLatin1(look.name));
    closeDialog(QStringLiteral("folderRightsAppDialog"));

    chooseFromTreeMenu(QStringLiteral("Verwaltung"), QString::fromUtf8(look.templatesEntry));
    ASSERT_TRUE(
        pumpUntil([] { return dialogNamed(QStringLiteral("documentTemplateAppDialog")) != nullptr; }));
    auto* content =
        dialogNamed(QStringLiteral("documentTemplateAppDialog"))->findChild<DocumentTemplateContent*>();
    ASSERT_TRUE(
        pumpUntil([&] { return content->list()->isVisible() && content->list()->count() == 1; }, 10000));
    adminScreenshot(dialogNamed(QStringLiteral("documentTemplateAppDialog")),
                    QStringLiteral("templates-") + QString::fromLatin1(look.name));
    closeDialog(QStringLiteral("documentTemplateAppDialog"));
  }
  // Back to light German, since the entries looked up below, such as "Freigaben", are German.
  setLook(ThemeMode::light, "de_CH");

  // The create-from-template dialog with a chosen template, and the sharing dialog.
  clickTreeRow(QStringLiteral("Protokolle"));
  // The dialog is opened directly with the window, the container and the active tenant rather than
  // through a menu; its return value is held in create for the rest of the test.
  auto create = DocumentCreateFromTemplateDialog::showForSelectedFolder(window_.get(), &container(), tenant_);
  ASSERT_TRUE(pumpUntil([] { return dialogNamed(QStringLiteral("createFromTemplateDialog")) != nullptr; }));
  auto* createContent = dialogNamed(QStringLiteral("createFromTemplateDialog"))
                            ->findChild<DocumentCreateFromTemplateContent*>();
  ASSERT_TRUE(pumpUntil([&] { return createContent->templateList()->count() == 1; }, 10000));
  // Selecting the single template puts the chosen state into the screenshot.
  createContent->templateList()->setCurrentRow(0);
  adminScreenshot(dialogNamed(QStringLiteral("createFromTemplateDialog")), QStringLiteral("from-template"));
  closeDialog(QStringLiteral("createFromTemplateDialog"));

  chooseFromTreeMenu(QStringLiteral("Verwaltung"), QStringLiteral("Freigaben"));
  ASSERT_TRUE(pumpUntil([] { return dialogNamed(QStringLiteral("tenantSharedAppDialog")) != nullptr; }));
  auto* shares = dialogNamed(QStringLiteral("tenantSharedAppDialog"))->findChild<TenantSharedContent*>();
  // The sharing list is loaded asynchronously, so the test waits until it is visible before taking
  // the shot.
  ASSERT_TRUE(pumpUntil([&] { return shares->list()->isVisible(); }, 10000));
  adminScreenshot(dialogNamed(QStringLiteral("tenantSharedAppDialog")), QStringLiteral("sharing"));
  closeDialog(QStringLiteral("tenantSharedAppDialog"));
}

}  // namespace
}  // namespace velmora::test
