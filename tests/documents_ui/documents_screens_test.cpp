// Screenshots of the documents tab for looking at: a folder with its documents and a selected
// document in both themes and the four languages. The checks are what a screenshot must show to be
// worth looking at; and the question before a folder is deleted, whole at both sizes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

#include "app/app_start.h"
#include "core/providers/app_localizations_provider.h"
#include "core/providers/theme_provider.h"
#include "documents_app_fixture.h"
#include "modules/documents/presentation/folder_rights/folder_rights_content.h"
#include "shared/components/elided_label.h"
#include "shared/dialogs/app_dialog.h"
#include "support/screen_measures.h"
#include "support/screenshots.h"

namespace velmora::test {
namespace {

// Prefixes the name with "documents-" before handing the widget to saveScreenshot, so
// shoot("dark") saves under "documents-dark".
void documentsScreenshot(QWidget* widget, const QString& name) {
  saveScreenshot(widget, QStringLiteral("documents-") + name);
}

class DocumentsScreens : public DocumentsAppFixture {
 protected:
  // Both bars shown and laid out, and the main bar's first caption in the language.
  void shoot(const QString& name, const QString& addCaption) {
    // Polls for up to 10000 ms. A failed wait is only an EXPECT, so the screenshot is still taken
    // and the failure names the shot.
    EXPECT_TRUE(pumpUntil(
        [&] {
          // The caption only appears once the language or theme change has reached the main bar.
          // Until then this poll round ends early.
          if (!mainButton(addCaption)) return false;
          int shownBars = 0;
          for (SuperCommandbar* bar : window_->findChildren<SuperCommandbar*>()) {
            if (!bar->isVisible()) continue;
            // A bar whose layout is still pending would be captured with its buttons in
            // mid-arrangement, so the whole poll round fails at once.
            if (bar->controller()->isLayoutPending()) return false;
            ++shownBars;
          }
          // Hidden bars were skipped above, so this needs exactly two visible bars. One bar fails
          // the wait, and so does a third.
          return shownBars == 2;
        },
        10000))
        << name.toStdString();
    documentsScreenshot(window_.get(), name);
  }
};

TEST_F(DocumentsScreens, TheTabInBothThemesAndTheFourLanguages) {
  // Selects folder "2024" and then document "Budget". The route must begin with "/documents/102"
  // before any screenshot shows the selected document.
  openDocuments();
  clickTreeRow(QStringLiteral("2024"));
  clickListRow(QStringLiteral("Budget"));
  ASSERT_TRUE(pumpUntil([&] { return location().startsWith(QStringLiteral("/documents/102")); }));
  // Light first, then dark, both with the German caption "Leeres Dokument", the de_CH text the
  // test returns to after the language rounds.
  for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    container().notifier(themeControllerProvider).setMode(mode);
    // The theme is flushed and events are processed before shoot starts polling, so the bars
    // already carry the new theme when their layout is checked.
    container().flush();
    QCoreApplication::processEvents();
    shoot(mode == ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light"),
          QStringLiteral("Leeres Dokument"));
  }
  // Back to light before the language rounds, so each language screenshot shows the light theme.
  container().notifier(themeControllerProvider).setMode(ThemeMode::light);
  container().flush();
  // Each pair is a locale name and the main bar's first caption in that language. shoot waits
  // until that caption appears, which proves the switch took effect.
  for (const auto& [language, add] : {std::pair{"en", "Blank document"}, std::pair{"fr", "Document vierge"},
                                      std::pair{"it", "Documento vuoto"}}) {
    // No flush here: shoot's wait for the translated caption stands in for it.
    container().notifier(appLocaleProvider).setLocale(QLocale(QString::fromLatin1(language)));
    shoot(QString::fromLatin1(language), QString::fromUtf8(add));
  }
  // Restores de_CH so the root screenshot is German again, like the theme shots.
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
  // The menu is opened on "Bericht.pdf", so it must be listed in folder 2024 first.
  ASSERT_TRUE(pumpUntil([&] { return listTitles().contains(QStringLiteral("Bericht.pdf")); }, 10000));
  for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    container().notifier(themeControllerProvider).setMode(mode);
    container().flush();
    QCoreApplication::processEvents();
    // A menu left from the previous round would be grabbed instead of the new one. The Escape at
    // the end of each round closes it.
    ASSERT_TRUE(pumpUntil([] { return ContextMenuPresenter::openMenu() == nullptr; }));
    QListView* rows = list()->listView();
    // indexOf returns a qsizetype, so it is narrowed for rowRect. The row's centre is in viewport
    // coordinates, and the event's global position is mapped from the viewport.
    const QPoint at =
        list()->rowRect(static_cast<int>(listTitles().indexOf(QStringLiteral("Bericht.pdf")))).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, rows->viewport()->mapToGlobal(at));
    // Sent straight to the viewport, as a right click there would be, so the list's own context
    // menu handling opens the menu.
    QApplication::sendEvent(rows->viewport(), &event);
    ASSERT_TRUE(pumpUntil(
        [] { return ContextMenuPresenter::openMenu() && ContextMenuPresenter::openMenu()->isVisible(); }));
    QMenu* menu = ContextMenuPresenter::openMenu();
    // actions() also holds any separator actions, so 11 counts entries and separators alike.
    EXPECT_EQ(menu->actions().size(), 11);
    // Several event rounds let the menu and the window finish painting before either is grabbed.
    for (int pass = 0; pass < 8; ++pass) QCoreApplication::processEvents();
    // Grabbing the window leaves out the popup menu, a separate window. So the menu's own grab is
    // drawn onto the image at its offset. With the window at (100,50) and the menu at (340,210) on
    // screen, it lands at (240,160).
    QImage image = window_->grab().toImage();
    {
      // The painter lives in its own scope, so it has ended before the image is saved.
      QPainter painter(&image);
      painter.drawPixmap(menu->mapToGlobal(QPoint(0, 0)) - window_->mapToGlobal(QPoint(0, 0)), menu->grab());
    }
    const QString dir = screenshotDir();
    // An empty directory would leave the save path as a bare relative name, so the test stops
    // here.
    ASSERT_FALSE(dir.isEmpty());
    EXPECT_TRUE(image.save(dir + QStringLiteral("/documents-list-menu-") +
                           (mode == ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light")) +
                           QStringLiteral(".png")));
    // Escape closes the menu, so the next round's wait for no open menu can pass.
    QTest::keyClick(menu, Qt::Key_Escape);
  }
  container().notifier(themeControllerProvider).setMode(ThemeMode::light);
  container().flush();
}

