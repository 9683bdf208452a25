// Every tab of the rail as the user meets it, in both themes and the four languages, in a window of
// the default size and in one of the smallest size the application allows: each shows with its rail
// entry marked and labelled in the language picked, and a picture of the window is written to the
// build's "screenshots" folder ("<tab>-<theme>-<language>-<width>.png") for looking at. At the
// smallest size nothing of a tab is cut off at the window's edge. One sign-in per test; theme and
// language are switched in place as the user does (the title bar's theme button, the account
// menu's language chips).
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "app/app.h"
#include "app/app_start.h"
#include "app_road_fixture.h"
#include "core/providers/app_localizations_provider.h"
#include "core/providers/theme_provider.h"
#include "events/evening_overlap.h"
#include "core/services/grpc/helper/ui_dispatcher.h"
#include "core/shell/app_tab_items.h"
#include "core/shell/main_navigation.h"
#include "core/shell/main_shell.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/shell/titlebar/title_bar_right.h"
#include "modules/events/presentation/calendar/event_calendar_views.h"
#include "modules/events/presentation/calendar/event_calendar_widget.h"
#include "modules/events/state/events_calendar_controller.h"
#include "modules/events/state/events_main_provider.h"
#include "modules/key_management/presentation/drawer/key_management_drawer.h"
#include "modules/key_management/presentation/form/form_widgets/key_detail_summary.h"
#include "modules/key_management/presentation/form/key_management_form.h"
#include "modules/key_management/presentation/results/key_management_result_view.h"
#include "modules/key_management/state/key_management_drawer_notifier.h"
#include "modules/key_management/state/key_management_providers.h"
#include "modules/worktime/presentation/command_bar/worktime_command_bars.h"
#include "modules/worktime/presentation/work_input/worktime_input_content.h"
#include "platform/router/after_frame.h"
#include "platform/router/router.h"
#include "shared/components/elided_label.h"
#include "shared/controls/super_commandbar/super_commandbar.h"
#include "shared/controls/super_commandbar/widgets/overflow_menu_button.h"
#include "shared/controls/super_commandbar/widgets/super_commandbar_item.h"
#include "shared/theme/app_theme.h"
#include "support/screen_measures.h"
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

// The scroll area whose content `widget` is part of (it may lie beyond the area by design), the
// innermost one; none when it is not scrolled.
const QAbstractScrollArea* screensScrollingArea(const QWidget* widget, const QWidget* window) {
  for (const QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget()) {
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(up->parentWidget()); area && area->viewport() == up)
      return area;
  }
  return nullptr;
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

// The shown widgets of `window` that reach beyond its edges, or beyond the sides of a pane that
// scrolls only up and down (what else scrolls is left out), each named once: a widget whose parent
// is already named is left out.
QStringList screensCutWidgets(QWidget* window) {
  const QRect bounds = window->rect();
  QStringList cut;
  QSet<const QWidget*> named;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (widget->isWindow() || !widget->isVisibleTo(window) || widget->width() <= 0 || widget->height() <= 0)
      continue;
    if (const QAbstractScrollArea* area = screensScrollingArea(widget, window)) {
      if (area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) continue;
      const int left = widget->mapTo(area->viewport(), QPoint(0, 0)).x();
      if (left >= 0 && left + widget->width() <= area->viewport()->width()) continue;
    } else if (bounds.contains(screensRectIn(widget, window))) {
      continue;
    }
    named.insert(widget);
    bool parentNamed = false;
    for (const QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget())
      parentNamed = parentNamed || named.contains(up);
    if (!parentNamed) cut << screensDescribe(widget, window);
  }
  return cut;
}

// A choir's concert rehearsal over the parish assembly's evening (Thursday 15 January 2026, 19:30):
// two tiles side by side in the week and one cell holding both in the month.
constexpr int64_t kScreensRehearsal = 2001;
const QDate kScreensAssemblyDay(2026, 1, 15);

