// The dialogs and the licences page of the signed-in client, used as a person would: every way out
// of a dialog leaves the shell taking input again, also when the command behind the answer fails,
// and the licences page keeps the title bar and leads back.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include "app_road_fixture.h"
#include "core/config/app_info.h"
#include "core/providers/super_global_provider.h"
#include "core/shell/app_message/app_message_card.h"
#include "core/shell/app_message/app_message_provider.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "features/help/licenses_page.h"
#include "features/person_search/presentation/person_search_dialog.h"
#include "modules/documents/presentation/folder_rights/folder_rights_dialog.h"
#include "modules/events/presentation/appointment_input/appointment_input_dialog.h"
#include "modules/events/presentation/calendar/event_calendar_views.h"
#include "modules/events/presentation/calendar/event_calendar_widget.h"
#include "modules/events/state/events_calendar_controller.h"
#include "modules/events/state/events_main_provider.h"
#include "support/wheel_until_visible.h"
#include "core/shell/titlebar/title_bar_right.h"
#include "modules/documents/presentation/command_bar/document_command_bars.h"
#include "modules/events/presentation/main/events_main_commandbar.h"
#include "modules/worktime/presentation/widgets/worktime_project_selector.h"
#include "shared/controls/super_commandbar/super_commandbar.h"
#include "shared/controls/super_commandbar/widgets/super_commandbar_item.h"
#include "shared/dialogs/app_dialog.h"
#include "shared/dialogs/confirmation_dialog.h"
#include "support/desktop_windows.h"
#include "shared/virtual_timers.h"
#include "support/widget_births.h"
#include "features/person_search/presentation/widgets/person_search_result_tile.h"
#include "platform/router/router.h"
#include "shared/components/elided_label.h"
#include "testing/fake_backend/action_registry.h"
#include "testing/fake_backend/data_store.h"
#include "worktime.pb.h"

namespace velmora::test::dialog_road {
namespace {

constexpr int64_t kSearchTenant = 101;

// A click through the window system, as a person's: it reaches `button` only when no modal
// dialog blocks its window.
bool clickReaches(QAbstractButton* button) {
  QSignalSpy clicked(button, &QAbstractButton::clicked);
  QWidget* window = button->window();
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                    button->mapTo(window, button->rect().center()));
  QCoreApplication::processEvents();
  return clicked.count() == 1;
}

class DialogRoad : public AppRoadFixture {
 protected:
  void TearDown() override {
    window_.reset();
    AppRoadFixture::TearDown();
  }

  // Signed in from stored tokens, on the shell's frame.
  void openSignedIn() {
    storeTokensOf(QStringLiteral("anna.muster"));
    openApp();
    ASSERT_TRUE(pumpUntil(
        [&] { return shellFrameShown() && shell()->activeTenantId() && shellButton() && shellButton()->isVisible(); },
        15000));
  }

  // A button of the shell that a person could click: the first tab of the rail.
  QAbstractButton* shellButton() const {
    const auto tabs = shell()->findChildren<QToolButton*>(QRegularExpression(QStringLiteral("^navTab_")));
    return tabs.isEmpty() ? nullptr : tabs.first();
  }

  QList<QDialog*> visibleDialogs() const {
    QList<QDialog*> shown;
    for (QDialog* dialog : window_->findChildren<QDialog*>()) {
      if (dialog->isVisible()) shown << dialog;
    }
    return shown;
  }

