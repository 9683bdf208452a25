// Every tab of the rail as the user meets it, in both themes and the four languages, in a window of
// the default size and in one of the smallest size the application allows: each shows with its rail
// entry marked and labelled in the language picked, and a picture of the window is written to the
// build's "screenshots" folder ("<tab>-<theme>-<language>-<width>.png") for looking at. At the
// smallest size nothing of a tab is cut off at the window's edge. One sign-in per test; theme and
// language are switched in place as the user does (the title bar's theme button, the account
// menu's language chips).
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QEvent>
#include <QSet>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/app.h"
#include "app/app_start.h"
#include "app_road_fixture.h"
#include "core/providers/app_localizations_provider.h"
#include "core/providers/theme_provider.h"
#include "core/services/grpc/helper/ui_dispatcher.h"
#include "core/shell/app_tab_items.h"
#include "core/shell/main_navigation.h"
#include "core/shell/main_shell.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/shell/titlebar/title_bar_right.h"
#include "platform/router/after_frame.h"
#include "platform/router/router.h"
#include "shared/theme/app_theme.h"
#include "support/screenshots.h"

using namespace velmora;

namespace {

QString screensTabName(AppTabId tab) {
  switch (tab) {
    case AppTabId::dashboard:
      return QStringLiteral("dashboard");
    case AppTabId::members:
      return QStringLiteral("members");
    case AppTabId::events:
      return QStringLiteral("events");
    case AppTabId::documents:
      return QStringLiteral("documents");
    case AppTabId::worktime:
      return QStringLiteral("worktime");
    case AppTabId::keyManagement:
      return QStringLiteral("keys");
  }
  return QStringLiteral("tab");
}

// Where `widget` lies in `window`'s coordinates.
QRect screensRectIn(const QWidget* widget, const QWidget* window) {
  return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// Whether `widget` is part of content that scrolls (it may lie beyond its area by design).
bool screensInScrolledContent(const QWidget* widget, const QWidget* window) {
  for (const QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget()) {
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(up->parentWidget()); area && area->viewport() == up)
      return true;
  }
  return false;
}

QString screensDescribe(const QWidget* widget, const QWidget* window) {
  const QRect r = screensRectIn(widget, window);
  QString name = widget->objectName();
  for (const QWidget* up = widget->parentWidget(); name.isEmpty() && up && up != window; up = up->parentWidget())
    if (!up->objectName().isEmpty()) name = QStringLiteral("in ") + up->objectName();
  return QStringLiteral("%1 (%2) at %3,%4 %5x%6")
      .arg(QString::fromLatin1(widget->metaObject()->className()), name)
      .arg(r.x())
      .arg(r.y())
      .arg(r.width())
      .arg(r.height());
}

// The shown widgets of `window` that reach beyond its edges (content that scrolls left out), each
// named once: a widget whose parent is already named is left out.
QStringList screensCutWidgets(QWidget* window) {
  const QRect bounds = window->rect();
  QStringList cut;
  QSet<const QWidget*> named;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (widget->isWindow() || !widget->isVisibleTo(window) || widget->width() <= 0 || widget->height() <= 0)
      continue;
    if (screensInScrolledContent(widget, window)) continue;
    if (bounds.contains(screensRectIn(widget, window))) continue;
    named.insert(widget);
    bool parentNamed = false;
    for (const QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget())
      parentNamed = parentNamed || named.contains(up);
    if (!parentNamed) cut << screensDescribe(widget, window);
  }
  return cut;
}

class AppScreens : public test::AppRoadFixture {
 protected:
  void SetUp() override {
    AppRoadFixture::SetUp();
    storeTokensOf(QStringLiteral("anna.muster"));
  }

  // Signed in, each tab visited once (its first load is not part of what is looked at), and the
  // window's lower limit as at the application's start.
  void openSignedIn() {
    openApp();
    ASSERT_TRUE(pumpUntil([&] { return shellFrameShown() && shell()->activeTenantId().has_value(); }, 15000));
    window_->setMinimumSize(smallest());
    ASSERT_EQ(shell()->visibleTabs().size(), 6u);
    for (int index = 0; index < static_cast<int>(shell()->visibleTabs().size()); ++index)
      ASSERT_NO_FATAL_FAILURE(openTab(index));
  }
  static QSize smallest() { return QSize(WindowOptions::kMinWidth, WindowOptions::kMinHeight); }
  void resizeWindow(const QSize& size) {
    window_->resize(size);
    ASSERT_TRUE(pumpUntil([&] { return window_->size() == size; }))
        << window_->width() << "x" << window_->height();
  }

