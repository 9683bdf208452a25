// Screenshots of the documents tab for looking at: a folder with its documents and a selected
// document in both themes and the four languages. The checks are what a screenshot must show to be
// worth looking at.
#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>

#include "core/providers/app_localizations_provider.h"
#include "core/providers/theme_provider.h"
#include "documents_app_fixture.h"
#include "support/screenshots.h"

namespace velmora::test {
namespace {

void documentsScreenshot(QWidget* widget, const QString& name) {
  saveScreenshot(widget, QStringLiteral("documents-") + name);
}

class DocumentsScreens : public DocumentsAppFixture {
 protected:
  // Both bars shown and laid out, and the main bar's first caption in the language.
  void shoot(const QString& name, const QString& addCaption) {
    EXPECT_TRUE(pumpUntil(
        [&] {
          if (!mainButton(addCaption)) return false;
          int shownBars = 0;
          for (SuperCommandbar* bar : window_->findChildren<SuperCommandbar*>()) {
            if (!bar->isVisible()) continue;
            if (bar->controller()->isLayoutPending()) return false;
            ++shownBars;
          }
          return shownBars == 2;
        },
        10000))
        << name.toStdString();
    documentsScreenshot(window_.get(), name);
  }
};

TEST_F(DocumentsScreens, TheTabInBothThemesAndTheFourLanguages) {
  openDocuments();
  clickTreeRow(QStringLiteral("2024"));
  clickListRow(QStringLiteral("Budget"));
  ASSERT_TRUE(pumpUntil([&] { return location().startsWith(QStringLiteral("/documents/102")); }));
  for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    container().notifier(themeControllerProvider).setMode(mode);
    container().flush();
    QCoreApplication::processEvents();
    shoot(mode == ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light"),
          QStringLiteral("Leeres Dokument"));
  }
  container().notifier(themeControllerProvider).setMode(ThemeMode::light);
  container().flush();
  for (const auto& [language, add] : {std::pair{"en", "Blank document"}, std::pair{"fr", "Document vierge"},
                                      std::pair{"it", "Documento vuoto"}}) {
    container().notifier(appLocaleProvider).setLocale(QLocale(QString::fromLatin1(language)));
    shoot(QString::fromLatin1(language), QString::fromUtf8(add));
  }
  container().notifier(appLocaleProvider).setLocale(QLocale(QStringLiteral("de_CH")));
  // The root of the tab: the hint to pick a document.
  container().notifier(documentResultListSelectionProvider(tenant_)).clear();
  ASSERT_TRUE(pumpUntil([&] { return location() == QStringLiteral("/documents"); }));
  ASSERT_TRUE(
      pumpUntil([&] { return shown<QWidget>(QStringLiteral("documentsSelectPlaceholder")) != nullptr; }));
  shoot(QStringLiteral("root"), QStringLiteral("Leeres Dokument"));
}

// The list's menu on a document, drawn over the window where it opened, in both themes.
TEST_F(DocumentsScreens, TheListMenuInBothThemes) {
  openDocuments();
  clickTreeRow(QStringLiteral("2024"));
  ASSERT_TRUE(pumpUntil([&] { return listTitles().contains(QStringLiteral("Bericht.pdf")); }, 10000));
  for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    container().notifier(themeControllerProvider).setMode(mode);
    container().flush();
    QCoreApplication::processEvents();
    ASSERT_TRUE(pumpUntil([] { return ContextMenuPresenter::openMenu() == nullptr; }));
    QListView* rows = list()->listView();
    const QPoint at =
        list()->rowRect(static_cast<int>(listTitles().indexOf(QStringLiteral("Bericht.pdf")))).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, rows->viewport()->mapToGlobal(at));
    QApplication::sendEvent(rows->viewport(), &event);
    ASSERT_TRUE(pumpUntil(
        [] { return ContextMenuPresenter::openMenu() && ContextMenuPresenter::openMenu()->isVisible(); }));
    QMenu* menu = ContextMenuPresenter::openMenu();
    EXPECT_EQ(menu->actions().size(), 11);
    for (int pass = 0; pass < 8; ++pass) QCoreApplication::processEvents();
    QImage image = window_->grab().toImage();
    {
      QPainter painter(&image);
      painter.drawPixmap(menu->mapToGlobal(QPoint(0, 0)) - window_->mapToGlobal(QPoint(0, 0)), menu->grab());
    }
    const QString dir = screenshotDir();
    ASSERT_FALSE(dir.isEmpty());
    EXPECT_TRUE(image.save(dir + QStringLiteral("/documents-list-menu-") +
                           (mode == ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light")) +
                           QStringLiteral(".png")));
    QTest::keyClick(menu, Qt::Key_Escape);
  }
  container().notifier(themeControllerProvider).setMode(ThemeMode::light);
  container().flush();
}

}  // namespace
}  // namespace velmora::test