  // The window is free again: nothing modal in front of it, and a click on the shell gets there.
  void expectWindowTakesInput() {
    EXPECT_TRUE(visibleDialogs().isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    QAbstractButton* button = shellButton();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(clickReaches(button));
  }
};

// The running timer of yesterday that the shell asks about at the start.
worktime::ProtoLiveTimer timerOfYesterday() {
  const ZoneTime start = AppTime::combineDateAndTime(AppTime::now().date().addDays(-1), TimeOfDay{10, 0});
  worktime::ProtoLiveTimer timer;
  timer.set_id(31);
  timer.set_userid(4711);
  timer.set_projectstructureid(11);
  timer.set_projectsegementid(21);
  timer.set_projectarticleid(41);
  timer.mutable_starttimeutc()->set_seconds(start.millisecondsSinceEpoch() / 1000);
  timer.set_note("Predigt");
  timer.set_isrunning(true);
  return timer;
}

TEST_F(DialogRoad, TheForgottenClockOutQuestionLeavesTheShellUsableWhicheverWayItEnds) {
  const auto clickText = [](const char* text) {
    return [text](QDialog* d) {
      for (QPushButton* b : d->findChildren<QPushButton*>()) {
        if (b->text() == QString::fromUtf8(text)) QTest::mouseClick(b, Qt::LeftButton);
      }
    };
  };
  struct Case {
    const char* name;
    std::function<void(QDialog*)> leave;
    bool failingFinish;
    bool timerStays;  // the recording is still in the backend afterwards
  } cases[] = {
      {"discard", clickText("Erfassung verwerfen"), false, false},
      {"clock out", clickText("Ausstempeln vergessen"), false, false},
      {"clock out, and the booking fails", clickText("Ausstempeln vergessen"), true, true},
      {"header close button",
       [](QDialog* d) {
         QTest::mouseClick(d->findChild<QAbstractButton*>(QStringLiteral("dialogClose")), Qt::LeftButton);
       },
       false, true},
      {"Escape", [](QDialog* d) { QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape); },
       false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int tenant : {101, 102}) {
      backend().store().put(tenant, QStringLiteral("liveTimers"),
                            QJsonArray{fake::reply::toJson(timerOfYesterday())});
    }
    backend().faults().clearAll();
    if (c.failingFinish) {
      fake::ActionFault refused;
      refused.errorCode = communicator::VALIDATION_FAILED;
      refused.errorMessage = "Buchung abgelehnt";
      backend().faults().setActionFault(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER, refused);
    }
    const auto finishCalls = [&] {
      return backend().recorder().callsWithAction(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER).size();
    };
    const std::size_t finishedBefore = finishCalls();
    openSignedIn();
    const int tenant = static_cast<int>(*shell()->activeTenantId());
    QPointer<QDialog> dialog;
    ASSERT_TRUE(pumpUntil(
        [&] {
          const auto shown = visibleDialogs();
          dialog = shown.isEmpty() ? nullptr : shown.last();
          return dialog && dialog->windowTitle() == QStringLiteral("Laufender Timer vom Vortag");
        },
        15000));
    EXPECT_FALSE(clickReaches(shellButton()));  // the question holds the window until it is answered

    c.leave(dialog);
    ASSERT_TRUE(pumpUntil([&] { return !dialog || !dialog->isVisible(); }));
    if (c.failingFinish) {
      // The refusal is reported to the user; that does not hold the window either.
      EXPECT_TRUE(pumpUntil([&] { return finishCalls() > finishedBefore; }, 10000));
      EXPECT_TRUE(pumpUntil(
          [&] {
            const auto error = container().read(errorBusProvider);
            return error && error->message.contains(QStringLiteral("Buchung abgelehnt"));
          },
          10000));
    }
    if (c.timerStays) {
      // Nothing the user had is lost: the recording is still there, also after a refused booking.
      EXPECT_FALSE(backend().store().records(tenant, QStringLiteral("liveTimers")).isEmpty());
    } else {
      EXPECT_TRUE(pumpUntil(
          [&] { return backend().store().records(tenant, QStringLiteral("liveTimers")).isEmpty(); }, 10000));
    }
    expectWindowTakesInput();
    window_.reset();
    backend().faults().clearAll();
    GrpcCallRegister::cancelAll(false);
    pumpUntil([] { return GrpcCallRegister::openCount() == 0; }, 10000);
  }
}

TEST_F(DialogRoad, ThePersonSearchOverTheShellClosesEveryWay) {
  openSignedIn();
  struct Case {
    const char* name;
    bool failingDetails;
    std::function<void(PersonSearchDialog*)> leave;
    bool chosen;
  };
  const auto tile = [](PersonSearchDialog* dialog, const QString& title) -> PersonSearchResultTile* {
    for (PersonSearchResultTile* t : dialog->tiles())
      if (t->titleLabel()->text() == title) return t;
    return nullptr;
  };
  const auto choosePeter = [&](PersonSearchDialog* dialog) {
    ASSERT_TRUE(pumpUntil([&] { return tile(dialog, QStringLiteral("Peter Meier")) != nullptr; }));
    QTest::mouseClick(tile(dialog, QStringLiteral("Peter Meier")), Qt::LeftButton);
  };
  const Case cases[] = {
      {"a person chosen", false, choosePeter, true},
      {"close button", false,
       [](PersonSearchDialog* d) { QTest::mouseClick(d->closeButton(), Qt::LeftButton); }, false},
      {"Escape", false, [](PersonSearchDialog* d) { QTest::keyClick(d->input(), Qt::Key_Escape); }, false},
      {"window close", false, [](PersonSearchDialog* d) { d->close(); }, false},
      {"details fail to load, then the close button", true,
       [&](PersonSearchDialog* d) {
         choosePeter(d);
         ASSERT_TRUE(pumpUntil([&] { return d->content() == PersonSearchDialog::Content::error; }));
         EXPECT_TRUE(d->isVisible());
         QTest::mouseClick(d->closeButton(), Qt::LeftButton);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend().faults().clearAll();
    if (c.failingDetails) {
      fake::ActionFault missing;
      missing.errorCode = communicator::DATA_NOT_FOUND;
      missing.errorMessage = "kein Haushalt";
      backend().faults().setActionFault(communicator::MEM_QUERY_FAMILY_BY_KEY, missing);
    }
    auto task = showPersonSearchDialog(shell(), QStringLiteral("Peter Meier"), kSearchTenant);
    QPointer<PersonSearchDialog> dialog = window_->findChild<PersonSearchDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return dialog->isVisible(); }));
    c.leave(dialog);
    ASSERT_TRUE(pumpUntil([&] { return task.isReady(); }, 30000));
    const auto selection = QCoro::waitFor(std::move(task));
    EXPECT_EQ(selection.has_value(), c.chosen);
    EXPECT_TRUE(!dialog || !dialog->isVisible());
    expectWindowTakesInput();
    delete dialog.data();
  }
}