// What of `top`'s rendering does not stand out enough: each shown, enabled text (labels, buttons,
// fields, check boxes' captions) needs 4.5:1 against the colour around it (3:1 when large), each
// icon and control (a check box's box, a switch, an icon-only button) 3:1. Measured on the pixels as
// drawn: the background is the colour most of the widget's visible part has, the ink the contrast
// that at least a few of its pixels reach. A widget that draws nothing there is left out.
QStringList screensLowContrast(QWidget* top) {
  const QImage image = top->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const qreal ratio = image.devicePixelRatio();
  QStringList found;
  const auto visiblePart = [&](QWidget* widget, QRect part) {
    return test::areaInImage(widget, top, ratio, part & widget->visibleRegion().boundingRect());
  };
  const auto check = [&](QWidget* widget, QRect part, double needed, const char* what,
                         QColor background = {}) {
    const QRect area = visiblePart(widget, part);
    if (area.width() < 4 || area.height() < 4) return;
    const test::ShownInk shown = test::shownInk(image, area, background);
    if (shown.standingOut == 0 || shown.contrast >= needed) return;
    found << QStringLiteral("%1 %2 \"%3\": %4 on %5 = %6:1")
                 .arg(QString::fromLatin1(what), screensDescribe(widget, top),
                      widget->property("text").toString().left(40), shown.ink.name(), shown.background.name())
                 .arg(shown.contrast, 0, 'f', 2);
  };
  const auto textNeeds = [](const QWidget* widget) {
    const QFontInfo font(widget->font());
    return font.pixelSize() >= 24 || (font.bold() && font.pixelSize() >= 19) ? 3.0 : 4.5;
  };
  for (QWidget* widget : top->findChildren<QWidget*>()) {
    if (widget->window() != top || !widget->isVisible() || !widget->isEnabled()) continue;
    if (widget->visibleRegion().isEmpty()) continue;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      if (!label->pixmap().isNull())
        check(label, label->contentsRect(), 3.0, "icon");
      else if (!label->text().trimmed().isEmpty())
        check(label, label->contentsRect(), textNeeds(label), "text");
    } else if (auto* elided = qobject_cast<ElidedLabel*>(widget)) {
      if (!elided->text().trimmed().isEmpty()) check(elided, elided->rect(), textNeeds(elided), "text");
    } else if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
      auto* box = static_cast<QAbstractButton*>(widget);
      QStyleOptionButton option;
      option.initFrom(box);
      option.text = box->text();
      const bool radio = qobject_cast<QRadioButton*>(widget) != nullptr;
      const QRect indicator = box->style()->subElementRect(
          radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, box);
      // The box against what surrounds the whole control.
      const QColor around = test::shownInk(image, visiblePart(box, box->rect())).background;
      check(box, indicator, 3.0, "control", around);
      if (!box->text().trimmed().isEmpty()) {
        const QRect caption = box->style()->subElementRect(
            radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, box);
        check(box, caption, textNeeds(box), "text");
      }
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      if (!button->text().trimmed().isEmpty())
        check(button, button->rect().adjusted(2, 2, -2, -2), textNeeds(button), "text");
      else
        check(button, button->rect(), 3.0, button->icon().isNull() ? "control" : "icon");
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      if (!edit->text().isEmpty()) check(edit, edit->rect().adjusted(3, 3, -3, -3), textNeeds(edit), "text");
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      if (!combo->currentText().isEmpty())
        check(combo, combo->rect().adjusted(3, 3, -3, -3), textNeeds(combo), "text");
    }
  }
  return found;
}