  TitleBarRight* titleBarRight() const { return shell()->titleBar()->findChild<TitleBarRight*>(); }

  // The title bar's button, as often as needed for the wanted theme.
  void switchTheme(bool dark) {
    auto* button = titleBarRight()->findChild<QToolButton*>(QStringLiteral("themeButton"));
    ASSERT_NE(button, nullptr);
    if (currentTheme().isDark() != dark) QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return currentTheme().isDark() == dark; }));
  }


  // What the tab loads has come and been drawn (the live stream stays open all along).
  void settle() {
    pumpUntil([] { return GrpcCallRegister::openCount() <= 1 && UiDispatcher::queued() == 0; });
    platform::pumpAfterFrame();
  }

  // A click on the tab's rail entry; the tab's page shows with its entry marked.
  void openTab(int index) {
    MainNavigation* rail = shell()->navigation();
    QToolButton* entry = rail->button(index);
    ASSERT_NE(entry, nullptr);
    QTest::mouseClick(entry, Qt::LeftButton);
    const QString location = appTabLocation(rail->tabs()[static_cast<size_t>(index)]);
    ASSERT_TRUE(pumpUntil(
        [&] {
          return root_->app()->router()->location().startsWith(location) && rail->selectedIndex() == index &&
                 entry->isChecked();
        },
        10000));
    settle();
  }
};

TEST_F(AppScreens, EveryTabInBothThemesAndAllLanguagesAtTheDefaultAndTheSmallestSize) {
  ASSERT_NO_FATAL_FAILURE(openSignedIn());
  const std::vector<AppTabId> tabs = shell()->visibleTabs();
  const QSize sizes[] = {QSize(WindowOptions::kWidth, WindowOptions::kHeight), smallest()};
  for (const bool dark : {false, true}) {
    ASSERT_NO_FATAL_FAILURE(switchTheme(dark));
    for (const QString& language : {QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("it")}) {
      ASSERT_NO_FATAL_FAILURE(chooseLanguage(language));
      for (const QSize& size : sizes) {
        ASSERT_NO_FATAL_FAILURE(resizeWindow(size));
        for (int index = 0; index < static_cast<int>(tabs.size()); ++index) {
          const QString name = QStringLiteral("%1-%2-%3-%4")
                                   .arg(screensTabName(tabs[static_cast<size_t>(index)]),
                                        dark ? QStringLiteral("dark") : QStringLiteral("light"), language)
                                   .arg(size.width());
          SCOPED_TRACE(name.toStdString());
          ASSERT_NO_FATAL_FAILURE(openTab(index));
          // The rail speaks the language picked (a label may wrap onto a second line).
          const AppLocalizations* l10n = container().read(appLocalizationsProvider);
          EXPECT_EQ(shell()->navigation()->button(index)->text().replace(QLatin1Char('\n'), QLatin1Char(' ')),
                    localizedTabLabel(*l10n, tabs[static_cast<size_t>(index)]));
          ASSERT_NO_FATAL_FAILURE(test::saveScreenshot(window_.get(), name));
        }
      }
    }
  }
}

// In a window of the smallest size, in every language, nothing of a tab's page reaches beyond the
// window's edges (a pane cut off there cannot be scrolled to).
TEST_F(AppScreens, AtTheSmallestSizeNothingOfATabIsCutOff) {
  ASSERT_NO_FATAL_FAILURE(openSignedIn());
  ASSERT_NO_FATAL_FAILURE(resizeWindow(smallest()));
  const std::vector<AppTabId> tabs = shell()->visibleTabs();
  for (const QString& language : {QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("it")}) {
    ASSERT_NO_FATAL_FAILURE(chooseLanguage(language));
    for (int index = 0; index < static_cast<int>(tabs.size()); ++index) {
      const QString name = screensTabName(tabs[static_cast<size_t>(index)]) + QLatin1Char('-') + language;
      SCOPED_TRACE(name.toStdString());
      ASSERT_NO_FATAL_FAILURE(openTab(index));
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      const QStringList cut = screensCutWidgets(window_.get());
      EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("; ")).toStdString();
    }
  }
}

}  // namespace