// Over the shell the person search takes the height its rules give for the window: its 420 high
// list where the window leaves room, else 82 % of the window's height with the list giving way,
// and its last hit can always be scrolled fully into view.
TEST_F(DialogRoad, ThePersonSearchOverTheShellTakesTheHeightTheWindowAllows) {
  openSignedIn();
  // The host's lower limit for the window, so that its lowest height can be tried.
  window_->setMinimumSize(1050, 600);
  const struct {
    int windowHeight;
    bool fullList;
  } cases[] = {{820, true}, {600, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.windowHeight);
    window_->resize(1280, c.windowHeight);
    ASSERT_TRUE(pumpUntil([&] { return window_->height() == c.windowHeight; }));
    auto task = showPersonSearchDialog(shell(), QStringLiteral("er"), kSearchTenant);
    QPointer<PersonSearchDialog> dialog = window_->findChild<PersonSearchDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(pumpUntil([&] {
      return dialog->isVisible() && dialog->content() == PersonSearchDialog::Content::results &&
             !dialog->controller()->isLoading();
    }));
    ASSERT_GE(dialog->tiles().size(), 6) << "enough hits to scroll";
    QWidget* viewport = dialog->tiles().back()->parentWidget()->parentWidget();
    auto* list = qobject_cast<QAbstractScrollArea*>(viewport->parentWidget());
    ASSERT_NE(list, nullptr);
    const int allowed = static_cast<int>(c.windowHeight * 0.82);
    EXPECT_LE(dialog->height(), allowed);
    if (c.fullList) {
      EXPECT_EQ(list->height(), 420);
      EXPECT_LT(dialog->height(), allowed);
    } else {
      EXPECT_EQ(dialog->height(), allowed) << "the window leaves room for more";
      EXPECT_LT(list->height(), 420);
    }

    // To the last hit by keyboard: it scrolls fully into view, inside the dialog.
    QTest::keyClick(dialog->input(), Qt::Key_Down);
    while (QApplication::focusWidget() != dialog->tiles().back()) {
      QWidget* before = QApplication::focusWidget();
      QTest::keyClick(before, Qt::Key_Down);
      ASSERT_NE(QApplication::focusWidget(), before);
    }
    PersonSearchResultTile* last = dialog->tiles().back();
    EXPECT_TRUE(dialog->rect().contains(QRect(last->mapTo(dialog, QPoint(0, 0)), last->size())));
    EXPECT_TRUE(viewport->rect().contains(QRect(last->mapTo(viewport, QPoint(0, 0)), last->size())));

    QTest::keyClick(dialog->input(), Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return task.isReady(); }));
    EXPECT_FALSE(QCoro::waitFor(std::move(task)).has_value());
    EXPECT_TRUE(!dialog || !dialog->isVisible());
    delete dialog.data();
  }
}

TEST_F(DialogRoad, TheAboutBoxClosesWithItsButtonAndWithEscape) {
  openSignedIn();
  QAction* about = nullptr;
  for (QAction* action : window_->menuBar()->actions().first()->menu()->actions())
    if (action->menuRole() == QAction::AboutRole) about = action;
  ASSERT_NE(about, nullptr);
  for (const char* way : {"OK", "Escape"}) {
    SCOPED_TRACE(way);
    about->trigger();
    QPointer<QMessageBox> box;
    ASSERT_TRUE(pumpUntil([&] {
      box = root_->app()->findChild<QMessageBox*>(QStringLiteral("aboutBox"));
      return box && box->isVisible();
    }));
    if (QString::fromLatin1(way) == QStringLiteral("OK")) {
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    } else {
      QTest::keyClick(box, Qt::Key_Escape);
    }
    ASSERT_TRUE(pumpUntil([&] { return !box || !box->isVisible(); }));
    expectWindowTakesInput();
  }
}