// The controls under `area` the user cannot reach or read whole: cut off by a pane that does not
// scroll, lying sideways outside a scroll area that scrolls only up and down, or a button squeezed
// below the width of its caption.
QStringList screensOutOfReach(QWidget* area, QWidget* top) {
  QStringList found;
  for (QWidget* widget : area->findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(top) || widget->width() <= 0 || widget->height() <= 0) continue;
    const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                         qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractScrollArea*>(widget);
    if (!control) continue;
    // Inside a list, grid or tree the view itself scrolls to it.
    bool inView = false;
    for (QWidget* up = widget->parentWidget(); up && up != top; up = up->parentWidget())
      inView = inView || qobject_cast<QAbstractItemView*>(up);
    if (inView) continue;
    for (QWidget* up = widget->parentWidget(); up && up != top; up = up->parentWidget()) {
      const QRect rect(widget->mapTo(up, QPoint(0, 0)), widget->size());
      auto* scroll = qobject_cast<QAbstractScrollArea*>(up->parentWidget());
      if (scroll && scroll->viewport() == up) {
        const int offset = scroll->horizontalScrollBar() ? scroll->horizontalScrollBar()->value() : 0;
        if (scroll->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
            (rect.left() + offset < -1 || rect.right() + offset > up->width() + 1))
          found << QStringLiteral("beyond the sideways edge of %1: %2")
                       .arg(screensDescribe(scroll, top), screensDescribe(widget, top));
        break;
      }
      if (!up->rect().adjusted(-1, -1, 1, 1).contains(rect)) {
        found << QStringLiteral("cut by %1: %2").arg(screensDescribe(up, top), screensDescribe(widget, top));
        break;
      }
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget);
        button && !button->text().isEmpty() && button->width() + 2 < button->sizeHint().width())
      found << QStringLiteral("squeezed to %1 of %2: %3")
                   .arg(button->width())
                   .arg(button->sizeHint().width())
                   .arg(screensDescribe(button, top) + QStringLiteral(" \"") + button->text() +
                        QLatin1Char('"'));
  }
  return found;
}

class AppScreens : public test::AppRoadFixture {
 protected:
  void SetUp() override {
    AppRoadFixture::SetUp();
    storeTokensOf(QStringLiteral("anna.muster"));
    velmora::test::addEveningRehearsal(backend(), kScreensRehearsal);
  }

  // Signed in, each tab visited once (its first load is not part of what is looked at), and the
  // window's lower limit as at the application's start. The calendar shows the week of the
  // overlapping evening, and key management a chosen key set.
  void openSignedIn() {
    openApp();
    ASSERT_TRUE(pumpUntil([&] { return shellFrameShown() && shell()->activeTenantId().has_value(); }, 15000));
    window_->setMinimumSize(smallest());
    ASSERT_EQ(shell()->visibleTabs().size(), 6u);
    for (int index = 0; index < static_cast<int>(shell()->visibleTabs().size()); ++index)
      ASSERT_NO_FATAL_FAILURE(openTab(index));
    ASSERT_NO_FATAL_FAILURE(showOverlappingEvening());
    ASSERT_NO_FATAL_FAILURE(chooseKeySet());
  }

  int tabIndex(AppTabId tab) const {
    const std::vector<AppTabId> tabs = shell()->visibleTabs();
    return static_cast<int>(std::find(tabs.begin(), tabs.end(), tab) - tabs.begin());
  }
  template <typename W>
  W* shown() const {
    for (W* widget : root_->findChildren<W*>())
      if (widget->isVisible()) return widget;
    return nullptr;
  }
  EventsCalendarController* calendar() {
    return container().read(calendarControllerProvider(*shell()->activeTenantId())).get();
  }

