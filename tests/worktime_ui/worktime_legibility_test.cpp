// The work-time screens as a user meets them in a 1280 × 820 window and at the window's minimum
// width, in both themes: the main bar's date and view drop-down stand out from the bar, the entry
// dialog shows its "Eintragen" without scrolling and the time picker shows its confirm button.
// Measured on what is drawn (contrast of the ink against its background) and on the geometry.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QToolButton>

#include "app/app_start.h"
#include "core/providers/theme_provider.h"
#include "modules/worktime/presentation/command_bar/worktime_command_bars.h"
#include "modules/worktime/presentation/work_input/worktime_input_content.h"
#include "shared/controls/super_commandbar/super_commandbar.h"
#include "shared/controls/super_commandbar/widgets/super_commandbar_item.h"
#include "shared/controls/super_time_picker/super_time_picker.h"
#include "shared/dialogs/app_dialog.h"
#include "shared/theme/app_theme.h"
#include "support/screen_measures.h"
#include "support/screenshots.h"
#include "worktime_app_fixture.h"

namespace velmora::test {
namespace {

using Key = WorktimeMainCommandKey;

constexpr double kTextContrast = 4.5;
constexpr double kIconContrast = 3.0;

class WorktimeLegibilityRoad : public WorktimeAppFixture {
 protected:
  void useTheme(ThemeMode mode) {
    container().notifier(themeControllerProvider).setMode(mode);
    container().flush();
    QCoreApplication::processEvents();
  }

  SuperCommandbarItem* mainBarItem(Key key) const {
    auto* holder = shown<QWidget>(QStringLiteral("worktimeMainCommandBar"));
    auto* bar = holder ? holder->findChild<SuperCommandbar*>() : nullptr;
    SuperCommandbarItem* item = bar ? bar->itemFor(key) : nullptr;
    return item && item->isVisible() && item->control() && item->control()->isVisible() ? item : nullptr;
  }

  // Opens the entry dialog of the drawer's add action and waits for its loaded form.
  WorktimeInputContent* openHourForm() {
    QAbstractButton* add = nullptr;
    if (!pumpUntil([&] { return (add = button(QStringLiteral("Stundeneintrag hinzufügen"))) && add->isEnabled(); }))
      return nullptr;
    QTest::mouseClick(add, Qt::LeftButton);
    WorktimeInputContent* form = nullptr;
    if (!pumpUntil([&] { return (form = shownAnywhere<WorktimeInputContent>()) && form->isLoaded(); }))
      return nullptr;
    // The dialog settles its layout once shown.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    return form;
  }

  static void closeDialog(QWidget* dialog) {
    QPointer<QWidget> guard(dialog);
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return !guard || !guard->isVisible(); }));
  }
};

// The scroll area of a dialog: the part of it the user sees without scrolling is its viewport.
QScrollArea* dialogScrollArea(QWidget* dialog) { return dialog->findChild<QScrollArea*>(); }

// Whether `widget` lies wholly in the part of the dialog's scroll area shown now, and no scroll bar
// of that area is shown.
::testing::AssertionResult wholeWithoutScrolling(QWidget* widget, QWidget* dialog) {
  QScrollArea* scroll = dialogScrollArea(dialog);
  if (!scroll) return ::testing::AssertionFailure() << "the dialog has no body";
  const QRect shown = rectIn(scroll->viewport(), dialog).intersected(dialog->rect());
  const QRect at = rectIn(widget, dialog);
  if (!shown.contains(at))
    return ::testing::AssertionFailure() << "at " << at.x() << "," << at.y() << " " << at.width() << "x"
                                         << at.height() << ", the dialog shows " << shown.x() << "," << shown.y()
                                         << " " << shown.width() << "x" << shown.height();
  if (scroll->verticalScrollBar()->isVisible()) return ::testing::AssertionFailure() << "a vertical scroll bar shows";
  if (scroll->horizontalScrollBar()->isVisible())
    return ::testing::AssertionFailure() << "a horizontal scroll bar shows";
  return ::testing::AssertionSuccess();
}

const char* themeName(ThemeMode mode) { return mode == ThemeMode::dark ? "dark" : "light"; }

}  // namespace

