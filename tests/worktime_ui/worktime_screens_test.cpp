// Screenshots of the work-time screens for looking at: the entries tab with a running recording
// in both themes and the four languages, the work, holiday and absence tabs and the entry form.
// The checks are what a screenshot must show to be worth looking at.
#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QScrollArea>

#include "core/providers/theme_provider.h"
#include "modules/worktime/presentation/tabs/worktime_tab_parts.h"
#include "modules/worktime/presentation/tabs/worktime_tabs.h"
#include "modules/worktime/presentation/widgets/worktime_live_controls.h"
#include "modules/worktime/presentation/work_input/worktime_input_content.h"
#include "modules/worktime/presentation/work_input_live/worktime_input_live_page.h"
#include "modules/worktime/state/worktime_derived_providers.h"
#include "shared/controls/super_commandbar/controller/super_commandbar_controller.h"
#include "shared/controls/super_commandbar/super_commandbar.h"
#include "shared/dialogs/app_dialog.h"
#include "support/screenshots.h"
#include "worktime_app_fixture.h"

namespace velmora::test {
namespace {

// Every screenshot of this file gets the prefix "worktime-", so a name such as "entries-dark" is
// saved as "worktime-entries-dark" by the shared saveScreenshot helper.
void worktimeScreenshot(QWidget* widget, const QString& name) {
  saveScreenshot(widget, QStringLiteral("worktime-") + name);
}

// Adds shoot(), which waits for a stable screen before saving it; the test drives every change
// through the app container and then calls shoot() for each theme and language.
class WorktimeScreens : public WorktimeAppFixture {
 protected:
  // The command bars lay themselves out a moment after a change: the screenshot waits for that.
  void shoot(const QString& name, const QString& shownToday = QStringLiteral("Heute")) {
    // Rebuilt on every poll, so when pumpUntil gives up, the failure message holds the last seen
    // state of every command bar and not an empty string.
    QString dump;
    EXPECT_TRUE(pumpUntil([&] {
      int shownBars = 0;
      dump.clear();
      bool todayShown = false;
      for (QAbstractButton* b : window_->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->text() == shownToday) todayShown = true;
      // An empty shownToday turns this check off. That is needed for the week view and for the
      // work, holiday and absence tabs, where no "Heute" button is shown, so the wait would
      // otherwise never succeed.
      if (!shownToday.isEmpty() && !todayShown) return false;
      for (SuperCommandbar* bar : window_->findChildren<SuperCommandbar*>()) {
        // Each bar is described by its grandparent's object name, its visibility, the disposed
        // flag, the controller's action count, the pending-layout flag and its item count. This is
        // only for the message.
        dump += QStringLiteral("[%1 vis=%2 disp=%3 n=%4 pend=%5 items=%6]")
                    .arg(bar->parentWidget() ? bar->parentWidget()->parentWidget()->objectName() : QString())
                    .arg(bar->isVisible())
                    .arg(bar->controller()->isDisposed())
                    .arg(bar->controller()->actions().size())
                    .arg(bar->controller()->isLayoutPending())
                    .arg(bar->items().size());
        // Hidden bars are neither counted nor waited for, so a bar left over from another tab
        // cannot hold the screenshot back.
        if (!bar->isVisible()) continue;
        // A visible bar whose controller still has a layout pending makes this poll fail, so
        // pumpUntil tries again after more events.
        if (bar->controller()->isLayoutPending()) return false;
        ++shownBars;
      }
      // Exactly two visible, laid-out bars are required; one or three keep the wait going until it
      // times out.
      return shownBars == 2;
    })) << name.toStdString()
        << dump.toStdString();
    // The screenshot is saved even when the wait failed, because EXPECT_TRUE does not stop the
    // test; the failure then carries the bar dump.
    worktimeScreenshot(window_.get(), name);
  }
};

TEST_F(WorktimeScreens, EveryTabInBothThemesAndTheFourLanguages) {
  openWorktime();
  WorkingInputLiveContent* live = nullptr;
  // The live content and its controls are built after the module opens, and clicking the main
  // button before it is enabled would not start a recording.
  ASSERT_TRUE(pumpUntil([&] {
    live = shown<WorkingInputLiveContent>();
    return live && live->controls() && live->controls()->mainButton()->isEnabled();
  }));
  // Starting the recording turns the main button's caption into "Pause", which the next wait uses
  // as proof.
  QTest::mouseClick(live->controls()->mainButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return live->controls()->mainButton()->text() == QStringLiteral("Pause"); }));
  // The fixture clock jumps 2 h 17 min ahead and advance(1000) adds one more second, so the
  // running work label must read 02:17:01.
  clock_.setNow(clock_.now().addSecs(2 * 3600 + 17 * 60));
  clock_.advance(1000);
  ASSERT_TRUE(pumpUntil([&] { return live->workLabel()->text() == QStringLiteral("02:17:01"); }));