  void showOverlappingEvening() {
    ASSERT_NO_FATAL_FAILURE(openTab(tabIndex(AppTabId::events)));
    const int64_t tenant = *shell()->activeTenantId();
    ASSERT_TRUE(pumpUntil(
        [&] {
          const auto state = container().read(eventsMainProvider(tenant));
          return shown<EventCalendarWidget>() && state.valueOrNull() &&
                 !state.valueOrNull()->appointments.empty();
        },
        15000));
    calendar()->setView(CalendarViewType::week);
    calendar()->pickDate(kScreensAssemblyDay);
    ASSERT_TRUE(pumpUntil([&] {
      auto* widget = shown<EventCalendarWidget>();
      return widget && !widget->timeGridView()->tileRect(kScreensRehearsal, kScreensAssemblyDay).isEmpty();
    }));
    ASSERT_NO_FATAL_FAILURE(showCalendarView(CalendarViewType::week));
  }
  // The calendar in the view, once it is drawn; the week wheeled to the overlapping evening, as
  // the user does to reach it.
  void showCalendarView(CalendarViewType type) {
    calendar()->setView(type);
    EventCalendarView* view = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
      auto* widget = shown<EventCalendarWidget>();
      view = widget ? widget->currentView() : nullptr;
      return view && view->isVisible() && !view->shownTiles().empty();
    }));
    for (int turn = 0; turn < 60 && type == CalendarViewType::week; ++turn) {
      const QRectF tile = view->tileRect(kScreensRehearsal, kScreensAssemblyDay);
      if (tile.isEmpty() || QRectF(view->viewport()->rect()).contains(tile.center())) break;
      const QPointF at = view->viewport()->rect().center();
      QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(),
                        QPoint(0, tile.center().y() < at.y() ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(view->viewport(), &wheel);
    }
    settle();
  }

  // The first key set chosen in the drawer: its summary with rooms and history.
  void chooseKeySet() {
    ASSERT_NO_FATAL_FAILURE(openTab(tabIndex(AppTabId::keyManagement)));
    KeyManagementDrawer* drawer = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&] { return (drawer = shown<KeyManagementDrawer>()) && drawer->tileModel()->rowCount() > 0; },
        15000));
    // The first key set with distributions.
    int row = 0;
    while (row < drawer->tileModel()->rowCount() && drawer->tileModel()->rowAt(row)->counts.total == 0) ++row;
    ASSERT_LT(row, drawer->tileModel()->rowCount());
    const QModelIndex tile = drawer->tileModel()->index(row);
    ASSERT_TRUE(pumpUntil([&] { return !drawer->tileList()->visualRect(tile).isEmpty(); }));
    QTest::mouseClick(drawer->tileList()->viewport(), Qt::LeftButton, {},
                      drawer->tileList()->visualRect(tile).center());
    ASSERT_TRUE(pumpUntil([&] { return shown<KeyDetailSummary>() != nullptr; }, 15000));
    settle();
  }
  // The chosen key set's first distribution, its card clicked: the form.
  void openDistribution() {
    KeyManagementResultView* cards = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&] { return (cards = shown<KeyManagementResultView>()) && cards->cardModel()->rowCount() > 0; },
        15000));
    const QModelIndex card = cards->cardModel()->index(0);
    ASSERT_TRUE(pumpUntil([&] { return !cards->cardList()->visualRect(card).isEmpty(); }));
    QTest::mouseClick(cards->cardList()->viewport(), Qt::LeftButton, {},
                      cards->cardList()->visualRect(card).center());
    ASSERT_TRUE(pumpUntil([&] { return shown<KeyDistributionForm>() != nullptr; }, 15000));
    settle();
  }
  // The form's buttons whose caption reaches beyond the left or right edge of the pane it scrolls in.
  QStringList formButtonsCutSideways() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QStringList cut;
    auto* form = shown<KeyDistributionForm>();
    auto* scroll = form ? qobject_cast<QAbstractScrollArea*>(form->parentWidget()->parentWidget()) : nullptr;
    if (!scroll) return {QStringLiteral("no form in a scrolling pane")};
    const QRect pane = test::rectIn(scroll->viewport(), window_.get());
    for (QPushButton* button : form->findChildren<QPushButton*>()) {
      if (!button->isVisibleTo(form) || button->text().isEmpty()) continue;
      // The caption: the button less its horizontal padding of 16.
      const QRect at = test::rectIn(button, window_.get()).adjusted(16, 0, -16, 0);
      if (at.left() < pane.left() || at.right() > pane.right())
        cut << screensDescribe(button, window_.get()) + QStringLiteral(" \"") + button->text() +
                   QStringLiteral("\" beyond the pane at ") + QString::number(pane.left()) + QLatin1Char('-') +
                   QString::number(pane.right());
    }
    return cut;
  }
  // The form's fields and buttons that do not lie whole within the width of the pane it scrolls in,
  // as the pane shows it now.
  QStringList formControlsOutsideThePane() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto* form = shown<KeyDistributionForm>();
    auto* scroll = form ? qobject_cast<QAbstractScrollArea*>(form->parentWidget()->parentWidget()) : nullptr;
    if (!scroll) return {QStringLiteral("no form in a scrolling pane")};
    const QRect pane = test::rectIn(scroll->viewport(), window_.get());
    QStringList outside;
    for (QWidget* control : form->findChildren<QWidget*>()) {
      const bool field = qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control) ||
                         qobject_cast<QComboBox*>(control) || qobject_cast<QPlainTextEdit*>(control);
      if (!field || !control->isVisibleTo(form) || control->width() <= 0) continue;
      bool inView = false;  // a grid's own cells scroll with the grid
      for (QWidget* up = control->parentWidget(); up && up != form; up = up->parentWidget())
        inView = inView || qobject_cast<QAbstractItemView*>(up);
      if (inView) continue;
      const QRect at = test::rectIn(control, window_.get());
      if (at.left() < pane.left() || at.right() > pane.right())
        outside << screensDescribe(control, window_.get()) + QStringLiteral(" beyond the pane at ") +
                       QString::number(pane.left()) + QLatin1Char('-') + QString::number(pane.right());
    }
    return outside;
  }
  // Back to the key set's summary (as choosing the key set again does).
  void backToKeySet() {
    const int64_t tenant = *shell()->activeTenantId();
    const auto state = container().read(keyManagementDrawerProvider(tenant));
    ASSERT_TRUE(state.valueOrNull() && state.valueOrNull()->selectedKey);
    container().notifier(keyManagementDrawerProvider(tenant)).selectKey(state.valueOrNull()->selectedKey);
    ASSERT_TRUE(pumpUntil([&] { return shown<KeyDetailSummary>() != nullptr; }, 15000));
    settle();
  }

  // The work-time tab's new hour entry: its dialog, loaded.
  WorktimeInputContent* openEntryDialog() {
    if (!openTabOk(tabIndex(AppTabId::worktime))) return nullptr;
    QAbstractButton* add = nullptr;
    const bool found = pumpUntil([&] {
      for (SuperCommandbar* bar : window_->findChildren<SuperCommandbar*>()) {
        if (!bar->isVisible()) continue;
        SuperCommandbarItem* item = bar->itemFor(WorktimeDrawerCommandKey::addHour);
        if (item && (add = qobject_cast<QAbstractButton*>(item->control())) && add->isVisible() &&
            add->isEnabled())
          return true;
      }
      return false;
    });
    if (!found) return nullptr;
    QTest::mouseClick(add, Qt::LeftButton);
    WorktimeInputContent* form = nullptr;
    pumpUntil([&] {
      form = nullptr;
      for (QWidget* top : QApplication::topLevelWidgets())
        for (auto* content : top->findChildren<WorktimeInputContent*>())
          if (content->isVisible() && content->isLoaded()) form = content;
      return form != nullptr;
    });
    if (form) settle();
    return form;
  }
  // Closes the dialog with Escape, as the user does.
  void closeDialog(QWidget* dialog) {
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return !dialog->isVisible(); }));
  }
  static QSize smallest() { return QSize(WindowOptions::kMinWidth, WindowOptions::kMinHeight); }
  void resizeWindow(const QSize& size) {
    window_->resize(size);
    ASSERT_TRUE(pumpUntil([&] { return window_->size() == size; }))
        << window_->width() << "x" << window_->height();
  }

  // Every shown label's text fits its height: none is cut at its foot.
  static void expectTextsWhole(QWidget* top) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QStringList cut = test::textsCutAtTheirFoot(top);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("\n")).toStdString();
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

  bool openTabOk(int index) {
    openTab(index);
    return !::testing::Test::HasFatalFailure();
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
          if (tabs[static_cast<size_t>(index)] == AppTabId::events) {
            ASSERT_NO_FATAL_FAILURE(showCalendarView(CalendarViewType::week));
          }
          // The rail speaks the language picked (a label may wrap onto a second line).
          const AppLocalizations* l10n = container().read(appLocalizationsProvider);
          EXPECT_EQ(shell()->navigation()->button(index)->text().replace(QLatin1Char('\n'), QLatin1Char(' ')),
                    localizedTabLabel(*l10n, tabs[static_cast<size_t>(index)]));
          ASSERT_NO_FATAL_FAILURE(test::saveScreenshot(window_.get(), name));
          expectTextsWhole(window_.get());
          if (tabs[static_cast<size_t>(index)] == AppTabId::keyManagement) {
            // The chosen key set's distribution in the form too, then back to the key set.
            ASSERT_NO_FATAL_FAILURE(openDistribution());
            ASSERT_NO_FATAL_FAILURE(test::saveScreenshot(window_.get(), name + QStringLiteral("-form")));
            expectTextsWhole(window_.get());
            ASSERT_NO_FATAL_FAILURE(backToKeySet());
          }
          if (tabs[static_cast<size_t>(index)] == AppTabId::events) {
            // The month of the overlapping evening too, then back to its week.
            ASSERT_NO_FATAL_FAILURE(showCalendarView(CalendarViewType::month));
            ASSERT_NO_FATAL_FAILURE(test::saveScreenshot(window_.get(), name + QStringLiteral("-month")));
            expectTextsWhole(window_.get());
          }
        }
        // A dialog open over the window: the new hour entry.
        WorktimeInputContent* entry = openEntryDialog();
        ASSERT_NE(entry, nullptr);
        QWidget* dialog = entry->window();
        ASSERT_NO_FATAL_FAILURE(test::saveScreenshot(
            dialog, QStringLiteral("dialog-%1-%2-%3")
                        .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"), language)
                        .arg(size.width())));
        expectTextsWhole(dialog);
        ASSERT_NO_FATAL_FAILURE(closeDialog(dialog));
      }
    }
  }
}

