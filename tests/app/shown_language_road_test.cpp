// What the signed-in window writes follows the language the user picks in the account menu, also
// where a text is put together from dates and durations: the connection state in the status bar,
// the hint of the search box (which names the shortcut that really reaches the box here) and the
// texts in the work-time rings. The week range on the calendar's date button is written the German
// way in every language, as the calendar's date picker always does.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <QHeaderView>

#include "app/app_start.h"
#include "app_road_fixture.h"
#include "core/shell/main_shell.h"
#include "core/shell/statusbar/app_status_bar.h"
#include "features/account/provider/account_provider.h"
#include "modules/events/presentation/main/events_main_commandbar.h"
#include "modules/events/state/events_calendar_controller.h"
#include "modules/key_management/presentation/form/form_widgets/key_data_grid.h"
#include "modules/key_management/presentation/form/form_widgets/key_summary_overview.h"
#include "modules/worktime/presentation/widgets/timer_monitor_card.h"
#include "shared/controls/super_commandbar/super_commandbar.h"
#include "shared/controls/super_commandbar/widgets/super_commandbar_item.h"

namespace velmora::test {
namespace {

template <typename W>
W* shownLanguageWidget(QWidget* root, const QString& name = {}) {
  for (W* widget : root->findChildren<W*>(name))
    if (widget->isVisible()) return widget;
  return nullptr;
}

// The texts one language shows.
struct ShownLanguage {
  QString code;
  QString connected;
  QString searchHint;
  QString weekOfMarch11;  // the week of Wednesday 11 March 2026 on the calendar's date button (German in all)
  QString actualHours;
  QStringList balanceLabels;  // below zero, at zero, above zero
  QString hoursWord;
};

const ShownLanguage kShownLanguages[] = {
    {"en", "Connected", "Search (Ctrl+E)", "9–15 März 2026", "Worked hours",
     {"Minus hours", "Plus/minus hours", "Plus hours"}, " hours"},
    {"fr", "Connecté", "Rechercher (Ctrl+E)", "9–15 März 2026", "Heures travaillées",
     {"Heures en moins", "Heures en plus/en moins", "Heures en plus"}, " heures"},
    {"it", "Connesso", "Cerca (Ctrl+E)", "9–15 März 2026", "Ore lavorate",
     {"Ore in meno", "Ore in più/in meno", "Ore in più"}, " ore"},
    {"de", "Verbunden", "Suchen (Strg+E)", "9–15 März 2026", "Ist-Stunden",
     {"Minus-Stunden", "Plus-/Minus-Stunden", "Plus-Stunden"}, " Stunden"},
};

class ShownLanguageRoad : public AppRoadFixture {
 protected:
  void SetUp() override {
    AppRoadFixture::SetUp();
    storeTokensOf(QStringLiteral("anna.muster"));
  }

  // Signed in, with the parishes loaded (the account menu offers the languages from then on).
  void openSignedIn() {
    openApp();
    ASSERT_TRUE(pumpUntil([&] { return shellFrameShown() && shell()->activeTenantId().has_value(); }, 15000));
    ASSERT_TRUE(pumpUntil(
        [&] {
          const auto tenants = container().read(tenantsProvider);
          return tenants.hasValue() && !tenants.isLoading();
        },
        15000));
  }