// The question before a folder is deleted shows its whole message at once, in both themes, in a
// window of the default and of the smallest size: no line cut and nothing to scroll.
TEST_F(DocumentsScreens, TheFolderDeleteQuestionShowsItsWholeMessageWithoutScrolling) {
  openDocuments();
  // resize cannot go below a widget's minimum size, so the minimum is set to the smallest size
  // tested here.
  window_->setMinimumSize(QSize(WindowOptions::kMinWidth, WindowOptions::kMinHeight));
  // The single-character ellipsis. A visible line holding it counts as cut.
  const QString ellipsis(QChar(0x2026));
  for (const QSize size : {QSize(WindowOptions::kWidth, WindowOptions::kHeight),
                           QSize(WindowOptions::kMinWidth, WindowOptions::kMinHeight)}) {
    window_->resize(size);
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
      // For example "documents-delete-folder-dark-" followed by the window width, so each size and
      // theme gets its own file.
      const QString name =
          QStringLiteral("documents-delete-folder-%1-%2")
              .arg(mode == ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light"))
              .arg(size.width());
      SCOPED_TRACE(name.toStdString());
      container().notifier(themeControllerProvider).setMode(mode);
      container().flush();
      QCoreApplication::processEvents();
      // "Löschen" in the tree menu of folder 2024 opens the question. Cancelling it below keeps
      // the folder for the next round.
      chooseFromTreeMenu(QStringLiteral("2024"), QStringLiteral("Löschen"));
      AppDialog* dialog = nullptr;
      ASSERT_TRUE(pumpUntil([&] {
        // Scans every top-level widget and keeps the last visible AppDialog it meets.
        for (QWidget* top : QApplication::topLevelWidgets())
          if (auto* open = qobject_cast<AppDialog*>(top); open && open->isVisible()) dialog = open;
        return dialog != nullptr;
      }));
      // A layout that settles can post new layout requests for its children. Four rounds of posted
      // LayoutRequests and events let the nested layouts reach their final sizes before the
      // measuring.
      for (int pass = 0; pass < 4; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
      }
      auto* message = dialog->findChild<ElidedLabel*>(QStringLiteral("dialogMessage"));
      ASSERT_NE(message, nullptr);
      const QStringList lines = message->visibleLines();
      EXPECT_FALSE(lines.join(QLatin1Char(' ')).contains(ellipsis)) << lines.join('|').toStdString();
      // The label must be at least as tall as its text needs at its current width. A smaller
      // height would cut the last lines even without an ellipsis.
      EXPECT_GE(message->height(), message->heightForWidth(message->width()));
      // A scroll area whose vertical maximum is above 0 means part of the message is reached only
      // by scrolling.
      for (QScrollArea* scroll : dialog->findChildren<QScrollArea*>())
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "the message scrolls";
      saveScreenshot(dialog, name);
      // "Abbrechen" closes the question without deleting, so folder 2024 is still there for the
      // next size and theme.
      QAbstractButton* cancel = dialog->button(QStringLiteral("Abbrechen"));
      ASSERT_NE(cancel, nullptr);
      QTest::mouseClick(cancel, Qt::LeftButton);
      ASSERT_TRUE(pumpUntil([&] { return !dialog->isVisible(); }));
    }
  }
  container().notifier(themeControllerProvider).setMode(ThemeMode::light);
  container().flush();
}