TEST_F(DialogRoad, TheApplicationMenuShowsQuitWithItsIconWhenOpened) {
  openSignedIn();
  QMenu* menu = window_->menuBar()->actions().first()->menu();
  ASSERT_NE(menu, nullptr);
  QAction* quit = nullptr;
  for (QAction* action : menu->actions())
    if (action->menuRole() == QAction::QuitRole) quit = action;
  ASSERT_NE(quit, nullptr);
  menu->popup(window_->mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(pumpUntil([&] { return menu->isVisible(); }));
  EXPECT_FALSE(quit->icon().isNull());
  menu->close();
  ASSERT_TRUE(pumpUntil([&] { return !menu->isVisible(); }));
  expectWindowTakesInput();
}

// The application menu in each language: "Quit" in that language, and its settings entry (and
// Ctrl+,) open the account menu with the keyboard on the language picked there. While signed out
// there is no account menu: the entry is offered disabled.
TEST_F(DialogRoad, TheApplicationMenuQuitsInTheUsersLanguageAndItsSettingsOpenTheAccountMenu) {
  openSignedIn();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  auto* right = shell()->titleBar()->findChild<TitleBarRight*>();
  ASSERT_NE(right, nullptr);
  struct Case {
    const char* language;
    const char* quit;
    const char* settings;
    bool byShortcut;
  } cases[] = {
      {"de", "Beenden", "Einstellungen…", true},
      {"en", "Quit", "Settings…", false},
      {"fr", "Quitter", "Paramètres…", true},
      {"it", "Esci", "Impostazioni…", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    container().notifier(appLocaleProvider).setLocale(QLocale(QString::fromLatin1(c.language)));
    ASSERT_TRUE(pumpUntil([&] { return QLocale().name().left(2) == QLatin1String(c.language); }));
    QAction* quit = window_->menuBar()->findChild<QAction*>(QStringLiteral("quitAction"));
    QAction* settings = window_->menuBar()->findChild<QAction*>(QStringLiteral("settingsAction"));
    ASSERT_TRUE(pumpUntil([&] {
      quit = window_->menuBar()->findChild<QAction*>(QStringLiteral("quitAction"));
      settings = window_->menuBar()->findChild<QAction*>(QStringLiteral("settingsAction"));
      return quit && settings && quit->text() == QString::fromUtf8(c.quit);
    })) << (quit ? quit->text().toStdString() : std::string("no quit entry"));
    EXPECT_EQ(settings->text(), QString::fromUtf8(c.settings));
    QMenu* menu = window_->menuBar()->actions().first()->menu();
    ASSERT_NE(menu, nullptr);
    if (c.byShortcut) {
      QTest::keyClick(window_.get(), Qt::Key_Comma, Qt::ControlModifier);
    } else {
      menu->popup(window_->mapToGlobal(QPoint(10, 10)));
      ASSERT_TRUE(pumpUntil([&] { return menu->isVisible(); }));
      EXPECT_TRUE(settings->isEnabled());
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(settings).center());
    }
    QPushButton* picked = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
      if (!right->menu() || !right->menu()->isVisible()) return false;
      for (QPushButton* chip : right->menu()->findChildren<QPushButton*>(QStringLiteral("languageChip")))
        if (chip->property("language").toString() == QLatin1String(c.language)) picked = chip;
      return picked && picked->hasFocus();
    })) << "the account menu did not open on the picked language";
    QTest::keyClick(right->menu(), Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return !right->isMenuOpen(); }));
  }
  container().notifier(appLocaleProvider).setLocale(std::nullopt);

  // Signed out (with the account menu's button), on the login page: nothing to open.
  QPointer<MainShell> signedIn(shell());
  QTest::mouseClick(right->accountChip(), Qt::LeftButton);
  QAbstractButton* logout = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    logout = right->menu() ? right->menu()->findChild<QAbstractButton*>(QStringLiteral("accountMenuLogout"))
                           : nullptr;
    return logout && logout->isVisible() && logout->isEnabled();
  }));
  QTest::mouseClick(logout, Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return !signedIn || !signedIn->isVisible(); }, 15000));
  QMenu* menu = window_->menuBar()->actions().first()->menu();
  QAction* settings = window_->menuBar()->findChild<QAction*>(QStringLiteral("settingsAction"));
  ASSERT_NE(settings, nullptr);
  menu->popup(window_->mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(pumpUntil([&] { return menu->isVisible(); }));
  EXPECT_FALSE(settings->isEnabled());
  menu->close();
}