// Key management in a window of the default and of the smallest size, in both themes: with a key
// set chosen and with one of its distributions in the form, every button, field and list of the
// drawer, the cards, the page and the command bars can be reached (the page scrolls where it must)
// and no button is squeezed below its caption.
TEST_F(AppScreens, KeyManagementKeepsEveryControlInReachAtTheDefaultAndTheSmallestSize) {
  ASSERT_NO_FATAL_FAILURE(openSignedIn());
  const int keys = tabIndex(AppTabId::keyManagement);
  const auto outOfReach = [&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QStringList found;
    for (QWidget* area : root_->findChildren<QWidget*>()) {
      if (!area->isVisible()) continue;
      if (qobject_cast<KeyManagementDrawer*>(area) || qobject_cast<KeyManagementResultView*>(area) ||
          qobject_cast<KeyManagementPage*>(area) || qobject_cast<SuperCommandbar*>(area))
        found << screensOutOfReach(area, window_.get());
    }
    return found;
  };
  for (const bool dark : {false, true}) {
    ASSERT_NO_FATAL_FAILURE(switchTheme(dark));
    for (const QSize& size : {QSize(WindowOptions::kWidth, WindowOptions::kHeight), smallest()}) {
      ASSERT_NO_FATAL_FAILURE(resizeWindow(size));
      const QString name = QStringLiteral("keys-reach-%1-%2")
                               .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))
                               .arg(size.width());
      SCOPED_TRACE(name.toStdString());
      ASSERT_NO_FATAL_FAILURE(openTab(keys));
      const QStringList summary = outOfReach();
      EXPECT_TRUE(summary.isEmpty()) << "key set: " << summary.join(QStringLiteral("\n")).toStdString();
      ASSERT_NO_FATAL_FAILURE(test::saveScreenshot(window_.get(), name));
      ASSERT_NO_FATAL_FAILURE(openDistribution());
      const QStringList form = outOfReach();
      EXPECT_TRUE(form.isEmpty()) << "form: " << form.join(QStringLiteral("\n")).toStdString();
      // The captions of the form's buttons show in its pane without scrolling sideways (its sideways
      // scroll bar may lie below the fold of a window of the smallest height).
      const QStringList buttonsCut = formButtonsCutSideways();
      EXPECT_TRUE(buttonsCut.isEmpty()) << buttonsCut.join(QStringLiteral("\n")).toStdString();
      ASSERT_NO_FATAL_FAILURE(test::saveScreenshot(window_.get(), name + QStringLiteral("-form")));
      ASSERT_NO_FATAL_FAILURE(backToKeySet());
    }
  }
}