  for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    // flush() and processEvents() let the theme reach the widgets before shoot() starts polling.
    container().notifier(themeControllerProvider).setMode(mode);
    container().flush();
    QCoreApplication::processEvents();
    shoot(mode == ThemeMode::dark ? QStringLiteral("entries-dark") : QStringLiteral("entries-light"));
  }
  // The light theme is set back so the language shots below are taken in light mode.
  container().notifier(themeControllerProvider).setMode(ThemeMode::light);
  container().flush();

  // The app starts in de_CH, so the entries-light shot already covers German; this loop adds the
  // other three, each with its own word for the today button that shoot() waits for.
  for (const auto& [language, today] :
       {std::pair{"en", "Today"}, std::pair{"fr", "Aujourd'hui"}, std::pair{"it", "Oggi"}}) {
    container().notifier(appLocaleProvider).setLocale(QLocale(QString::fromLatin1(language)));
    // The German node title "Erfassen" disappearing shows the drawer has been re-titled in the new
    // language.
    ASSERT_TRUE(pumpUntil([&] { return treeRow(QStringLiteral("Erfassen")).isValid() == false; }));
    shoot(QStringLiteral("entries-") + QString::fromLatin1(language), QString::fromUtf8(today));
  }
  // Back to German, waiting until "Erfassen" is present again, because the later clicks look up
  // German texts.
  container().notifier(appLocaleProvider).setLocale(QLocale(QStringLiteral("de_CH")));
  ASSERT_TRUE(pumpUntil([&] { return treeRow(QStringLiteral("Erfassen")).isValid(); }));

  // The week of the entries tab: one card per day with required hours.
  container().notifier(worktimeEntryViewModeProvider(kWorktimeTenant)).set(WorktimeEntryViewModeType::week);
  ASSERT_TRUE(pumpUntil([&] {
    auto* tab = shown<WorktimeEntriesTab>();
    return tab && tab->weekStrip()->isVisible() && !tab->dayCards().isEmpty();
  }));
  // No today text is passed, since in week mode the day actions are hidden and the check would
  // never be met.
  shoot(QStringLiteral("entries-week"), QString());
  // Back to day mode so the rest of the test and the final form start from the default view.
  container().notifier(worktimeEntryViewModeProvider(kWorktimeTenant)).set(WorktimeEntryViewModeType::day);

  for (const auto& [node, name] :
       {std::pair{"Arbeit", "work"}, std::pair{"Ferien", "holiday"}, std::pair{"Absenzen", "absence"}}) {
    // Each drawer node leads to a route ending in the English name, for example
    // "/worktime/holiday", which the next wait checks.
    clickTreeRow(QString::fromUtf8(node));
    ASSERT_TRUE(pumpUntil([&] { return location().endsWith(QString::fromLatin1(name)); }));
    // Every one of these tabs draws a doughnut, so its presence in the tab content shows the
    // figures have loaded before the shot.
    ASSERT_TRUE(pumpUntil([&] {
      auto* content = shown<QWidget>(QStringLiteral("worktimeTabContent"));
      return content && !content->findChildren<WorktimeDoughnut*>().isEmpty();
    }));
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
      container().notifier(themeControllerProvider).setMode(mode);
      container().flush();
      QCoreApplication::processEvents();
      shoot(QString::fromLatin1(name) +
                (mode == ThemeMode::dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
            QString());
    }
    container().notifier(themeControllerProvider).setMode(ThemeMode::light);
    container().flush();
    for (const char* language : {"en", "fr", "it"}) {
      container().notifier(appLocaleProvider).setLocale(QLocale(QString::fromLatin1(language)));
      ASSERT_TRUE(pumpUntil([&] { return treeRow(QStringLiteral("Erfassen")).isValid() == false; }));
      shoot(QString::fromLatin1(name) + QLatin1Char('-') + QString::fromLatin1(language), QString());
    }
    container().notifier(appLocaleProvider).setLocale(QLocale(QStringLiteral("de_CH")));
    ASSERT_TRUE(pumpUntil([&] { return treeRow(QStringLiteral("Erfassen")).isValid(); }));
  }

  // Back on the entries node, whose "Stundeneintrag hinzufügen" action opens the entry form.
  clickTreeRow(QStringLiteral("Erfassen"));
  QAbstractButton* add = nullptr;
  ASSERT_TRUE(
      pumpUntil([&] { return (add = button(QStringLiteral("Stundeneintrag hinzufügen"))) != nullptr; }));
  QTest::mouseClick(add, Qt::LeftButton);
  WorktimeInputContent* form = nullptr;
  // Waiting for isLoaded() keeps the screenshot from showing the form before its data is filled
  // in.
  ASSERT_TRUE(pumpUntil([&] { return (form = shownAnywhere<WorktimeInputContent>()) && form->isLoaded(); }));
  // QPointer becomes null if the dialog is deleted on close, so the later wait accepts both
  // deletion and hiding.
  QPointer<QWidget> dialog = form->window();
  // The dialog window is shot directly, not through shoot(), because shoot() waits for the main
  // window's command bars.
  worktimeScreenshot(dialog, QStringLiteral("hour-form"));
  QTest::keyClick(dialog, Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([&] { return !dialog || !dialog->isVisible(); }));
}

}  // namespace
}  // namespace velmora::test
