// Screenshots of the key-management tab with a selected key set, for looking at: both themes and
// the four languages. The checks are what a screenshot must show to be worth looking at.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>

#include "core/providers/theme_provider.h"
#include "key_management_app_fixture.h"
#include "shared/controls/super_commandbar/super_commandbar.h"
#include "shared/layout/empty_selection_placeholder.h"
#include "support/screen_measures.h"
#include "support/screenshots.h"
#include "app/app_start.h"

namespace velmora::test {
namespace {

// Adds one helper, shoot, to the app fixture; each test then reuses the fixture's window,
// container and helpers such as pumpUntil and barButton.
class KeyManagementScreens : public KeyManagementAppFixture {
 protected:
  // Waits until both bars show their laid-out actions with the given export label, then grabs the window.
  void shoot(const QString& name, const QString& exportText) {
    // EXPECT rather than ASSERT, so a wait that times out still saves the screenshot, with the
    // shot's name attached to the failure.
    EXPECT_TRUE(pumpUntil([&] {
      // Both the export label and a bar button carrying the same text are required, so a matching
      // label whose button is not yet there keeps the poll going.
      if (exportLabel() != exportText || !barButton(exportText)) return false;
      int shownBars = 0;
      // Hidden bars are skipped; a visible bar whose layout is still pending fails this pass at
      // once, so only settled bars are counted.
      for (SuperCommandbar* bar : window_->findChildren<SuperCommandbar*>()) {
        if (!bar->isVisible()) continue;
        if (bar->controller()->isLayoutPending()) return false;
        ++shownBars;
      }
      // Exactly two visible, settled bars pass; one or three keep the wait going until it times
      // out.
      return shownBars == 2;
    })) << name.toStdString();
    saveScreenshot(window_.get(), QStringLiteral("key-management-") + name);
  }
};

// Selects SZ-12 in all-data mode, shoots light and dark with the German label, then en, fr and it,
// and de_CH last.
TEST_F(KeyManagementScreens, SelectedKeySetInBothThemesAndTheFourLanguages) {
  openKeyManagement();
  clickTile(QStringLiteral("SZ-12"));
  container()
      .notifier(keyManagementDrawerProvider(kKeyTenant))
      .setActiveDataViewMode(ActiveDataViewMode::allData);
  // In all-data mode SZ-12 shows two cards, so no shot is taken before both are listed.
  ASSERT_TRUE(pumpUntil([&] { return cardTitles().size() == 2; }));
  for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    // Flushing the container and turning the event loop once lets the new theme reach the widgets
    // before shoot starts polling.
    container().notifier(themeControllerProvider).setMode(mode);
    container().flush();
    QCoreApplication::processEvents();
    shoot(mode == ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light"),
          QStringLiteral("Ausgabe exportieren"));
  }
  // Light is restored before the language shots, so all four languages are taken in one theme.
  container().notifier(themeControllerProvider).setMode(ThemeMode::light);
  container().flush();
  for (const auto& [language, label] :
       {std::pair{"en", "Export distribution"}, std::pair{"fr", "Exporter la remise"},
        std::pair{"it", "Esporta consegna"}}) {
    // No flush here; shoot's poll for the translated export label is what waits for the locale
    // change to arrive.
    container().notifier(appLocaleProvider).setLocale(QLocale(QString::fromLatin1(language)));
    shoot(QString::fromLatin1(language), QString::fromUtf8(label));
  }
  // de_CH comes last, so the German shot is taken after the other languages and uses the same
  // label as the theme shots.
  container().notifier(appLocaleProvider).setLocale(QLocale(QStringLiteral("de_CH")));
  shoot(QStringLiteral("de"), QStringLiteral("Ausgabe exportieren"));
}

// A key set without distributions: the cards' pane says so with its text whole (not cut at its
// foot), in a window of the default and of the smallest size, in the four languages.
TEST_F(KeyManagementScreens, AKeySetWithoutDistributionsSaysSoWithItsTextWhole) {
  openKeyManagement();
  // Qt clamps resize to the minimum size, so this must be lowered first for the smallest size
  // below to take effect.
  window_->setMinimumSize(QSize(WindowOptions::kMinWidth, WindowOptions::kMinHeight));
  container()
      .notifier(keyManagementDrawerProvider(kKeyTenant))
      .setActiveDataViewMode(ActiveDataViewMode::allData);
  // Stops the test if clickTile's own assertions fail, since nothing after it holds without the
  // selection.
  ASSERT_NO_FATAL_FAILURE(clickTile(QStringLiteral("GS-11-alt")));
  // Returns the message label of the first visible placeholder with that object name, or null;
  // hidden placeholders of the same name are skipped.
  const auto shownEmpty = [&]() -> QLabel* {
    for (auto* empty : window_->findChildren<EmptySelectionPlaceholder*>(QStringLiteral("keyManagementResultEmpty")))
      if (empty->isVisible() && empty->messageLabel()) return empty->messageLabel();
    return nullptr;
  };
  for (const QSize size : {QSize(WindowOptions::kWidth, WindowOptions::kHeight),
                           QSize(WindowOptions::kMinWidth, WindowOptions::kMinHeight)}) {
    window_->resize(size);
    for (const auto& [language, text] :
         {std::pair{"de_CH", "Keine Ausgaben für diesen Schlüssel"},
          std::pair{"en", "No distributions for this key"}, std::pair{"fr", "Aucune remise pour cette clé"},
          std::pair{"it", "Nessuna consegna per questa chiave"}}) {
      SCOPED_TRACE(QStringLiteral("%1 at %2").arg(QString::fromLatin1(language)).arg(size.width()).toStdString());
      container().notifier(appLocaleProvider).setLocale(QLocale(QString::fromLatin1(language)));
      QLabel* message = nullptr;
      // The assignment inside the poll leaves message pointing at the label found on the passing
      // pass, which the checks below read.
      ASSERT_TRUE(pumpUntil([&] { return (message = shownEmpty()) && message->text() == QString::fromUtf8(text); }));
      // Posted layout requests are delivered before the next events, so label geometry is final
      // when cut text is measured.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QCoreApplication::processEvents();
      const QStringList cut = textsCutAtTheirFoot(window_.get());
      // Any text cut at its foot fails the check, and each one is printed on its own line.
      EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
      saveScreenshot(window_.get(), QStringLiteral("key-management-empty-%1-%2")
                                        .arg(QString::fromLatin1(language))
                                        .arg(size.width()));
    }
  }
}

// A parish without open distributions (Heilig Kreuz, with no key set chosen): the cards' pane says
// so with its text whole, also where it wraps onto a third line in the smallest window.
TEST_F(KeyManagementScreens, AParishWithoutOpenDistributionsSaysSoWithItsTextWhole) {
  openApp();
  container().notifier(appMessageBusProvider).setTimers(std::make_shared<HeldDelayedCalls>());
  window_->setMinimumSize(QSize(WindowOptions::kMinWidth, WindowOptions::kMinHeight));
  ASSERT_TRUE(enterTab(102, AppTabId::keyManagement, QLocale(QStringLiteral("de_CH"))));
  const auto shownEmpty = [&]() -> QLabel* {
    for (auto* empty :
         window_->findChildren<EmptySelectionPlaceholder*>(QStringLiteral("keyManagementResultEmpty")))
      if (empty->isVisible() && empty->messageLabel()) return empty->messageLabel();
    return nullptr;
  };
  // Narrow at full height comes first, then the smallest window, where the text may wrap onto a
  // third line, then the default size.
  for (const QSize size : {QSize(WindowOptions::kMinWidth, WindowOptions::kHeight),
                           QSize(WindowOptions::kMinWidth, WindowOptions::kMinHeight),
                           QSize(WindowOptions::kWidth, WindowOptions::kHeight)}) {
    window_->resize(size);
    for (const auto& [language, text] : {std::pair{"de_CH", "Keine aktiven Schlüsselausgaben gefunden"},
                                         std::pair{"en", "No active key distributions found"},
                                         std::pair{"fr", "Aucune remise de clé active trouvée"},
                                         std::pair{"it", "Nessuna consegna di chiavi attiva trovata"}}) {
      SCOPED_TRACE(QStringLiteral("%1 at %2x%3")
                       .arg(QString::fromLatin1(language))
                       .arg(size.width())
                       .arg(size.height())
                       .toStdString());
      container().notifier(appLocaleProvider).setLocale(QLocale(QString::fromLatin1(language)));
      QLabel* message = nullptr;
      ASSERT_TRUE(pumpUntil(
          [&] { return (message = shownEmpty()) && message->text() == QString::fromUtf8(text); }, 30000));
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QCoreApplication::processEvents();
      const QStringList cut = textsCutAtTheirFoot(window_.get());
      EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
      // Its lines lie inside the pane that shows them.
      const QRect onPane(message->mapTo(resultView(), QPoint(0, 0)), message->size());
      EXPECT_TRUE(resultView()->rect().contains(onPane))
          << onPane.y() << "+" << onPane.height() << " in " << resultView()->height();
      // The name carries both width and height, because two of the sizes share the minimum width.
      saveScreenshot(window_.get(), QStringLiteral("key-management-none-open-%1-%2x%3")
                                        .arg(QString::fromLatin1(language))
                                        .arg(size.width())
                                        .arg(size.height()));
    }
  }
}

}  // namespace
}  // namespace velmora::test