  QWidget* datePickerButton() const {
    auto* host = shownLanguageWidget<QWidget>(root_, QStringLiteral("eventsMainCommandBar"));
    auto* bar = host ? host->findChild<SuperCommandbar*>() : nullptr;
    SuperCommandbarItem* item = bar ? bar->itemFor(EventContentCommandKey::calendarDatePicker) : nullptr;
    return item ? item->control() : nullptr;
  }
};

TEST_F(ShownLanguageRoad, StatusSearchHintCalendarWeekAndWorkTimeRingsSpeakThePickedLanguage) {
  ASSERT_NO_FATAL_FAILURE(openSignedIn());
  const int64_t tenant = *shell()->activeTenantId();
  AppStatusBar* statusBar = shell()->statusBar();
  auto* search = shownLanguageWidget<QLineEdit>(window_.get(), QStringLiteral("searchInput"));
  ASSERT_NE(search, nullptr);

  for (const ShownLanguage& language : kShownLanguages) {
    SCOPED_TRACE(language.code.toStdString());
    ASSERT_NO_FATAL_FAILURE(chooseLanguage(language.code));

    // The status bar and the search box of the title bar.
    EXPECT_TRUE(pumpUntil([&] { return statusBar->statusText()->text() == language.connected; }, 15000))
        << statusBar->statusText()->text().toStdString();
    if (search->hasFocus()) search->clearFocus();
    EXPECT_TRUE(pumpUntil([&] { return search->placeholderText() == language.searchHint; }))
        << search->placeholderText().toStdString();

    // The calendar's date button on the week of 11 March 2026: German in every language.
    ASSERT_TRUE(selectTab(AppTabId::events));
    container().read(calendarControllerProvider(tenant))->pickDate(QDate(2026, 3, 11));
    QString week;
    EXPECT_TRUE(pumpUntil(
        [&] {
          auto* button = qobject_cast<QAbstractButton*>(datePickerButton());
          week = button ? button->text() : QString();
          return week == language.weekOfMarch11;
        },
        15000))
        << week.toStdString();

    // The rings of the work-time tab.
    ASSERT_TRUE(selectTab(AppTabId::worktime));
    WorktimeProgressRings* rings = nullptr;
    EXPECT_TRUE(pumpUntil(
        [&] {
          rings = shownLanguageWidget<WorktimeProgressRings>(shell());
          return rings && rings->actualLabel() == language.actualHours;
        },
        15000))
        << (rings ? rings->actualLabel().toStdString() : "no rings");
    if (rings) {
      EXPECT_TRUE(language.balanceLabels.contains(rings->balanceLabel())) << rings->balanceLabel().toStdString();
      EXPECT_TRUE(rings->actualText().endsWith(language.hoursWord)) << rings->actualText().toStdString();
      EXPECT_TRUE(rings->balanceText().endsWith(language.hoursWord)) << rings->balanceText().toStdString();
    }
  }

  // The shortcut the hint names puts the keyboard into the box.
  window_->activateWindow();
  ASSERT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == window_.get(); }));
  QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : shell();
  QTest::keyClick(focus, Qt::Key_E, Qt::ControlModifier);
  EXPECT_TRUE(pumpUntil([&] { return search->hasFocus(); }));
}

// In the smallest window and in French, the keys' overview shows each of its columns whole: none
// lies beyond the table's right edge and each is wide enough for its title.
TEST_F(ShownLanguageRoad, TheKeyOverviewShowsEveryColumnInTheSmallestWindowInFrench) {
  ASSERT_NO_FATAL_FAILURE(openSignedIn());
  window_->setMinimumSize(WindowOptions::kMinWidth, WindowOptions::kMinHeight);
  window_->resize(WindowOptions::kMinWidth, WindowOptions::kMinHeight);
  ASSERT_NO_FATAL_FAILURE(chooseLanguage(QStringLiteral("fr")));
  ASSERT_TRUE(selectTab(AppTabId::keyManagement));
  KeyDataGrid* grid = nullptr;
  ASSERT_TRUE(pumpUntil(
      [&] {
        auto* overview = shownLanguageWidget<KeySummaryOverview>(shell());
        grid = overview ? overview->grid() : nullptr;
        return grid && grid->isVisible() && grid->model()->rowCount() > 0 && window_->width() == WindowOptions::kMinWidth;
      },
      15000));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QCoreApplication::processEvents();
  QHeaderView* header = grid->horizontalHeader();
  const QFontMetrics titles(grid->model()->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>());
  for (int column = 0; column < grid->model()->columnCount(); ++column) {
    const QString title = grid->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    SCOPED_TRACE(title.toStdString());
    EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column), grid->viewport()->width());
    EXPECT_GE(header->sectionSize(column), titles.horizontalAdvance(title) + 16);
  }
}

}  // namespace
}  // namespace velmora::test