TEST_F(DialogRoad, TheLicencesPageKeepsTheTitleBarShowsTheVersionAndLeadsBack) {
  openSignedIn();
  platform::Router* router = root_->app()->router();
  ASSERT_NE(router, nullptr);
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  QAction* licenses = window_->menuBar()->findChild<QAction*>(QStringLiteral("licensesAction"));
  ASSERT_NE(licenses, nullptr);
  const PackageInfo package = PackageInfo::current();

  struct Case {
    const char* name;
    std::function<void()> open;
    std::function<void(LicensesPage*)> back;
  } cases[] = {
      {"menu, back button", [&] { licenses->trigger(); },
       [](LicensesPage* page) { QTest::mouseClick(page->backButton(), Qt::LeftButton); }},
      {"shortcut, Escape",
       [&] { QTest::keyClick(window_.get(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier); },
       [&](LicensesPage* page) { QTest::keyClick(page->libraryList(), Qt::Key_Escape); }},
      {"menu, Alt+Left", [&] { licenses->trigger(); },
       [&](LicensesPage* page) { QTest::keyClick(page->licenseText(), Qt::Key_Left, Qt::AltModifier); }},
      {"menu, Backspace", [&] { licenses->trigger(); },
       [&](LicensesPage* page) { QTest::keyClick(page->libraryList(), Qt::Key_Backspace); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.open();
    QPointer<LicensesPage> page;
    ASSERT_TRUE(pumpUntil([&] {
      page = root_->app()->findChild<LicensesPage*>();
      return page && page->isVisible();
    }));
    EXPECT_EQ(router->location(), QStringLiteral("/help/licenses"));
    // The window's own title bar, with its buttons, stays on top of the page.
    ASSERT_NE(page->titleBar(), nullptr);
    for (QToolButton* button : {page->titleBar()->minimizeButton(), page->titleBar()->maximizeButton(),
                                page->titleBar()->closeButton()}) {
      ASSERT_NE(button, nullptr);
      EXPECT_TRUE(button->isVisible());
    }
    EXPECT_TRUE(page->backButton()->isVisible());
    // The version line: version and build number.
    ASSERT_TRUE(pumpUntil([&] { return page->versionLabel()->isVisible(); }));
    EXPECT_TRUE(
        page->versionLabel()->text().contains(package.version + QLatin1Char('+') + package.buildNumber))
        << page->versionLabel()->text().toStdString();

    c.back(page);
    ASSERT_TRUE(pumpUntil([&] { return shellFrameShown() && shell()->isVisible(); }));
    EXPECT_EQ(router->location(), QStringLiteral("/dashboard"));
    EXPECT_TRUE(!page || !page->isVisible());
  }
}


// Each dialog as a user sees it on a desktop with a window manager: one title bar, the dialog's own.
// The window manager's frame adds nothing above the dialog (no second title with its buttons), and
// the dialog's own close button shows. What the display holds is checked, not what Qt believes.
TEST_F(DialogRoad, EveryDialogShowsOneTitleBarOnADesktop) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "runs on an X display with a window manager, as CTest runs it (tests/support/run_on_desktop.sh)";
  DesktopWindows display;
  ASSERT_TRUE(display.connected()) << "cannot reach the X display";
  ASSERT_TRUE(display.hasWindowManager()) << "no window manager on the display";
  openSignedIn();
  const int64_t tenant = *shell()->activeTenantId();
  DocumentFolder folder;
  folder.id = 3;
  folder.tenantId = tenant;
  folder.name = QStringLiteral("Berichte");
  struct Case {
    const char* name;
    std::function<QCoro::Task<void>()> open;
    const char* closeButton;  // the dialog's own
  };
  const Case cases[] = {
      {"the appointment editor",
       [&] { return showAppointmentDialog(shell(), {.tenantId = tenant, .appointmentId = 1001}); },
       "appointmentCloseButton"},
      {"the folder rights", [&] { return showFolderRightsDialog(shell(), &container(), tenant, folder); },
       "folderRightsClose"},
      {"a question with a title",
       [&]() -> QCoro::Task<void> {
         auto asked = showConfirmationDialog(shell(), QStringLiteral("Termin löschen?"), QStringLiteral("Sicher?"));
         co_await std::move(asked);
       },
       "dialogClose"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto task = c.open();
    QDialog* dialog = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
      const QList<QDialog*> shown = visibleDialogs();
      dialog = shown.isEmpty() ? nullptr : shown.first();
      return dialog != nullptr;
    }));
    const auto id = static_cast<uint32_t>(dialog->winId());
    // Taken in charge by the window manager: moved into its frame and shown.
    std::optional<DesktopWindows::Window> own;
    std::optional<DesktopWindows::Window> frame;
    ASSERT_TRUE(pumpUntil(
        [&] {
          const uint32_t top = display.topLevelOf(id);
          own = display.window(id);
          frame = top != 0 && top != id ? display.window(top) : std::nullopt;
          return own && frame && own->viewable;
        },
        15000));
    // The frame hugs the dialog: no title bar of the manager above it, no border around it.
    EXPECT_EQ(frame->rect, own->rect) << "the window manager's frame is " << frame->rect.height() - own->rect.height()
                                      << " higher and " << frame->rect.width() - own->rect.width() << " wider";
    auto* close = dialog->findChild<QAbstractButton*>(QString::fromLatin1(c.closeButton));
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->isVisible());
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return visibleDialogs().isEmpty(); }));
    QCoro::waitFor(std::move(task));
  }
}