// In the dark theme, at the default and the smallest size, every text the tabs show stands out from
// its background by 4.5:1 and every icon and control by 3:1, measured on the rendered pixels of
// each tab (the calendar's week and month, the key form of a chosen key set) and of an open dialog.
// The theme is switched in place after the tabs were first drawn light, as the user does.
TEST_F(AppScreens, InTheDarkThemeEveryTextIconAndControlStandsOut) {
  ASSERT_NO_FATAL_FAILURE(openSignedIn());
  ASSERT_NO_FATAL_FAILURE(switchTheme(true));
  const std::vector<AppTabId> tabs = shell()->visibleTabs();
  for (const QSize& size : {QSize(WindowOptions::kWidth, WindowOptions::kHeight), smallest()}) {
    ASSERT_NO_FATAL_FAILURE(resizeWindow(size));
    for (int index = 0; index < static_cast<int>(tabs.size()); ++index) {
      const QString name =
          screensTabName(tabs[static_cast<size_t>(index)]) + QLatin1Char('-') + QString::number(size.width());
      SCOPED_TRACE(name.toStdString());
      ASSERT_NO_FATAL_FAILURE(openTab(index));
      if (tabs[static_cast<size_t>(index)] == AppTabId::events) {
        ASSERT_NO_FATAL_FAILURE(showCalendarView(CalendarViewType::week));
      }
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      const QStringList low = screensLowContrast(window_.get());
      EXPECT_TRUE(low.isEmpty()) << low.join(QStringLiteral("\n")).toStdString();
      if (tabs[static_cast<size_t>(index)] == AppTabId::keyManagement) {
        ASSERT_NO_FATAL_FAILURE(openDistribution());
        const QStringList form = screensLowContrast(window_.get());
        EXPECT_TRUE(form.isEmpty()) << "form: " << form.join(QStringLiteral("\n")).toStdString();
        ASSERT_NO_FATAL_FAILURE(backToKeySet());
      }
      if (tabs[static_cast<size_t>(index)] == AppTabId::events) {
        ASSERT_NO_FATAL_FAILURE(showCalendarView(CalendarViewType::month));
        const QStringList month = screensLowContrast(window_.get());
        EXPECT_TRUE(month.isEmpty()) << "month: " << month.join(QStringLiteral("\n")).toStdString();
      }
    }
    WorktimeInputContent* entry = openEntryDialog();
    ASSERT_NE(entry, nullptr);
    QWidget* dialog = entry->window();
    const QStringList low = screensLowContrast(dialog);
    EXPECT_TRUE(low.isEmpty()) << "dialog: " << low.join(QStringLiteral("\n")).toStdString();
    ASSERT_NO_FATAL_FAILURE(closeDialog(dialog));
  }
}