// The date and the day/week drop-down of the main bar, in the theme the app opened with and after
// each switch: the text stands 4.5:1 from the bar, the drop-down's arrow 3:1.
TEST_F(WorktimeLegibilityRoad, TheMainBarsDateAndViewDropDownStandOutInBothThemes) {
  openWorktime();
  ASSERT_TRUE(pumpUntil([&] { return mainBarItem(Key::dayLabel) && mainBarItem(Key::toggleDayWeek); }));
  for (const ThemeMode mode : {ThemeMode::dark, ThemeMode::light, ThemeMode::dark}) {
    SCOPED_TRACE(themeName(mode));
    useTheme(mode);
    ASSERT_EQ(currentTheme().isDark(), mode == ThemeMode::dark);
    SuperCommandbarItem* date = nullptr;
    SuperCommandbarItem* view = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
      return (date = mainBarItem(Key::dayLabel)) && (view = mainBarItem(Key::toggleDayWeek));
    }));
    auto* label = qobject_cast<QLabel*>(date->control());
    auto* combo = qobject_cast<QComboBox*>(view->control());
    ASSERT_TRUE(label && combo);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Tag"));

    const QImage shot = window_->grab().toImage();
    EXPECT_GE(shownContrast(shot, label, window_.get()), kTextContrast) << label->text().toStdString();
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    option.frame = combo->hasFrame();
    option.currentText = combo->currentText();
    const QRect text = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    const QRect arrow = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo);
    EXPECT_GE(shownContrast(shot, combo, window_.get(), text), kTextContrast) << "the drop-down's text";
    EXPECT_GE(shownContrast(shot, combo, window_.get(), arrow), kIconContrast) << "the drop-down's arrow";
    // The list it opens writes its entries in the theme as well.
    const QPalette list = combo->view()->palette();
    EXPECT_GE(contrastRatio(list.color(QPalette::Active, QPalette::Text), list.color(QPalette::Active, QPalette::Base)),
              kTextContrast);
    saveScreenshot(window_.get(), QStringLiteral("worktime-main-bar-") + QString::fromLatin1(themeName(mode)));
  }
}

// The hour entry dialog at 1280 × 820 and at the window's minimum width shows the whole form with
// "Eintragen" without scrolling; its time picker shows the confirm button, which stands out.
TEST_F(WorktimeLegibilityRoad, TheEntryDialogAndItsTimePickerFitTheirWindows) {
  openWorktime();
  for (const int width : {1280, WindowOptions::kMinWidth}) {
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
      SCOPED_TRACE(QStringLiteral("%1 px, %2").arg(width).arg(QString::fromLatin1(themeName(mode))).toStdString());
      window_->resize(width, 820);
      useTheme(mode);
      WorktimeInputContent* form = openHourForm();
      ASSERT_NE(form, nullptr);
      QWidget* dialog = form->window();
      ASSERT_NE(dialog, window_.get());
      const QString suffix = QStringLiteral("-%1-%2").arg(width).arg(QString::fromLatin1(themeName(mode)));
      saveScreenshot(dialog, QStringLiteral("worktime-hour-dialog") + suffix);
      QPushButton* save = form->saveButton();
      ASSERT_TRUE(save && save->isVisible());
      EXPECT_EQ(save->text(), QStringLiteral("Eintragen"));
      EXPECT_TRUE(wholeWithoutScrolling(save, dialog)) << "Eintragen";
      EXPECT_GE(shownContrast(dialog->grab().toImage(), save, dialog), kTextContrast) << "Eintragen";

      // The picker of the first time field the form offers.
      QPushButton* field = nullptr;
      for (int which = 0; which < 4 && !field; ++which)
        if (QPushButton* candidate = form->timeButton(which); candidate && candidate->isVisible() && candidate->isEnabled())
          field = candidate;
      ASSERT_NE(field, nullptr);
      QTest::mouseClick(field, Qt::LeftButton);
      SuperTimePicker* picker = nullptr;
      ASSERT_TRUE(pumpUntil([&] { return (picker = shownAnywhere<SuperTimePicker>()) != nullptr; }));
      QWidget* pickerDialog = picker->window();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QCoreApplication::processEvents();
      saveScreenshot(pickerDialog, QStringLiteral("worktime-time-picker") + suffix);
      QToolButton* confirm = picker->confirmButton();
      ASSERT_TRUE(confirm && confirm->isVisible());
      EXPECT_TRUE(wholeWithoutScrolling(confirm, pickerDialog)) << "the confirm button";
      EXPECT_TRUE(pickerDialog->rect().contains(rectIn(confirm, pickerDialog)));
      const QImage pickerShot = pickerDialog->grab().toImage();
      EXPECT_GE(shownContrast(pickerShot, confirm, pickerDialog), kIconContrast) << "the confirm button's tick";
      for (TimeWheel* wheel : {picker->hourWheel(), picker->minuteWheel()})
        EXPECT_TRUE(wholeWithoutScrolling(wheel, pickerDialog)) << wheel->objectName().toStdString();
      closeDialog(pickerDialog);
      closeDialog(dialog);
    }
  }
}

}  // namespace velmora::test