// Each dialog that a click opens takes Escape at once, without a click into it, also when the window
// manager gives the focus back to the window behind the dialog right after it showed (it handles the
// click that opened the dialog late): the dialog takes the focus again, and Escape closes it.
TEST_F(DialogRoad, EveryDialogOpenedByAClickTakesEscapeAtOnce) {
  openSignedIn();
  const int64_t tenant = *shell()->activeTenantId();
  const auto calendarView = [&]() -> EventCalendarView* {
    for (EventCalendarWidget* widget : window_->findChildren<EventCalendarWidget*>())
      if (widget->isVisible()) return widget->currentView();
    return nullptr;
  };
  // The calendar on `day`, with the view wheeled to what `rect` gives.
  const auto calendarOn = [&](const QDate& day, const std::function<QRectF(EventCalendarView*)>& rect) {
    EXPECT_TRUE(selectTab(AppTabId::events));
    EXPECT_TRUE(pumpUntil(
        [&] {
          const auto state = container().read(eventsMainProvider(tenant));
          return calendarView() && state.valueOrNull() && !state.valueOrNull()->appointments.empty();
        },
        15000));
    container().read(calendarControllerProvider(tenant))->pickDate(day);
    EventCalendarView* view = calendarView();
    EXPECT_TRUE(pumpUntil([&] { return !rect(view).isEmpty(); }));
    wheelUntilVisible(view, [&] { return rect(view); });
    return view;
  };
  const auto clickTile = [&](int64_t appointment, const QDate& day) {
    const auto tile = [=](EventCalendarView* view) { return view->tileRect(appointment, day); };
    EventCalendarView* view = calendarOn(day, tile);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, tile(view).center().toPoint());
  };
  struct Case {
    const char* name;
    std::function<void()> open;  // the click
  };
  const std::vector<Case> cases = {
      {"a series' read-only view", [&] { clickTile(1002, QDate(2026, 1, 13)); }},
      {"an appointment's editor", [&] { clickTile(1001, QDate(2026, 1, 15)); }},
      {"a new appointment from a free slot",
       [&] {
         const QDate friday(2026, 1, 16);
         const auto slot = [=](EventCalendarView* view) { return QRectF(view->pointOfDay(friday, 14), QSizeF(1, 1)); };
         EventCalendarView* view = calendarOn(friday, slot);
         QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, slot(view).topLeft().toPoint());
       }},
      {"the hour entry",
       [&] {
         ASSERT_TRUE(selectTab(AppTabId::worktime));
         QAbstractButton* add = nullptr;
         ASSERT_TRUE(pumpUntil(
             [&] {
               for (QAbstractButton* b : window_->findChildren<QAbstractButton*>())
                 if (b->isVisible() && b->isEnabled() && b->text().remove('&') == "Stundeneintrag hinzufügen") add = b;
               return add != nullptr;
             },
             30000));
         QTest::mouseClick(add, Qt::LeftButton);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(c.open());
    QPointer<QDialog> dialog;
    ASSERT_TRUE(pumpUntil(
        [&] {
          const QList<QDialog*> shown = visibleDialogs();
          dialog = shown.isEmpty() ? nullptr : shown.first();
          return dialog && QGuiApplication::focusWindow() == dialog->windowHandle();
        },
        15000))
        << "the dialog did not take the focus";
    // The window manager activates the window behind the dialog.
    window_->activateWindow();
    for (int turn = 0; turn < 10; ++turn) QCoreApplication::processEvents();
    // Escape, where the keyboard goes: the window system hands it to the window with the focus.
    ASSERT_NE(QGuiApplication::focusWindow(), nullptr);
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
    EXPECT_TRUE(pumpUntil([&] { return !dialog || !dialog->isVisible(); }, 3000)) << "Escape went nowhere";
    if (dialog && dialog->isVisible()) dialog->reject();
    ASSERT_TRUE(pumpUntil([&] { return visibleDialogs().isEmpty(); }));
  }
}