// In a window of the smallest size, in every language, nothing of a tab's page reaches beyond the
// window's edges (a pane cut off there cannot be scrolled to): each tab as it first shows, the
// calendar's week and month, and key management with a key set chosen and with one of its
// distributions in the form, whose fields and buttons all show within its pane.
TEST_F(AppScreens, AtTheSmallestSizeNothingOfATabIsCutOff) {
  ASSERT_NO_FATAL_FAILURE(openSignedIn());
  ASSERT_NO_FATAL_FAILURE(resizeWindow(smallest()));
  const std::vector<AppTabId> tabs = shell()->visibleTabs();
  const auto expectNothingCut = [&](const char* state) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QStringList cut = screensCutWidgets(window_.get());
    EXPECT_TRUE(cut.isEmpty()) << state << ": " << cut.join(QStringLiteral("; ")).toStdString();
  };
  for (const QString& language : {QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("it")}) {
    ASSERT_NO_FATAL_FAILURE(chooseLanguage(language));
    for (int index = 0; index < static_cast<int>(tabs.size()); ++index) {
      const QString name = screensTabName(tabs[static_cast<size_t>(index)]) + QLatin1Char('-') + language;
      SCOPED_TRACE(name.toStdString());
      ASSERT_NO_FATAL_FAILURE(openTab(index));
      expectNothingCut("first shown");
      if (tabs[static_cast<size_t>(index)] == AppTabId::events) {
        ASSERT_NO_FATAL_FAILURE(showCalendarView(CalendarViewType::week));
        expectNothingCut("week");
        ASSERT_NO_FATAL_FAILURE(showCalendarView(CalendarViewType::month));
        expectNothingCut("month");
        ASSERT_NO_FATAL_FAILURE(showCalendarView(CalendarViewType::week));
      }
      if (tabs[static_cast<size_t>(index)] == AppTabId::keyManagement) {
        ASSERT_NO_FATAL_FAILURE(openDistribution());
        expectNothingCut("form");
        const QStringList outside = formControlsOutsideThePane();
        EXPECT_TRUE(outside.isEmpty()) << outside.join(QStringLiteral("\n")).toStdString();
        ASSERT_NO_FATAL_FAILURE(backToKeySet());
      }
    }
  }
}