// The preview's information and the folder rights' grid show their texts whole, in both themes, at
// the default and the smallest size: the content type "application/octet-stream" on its line, the
// parish "Pfarrei Heilig Kreuz" in its column; the notice on the white page that the document has no
// preview is dark enough to read there in either theme.
TEST_F(DocumentsScreens, ThePreviewsContentTypeAndTheRightsParishShowWhole) {
  openDocuments();
  window_->setMinimumSize(QSize(WindowOptions::kMinWidth, WindowOptions::kMinHeight));
  // Opens the tree down to "2024" so its child "Protokolle" can be clicked.
  expandTo(QStringLiteral("2024"));
  clickTreeRow(QStringLiteral("Protokolle"));
  clickListRow(QStringLiteral("Protokoll Januar"));
  // Only the route prefix is checked, as this document's id is not fixed here.
  ASSERT_TRUE(pumpUntil([&] { return location().startsWith(QStringLiteral("/documents/")); }));
  for (const QSize size : {QSize(WindowOptions::kWidth, WindowOptions::kHeight),
                           QSize(WindowOptions::kMinWidth, WindowOptions::kMinHeight)}) {
    window_->resize(size);
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
      const QString look =
          QStringLiteral("%1-%2")
              .arg(mode == ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light"))
              .arg(size.width());
      SCOPED_TRACE(look.toStdString());
      container().notifier(themeControllerProvider).setMode(mode);
      container().flush();
      QLabel* type = nullptr;
      ASSERT_TRUE(pumpUntil([&] {
        // Polls until the label shows the content type, which also means the preview's information
        // has loaded in this theme.
        type = shown<QLabel>(QStringLiteral("infoValue2"));
        return type && type->text() == QStringLiteral("application/octet-stream");
      }));
      // Layout is settled first, so the sizes measured below are final.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QCoreApplication::processEvents();
      const QFontMetrics metrics(type->font());
      // horizontalAdvance is the pixel width of the text in the label's own font. A narrower
      // contents rect would cut the type.
      EXPECT_GE(type->contentsRect().width(), metrics.horizontalAdvance(type->text()));
      EXPECT_GE(type->contentsRect().height(), metrics.height());
      // The page's notice that nothing can be shown reads on the white page in either theme.
      QLabel* notice = shown<QLabel>(QStringLiteral("noPreviewNotice"));
      ASSERT_NE(notice, nullptr);
      // 4.5 to 1 is the WCAG minimum contrast for normal text. It is measured on a fresh grab of
      // the window within the notice's contents rect.
      EXPECT_GE(shownContrast(window_->grab().toImage(), notice, window_.get(), notice->contentsRect()), 4.5);
      documentsScreenshot(window_.get(), QStringLiteral("preview-") + look);

      // The rights dialog of "Verwaltung", whose grid holds the parish column.
      chooseFromTreeMenu(QStringLiteral("Verwaltung"), QStringLiteral("Berechtigungen"));
      AppDialog* dialog = nullptr;
      QTableView* users = nullptr;
      // Polls through the chain dialog, FolderRightsContent and user grid, since each can still be
      // missing, until the grid is visible with at least one row.
      ASSERT_TRUE(pumpUntil([&] {
        dialog = dialogNamed(QStringLiteral("folderRightsAppDialog"));
        auto* rights = dialog ? dialog->findChild<FolderRightsContent*>() : nullptr;
        users = rights ? rights->userGrid() : nullptr;
        return users && users->isVisible() && users->model()->rowCount() > 0;
      }));
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QCoreApplication::processEvents();
      QAbstractItemModel* model = users->model();
      // The parish is taken as the grid's last column.
      const int parish = model->columnCount() - 1;
      bool seen = false;
      for (int row = 0; row < model->rowCount(); ++row) {
        const QString text = model->index(row, parish).data().toString();
        if (text != QStringLiteral("Pfarrei Heilig Kreuz")) continue;
        seen = true;
        const QFontMetrics cell(users->font());
        // The column must be at least 8 pixels wider than the text, for the cell's margins. Text
        // 140 pixels wide needs a column of at least 148.
        EXPECT_GE(users->columnWidth(parish), cell.horizontalAdvance(text) + 8) << "the parish is cut";
        // The column's right edge must lie inside the viewport, so no part of it needs horizontal
        // scrolling.
        EXPECT_LE(users->columnViewportPosition(parish) + users->columnWidth(parish),
                  users->viewport()->width());
      }
      // Without a row for "Pfarrei Heilig Kreuz" the width checks above would never run, so
      // finding it is itself required.
      EXPECT_TRUE(seen);
      saveScreenshot(dialog, QStringLiteral("documents-rights-") + look);
      // Nothing was changed in the dialog, so Escape closes it without a question.
      QTest::keyClick(dialog, Qt::Key_Escape);
      ASSERT_TRUE(pumpUntil([&] { return !dialog->isVisible(); }));
    }
  }
  container().notifier(themeControllerProvider).setMode(ThemeMode::light);
  container().flush();
}

}  // namespace
}  // namespace velmora::test