// Each dialog that opens for input, opened by a click as a person does: the keyboard is in its first
// field as soon as the dialog shows (after the form's load, where the dialog loads one), without a
// click into the field, so what the person types lands there.
TEST_F(DialogRoad, EveryInputDialogOpenedByAClickHasItsFirstFieldFocused) {
  openSignedIn();
  const int64_t tenant = *shell()->activeTenantId();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  // The control of a command bar (found by its host's name), once it is enabled.
  const auto commandControl = [&](const QString& host, CommandBarKey key) -> QWidget* {
    QWidget* found = nullptr;
    EXPECT_TRUE(pumpUntil(
        [&] {
          for (QWidget* bar : window_->findChildren<QWidget*>(host)) {
            if (!bar->isVisible()) continue;
            auto* commands = bar->findChild<SuperCommandbar*>();
            SuperCommandbarItem* item = commands ? commands->itemFor(key) : nullptr;
            if (item && item->control() && item->control()->isVisible() && item->control()->isEnabled())
              found = item->control();
          }
          return found != nullptr;
        },
        30000))
        << "no enabled control in " << host.toStdString();
    return found;
  };
  const auto calendarView = [&]() -> EventCalendarView* {
    for (EventCalendarWidget* widget : window_->findChildren<EventCalendarWidget*>())
      if (widget->isVisible()) return widget->currentView();
    return nullptr;
  };
  const auto onEvents = [&] {
    EXPECT_TRUE(selectTab(AppTabId::events));
    EXPECT_TRUE(pumpUntil(
        [&] {
          const auto state = container().read(eventsMainProvider(tenant));
          return calendarView() && state.valueOrNull();
        },
        15000));
  };
  const auto named = [](const char* name) {
    return [name](QDialog* dialog) { return dialog->findChild<QWidget*>(QString::fromLatin1(name)); };
  };
  struct Case {
    const char* name;
    std::function<void()> open;                    // the click
    std::function<QWidget*(QDialog*)> firstField;  // where typing should go
  };
  const std::vector<Case> cases = {
      {"\"Neuer Termin\"",
       [&] {
         onEvents();
         QWidget* add = commandControl(QStringLiteral("eventsMainCommandBar"),
                                       EventContentCommandKey::newAppointmentButton);
         ASSERT_NE(add, nullptr);
         QTest::mouseClick(add, Qt::LeftButton);
       },
       named("appointmentTitleField")},
      {"a new appointment from a free slot",
       [&] {
         onEvents();
         const QDate friday(2026, 1, 16);
         container().read(calendarControllerProvider(tenant))->pickDate(friday);
         EventCalendarView* view = calendarView();
         const auto slot = [=](EventCalendarView* v) {
           return QRectF(v->pointOfDay(friday, 14), QSizeF(1, 1));
         };
         ASSERT_TRUE(pumpUntil([&] { return !slot(view).isEmpty(); }));
         wheelUntilVisible(view, [&] { return slot(view); });
         QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, slot(view).topLeft().toPoint());
       },
       named("appointmentTitleField")},
      {"a new folder",
       [&] {
         ASSERT_TRUE(selectTab(AppTabId::documents));
         QWidget* add =
             commandControl(QStringLiteral("documentDrawerCommandBar"), DocumentDrawerCommandKey::addFolder);
         ASSERT_NE(add, nullptr);
         QTest::mouseClick(add, Qt::LeftButton);
       },
       named("inputDialogField")},
      {"the hour entry",
       [&] {
         ASSERT_TRUE(selectTab(AppTabId::worktime));
         QAbstractButton* add = nullptr;
         ASSERT_TRUE(pumpUntil(
             [&] {
               for (QAbstractButton* b : window_->findChildren<QAbstractButton*>())
                 if (b->isVisible() && b->isEnabled() && b->text().remove('&') == "Stundeneintrag hinzufügen")
                   add = b;
               return add != nullptr;
             },
             30000));
         QTest::mouseClick(add, Qt::LeftButton);
       },
       [](QDialog* dialog) -> QWidget* {
         auto* selector = dialog->findChild<WorktimeProjectSelector*>();
         return selector ? selector->combo(WorktimeProjectSelector::project) : nullptr;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(c.open());
    QPointer<QDialog> dialog;
    QPointer<QWidget> field;
    // The dialog, its form loaded and shown, and the keyboard in its window.
    const bool ready = pumpUntil(
        [&] {
          const QList<QDialog*> shown = visibleDialogs();
          dialog = shown.isEmpty() ? nullptr : shown.first();
          field = dialog ? c.firstField(dialog) : nullptr;
          return field && field->isVisible() && QGuiApplication::focusWindow() == dialog->windowHandle() &&
                 QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog;
        },
        15000);
    ASSERT_TRUE(ready) << "the dialog, its field or the keyboard did not come";
    for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
    QWidget* focused = QApplication::focusWidget();
    EXPECT_EQ(focused, field.data()) << "the keyboard is on "
                                     << (focused ? focused->metaObject()->className() + std::string(" ") +
                                                       focused->objectName().toStdString()
                                                 : std::string("nothing"));
    // What is typed lands in the field.
    if (auto* edit = qobject_cast<QLineEdit*>(field.data()); edit && focused) {
      QTest::keyClicks(focused, QStringLiteral("Chor"));
      EXPECT_TRUE(edit->text().contains(QStringLiteral("Chor"))) << edit->text().toStdString();
    }
    if (dialog) dialog->reject();
    // A form that holds typed data asks before it goes.
    for (int turn = 0; turn < 20 && !visibleDialogs().isEmpty(); ++turn) {
      for (QDialog* open : visibleDialogs())
        if (auto* question = qobject_cast<AppDialog*>(open);
            question && question->button(QStringLiteral("Verwerfen")))
          QTest::mouseClick(question->button(QStringLiteral("Verwerfen")), Qt::LeftButton);
      QCoreApplication::processEvents();
    }
    ASSERT_TRUE(pumpUntil([&] { return visibleDialogs().isEmpty(); }));
  }
}

// The window goes while it is the active window, with the focus inside it (the window manager's close of
// the client): with or without a dialog open over it or just closed, and with or without a message shown
// (in the dialog while it is open). Its teardown moves the focus, and nothing of the window builds a widget
// then: the messages do not move to where the focus went, as a widget made in a window whose destruction
// began brought the application down.
TEST_F(DialogRoad, TheWindowGoesWhileActiveWithoutBuildingAWidget) {
  struct Case {
    const char* name;
    bool dialog;   // the question about yesterday's timer is open
    bool message;  // a message card shows
    bool closed;   // the dialog closed just before the window goes
  };
  const Case cases[] = {
      {"nothing over the shell", false, false, false},
      {"a message", false, true, false},
      {"a dialog", true, false, false},
      {"a dialog and a message", true, true, false},
      {"a dialog just closed", true, false, true},
      {"a dialog just closed that showed a message", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int tenant : {101, 102}) {
      const QJsonArray timers = c.dialog ? QJsonArray{fake::reply::toJson(timerOfYesterday())} : QJsonArray{};
      backend().store().put(tenant, QStringLiteral("liveTimers"), timers);
    }
    openSignedIn();
    QPointer<QDialog> dialog;
    if (c.dialog) {
      ASSERT_TRUE(pumpUntil(
          [&] {
            const auto shown = visibleDialogs();
            dialog = shown.isEmpty() ? nullptr : shown.last();
            return dialog && QGuiApplication::focusWindow() == dialog->windowHandle();
          },
          15000));
    } else {
      shellButton()->setFocus();
    }
    if (c.message) {
      auto timers = std::make_shared<test::VirtualTimers>();
      container().notifier(appMessageBusProvider).setTimers(timers);
      container().notifier(appMessageBusProvider).info(QStringLiteral("Gespeichert"));
      ASSERT_TRUE(pumpUntil([&] {
        for (AppMessageCard* card : window_->findChildren<AppMessageCard*>())
          if (card->isVisible()) return true;
        return false;
      }));
    }
    // The window manager makes the window the active one, as for a click on its close button; the
    // window goes in that turn, before an open dialog takes the focus back.
    window_->activateWindow();
    for (int turn = 0; turn < 100 && QGuiApplication::focusWindow() != window_->windowHandle(); ++turn)
      QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), window_.get());
    if (c.closed) dialog->reject();
    WidgetBirths births;
    window_.reset();
    EXPECT_TRUE(births.births().isEmpty()) << births.births().join(", ").toStdString();
    AppShutdown::drainPostedWork();
    GrpcCallRegister::cancelAll(false);
    pumpUntil([] { return GrpcCallRegister::openCount() == 0; }, 10000);
  }
}

}  // namespace
}  // namespace velmora::test::dialog_road