// The overflow buttons ("more") of the command bars show their dots alone: no drop-down arrow of
// a menu button under them (the drawer's bar of the calendar, the documents' bar at the smallest
// size), in both themes. Each is drawn as it would be without a menu.
TEST_F(AppScreens, OverflowButtonsShowNoMenuArrow) {
  ASSERT_NO_FATAL_FAILURE(openSignedIn());
  ASSERT_NO_FATAL_FAILURE(resizeWindow(smallest()));
  const std::vector<AppTabId> tabs = shell()->visibleTabs();
  for (const bool dark : {false, true}) {
    ASSERT_NO_FATAL_FAILURE(switchTheme(dark));
    int seen = 0;
    for (int index = 0; index < static_cast<int>(tabs.size()); ++index) {
      SCOPED_TRACE(screensTabName(tabs[static_cast<size_t>(index)]).toStdString() +
                   (dark ? "-dark" : "-light"));
      ASSERT_NO_FATAL_FAILURE(openTab(index));
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      // The documents' main bar folds its last actions into its menu at this size.
      const AppTabId tab = tabs[static_cast<size_t>(index)];
      if (tab == AppTabId::documents || tab == AppTabId::events) {
        EXPECT_TRUE(pumpUntil([&] { return shown<OverflowMenuButton>() != nullptr; }));
      }
      for (OverflowMenuButton* button : window_->findChildren<OverflowMenuButton*>()) {
        if (!button->isVisible()) continue;
        ++seen;
        const QImage shown = button->grab().toImage();
        QMenu* menu = button->menu();
        button->setMenu(nullptr);
        const QImage plain = button->grab().toImage();
        button->setMenu(menu);
        EXPECT_TRUE(shown == plain) << screensDescribe(button, window_.get()).toStdString();
      }
    }
    // The calendar's drawer and the documents' main bar have one each.
    EXPECT_GE(seen, 2);
  }
}

}  // namespace
