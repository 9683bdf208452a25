// The events tab's actions whose answer is still on its way when the user signs out or switches to
// the other parish: appointments created (and the check of their room), changed and deleted in the
// editor, and the room overlays of the drawer. The late answer, good or bad, says nothing and shows nothing
// in the other parish.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "app/held_action_rounds.h"
#include "core/utils/app_time.h"
#include "modules/events/presentation/appointment_input/appointment_input_content.h"
#include "modules/events/presentation/appointment_input/appointment_input_dialog.h"
#include "modules/events/presentation/drawer/events_drawer_provider.h"
#include "modules/events/state/events_main_provider.h"
#include "modules/events/state/events_stores.h"
#include "shared/controls/super_commandbar/super_commandbar.h"
#include "shared/controls/super_commandbar/widgets/overflow_menu_button.h"
#include "shared/controls/super_commandbar/widgets/super_commandbar_item.h"
#include "shared/controls/super_treeview/super_treeview.h"
#include "testing/fake_backend/data_store.h"

namespace velmora::test {
namespace {

// Builds an editor time from a wall-clock hour with zero minutes, read through AppTime;
// atHour(2026, 5, 4, 10) is 4 May 2026 at 10:00.
ZoneTime atHour(int year, int month, int day, int hour) {
  return AppTime::fromWallClock(QDate(year, month, day), QTime(hour, 0));
}

// Searches every top-level window, not only root_, because the editor, its room menu and the
// overflow menu can show as windows of their own. A top-level of type W is checked before its
// children; an empty name matches any object name. The first visible match wins, and nullptr comes
// back when none is shown.
template <typename W>
W* visibleAnywhere(const QString& name = QString()) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* self = qobject_cast<W*>(top);
        self && self->isVisible() && (name.isEmpty() || self->objectName() == name))
      return self;
    // findChildren with an empty name returns every W below the window, so the name filter applies
    // only when one is given.
    for (W* widget : top->findChildren<W*>(name))
      if (widget->isVisible()) return widget;
  }
  return nullptr;
}

// Names the actions give; none of them may show in the other parish.
const QString kNewAppointment = QStringLiteral("Taufe Keller");
const QString kChangedAppointment = QStringLiteral("Pfarreilager neu");
// leftovers looks for all three overlay names; kPreparedOverlay is the overlay that
// addChosenOverlay creates before the rounds that rename, delete or save an overlay.
const QString kNewOverlay = QStringLiteral("Nur Kirche");
const QString kRenamedOverlay = QStringLiteral("Zentrum neu");
const QString kPreparedOverlay = QStringLiteral("Saal und Kirche");

// Each row of the test is run through HeldActionRounds; this class supplies the screen steps those
// rounds call, and tenant_ holds the parish that was open when the action started.
class EventsHeldActions : public HeldActionRounds<AppRoadFixture> {
 protected:
  void SetUp() override {
    HeldActionRounds<AppRoadFixture>::SetUp();
    storeTokensOf(QStringLiteral("anna.muster"));
  }

  // The rounds need three things before an action can run: the parish's rooms for pickRoom, its
  // loaded appointments for the editor, and the overlay switch for the drawer actions. Any of them
  // missing after 15 s fails the round. The dereference assumes the shell has an active tenant
  // once the tab is open.
  void openEvents() {
    ASSERT_TRUE(openAppOnTab(AppTabId::events));
    tenant_ = *shell()->activeTenantId();
    ASSERT_TRUE(pumpUntil(
        [&] {
          return !container().read(roomNotifierProvider(tenant_)).empty() &&
                 container().notifier(appointmentNotifierProvider(tenant_)).isLoaded() && bar() &&
                 bar()->itemFor(EventDrawerCommandKey::isOverlaySwitch);
        },
        15000));
  }
  // The editor opened through its entry function, as the calendar's tiles and free slots do.
  AppointmentInputContent* openEditor(AppointmentEditorRequest request) {
    // The request always carries tenant_, so the editor belongs to the parish that was open when
    // it was called and not to the one shown when the late answer arrives.
    request.tenantId = tenant_;
    showAppointmentDialog(root_->app(), request);
    AppointmentInputContent* content = nullptr;
    // EXPECT rather than ASSERT because this helper returns a pointer; each caller checks it for
    // nullptr.
    EXPECT_TRUE(pumpUntil(
        [&] {
          content = visibleAnywhere<AppointmentInputContent>();
          // The content can exist before its fields are visible, so the wait also needs the
          // visible title field.
          return content && field<QLineEdit>("appointmentTitleField");
        },
        15000));
    return content;
  }
  template <typename W>
  W* field(const char* name) const {
    AppointmentInputContent* content = visibleAnywhere<AppointmentInputContent>();
    W* widget = content ? content->findChild<W*>(QString::fromLatin1(name)) : nullptr;
    return widget && widget->isVisible() ? widget : nullptr;
  }
  // The room menu opens as its own window and is found by its object name. The entry must match
  // its whole text, state suffix included, and the last match wins. The wait makes sure the menu
  // has closed and the field shows the pick before the action goes on.
  void pickRoom(const QString& entryText) {
    QPushButton* roomField = field<QPushButton>("appointment-room-field");
    ASSERT_NE(roomField, nullptr);
    QTest::mouseClick(roomField, Qt::LeftButton);
    QMenu* menu = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&] { return (menu = visibleAnywhere<QMenu>(QStringLiteral("appointmentRoomMenu"))) != nullptr; }));
    QAction* entry = nullptr;
    for (QAction* action : menu->actions())
      if (action->text() == entryText) entry = action;
    ASSERT_NE(entry, nullptr) << entryText.toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    ASSERT_TRUE(pumpUntil([&] { return !menu->isVisible() && roomField->text() == entryText; }));
  }
  void retitle(const QString& title) {
    QLineEdit* edit = field<QLineEdit>("appointmentTitleField");
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    // Selecting first makes the typed text replace the old title; for appointment 1004 the name
    // becomes kChangedAppointment instead of being appended to it.
    edit->selectAll();
    QTest::keyClicks(edit, title);
  }

  // Only a visible bar host counts, so hidden copies are skipped; nullptr while the drawer is not
  // shown.
  SuperCommandbar* bar() const {
    for (QWidget* host : root_->findChildren<QWidget*>(QStringLiteral("eventsDrawerCommandBar")))
      if (host->isVisible()) return host->findChild<SuperCommandbar*>();
    return nullptr;
  }
  // The overlay switch, toggled with Space as the keyboard does.
  void toggleOverlayMode(bool on) {
    auto* toggle = qobject_cast<QCheckBox*>(bar()->itemFor(EventDrawerCommandKey::isOverlaySwitch)->control());
    ASSERT_NE(toggle, nullptr);
    toggle->setFocus();
    QTest::keyClick(toggle, Qt::Key_Space);
    ASSERT_TRUE(pumpUntil([&] {
      const auto drawer = container().read(eventsDrawerProvider(tenant_));
      return drawer.valueOrNull() && drawer.valueOrNull()->showRoomOverlay == on;
    }));
  }
  // An overlay named and saved (answered at once) in overlay mode: it is then the chosen one.
  void addChosenOverlay() {
    // Runs before the held round starts, so the save is answered at once and the new overlay
    // becomes the drawer's selected one.
    toggleOverlayMode(true);
    answerName(kPreparedOverlay);
    pressBarAction(EventDrawerCommandKey::addOverlay);
    // Waiting for isSavingOverlay to clear keeps the round's own action from starting while this
    // save is still running.
    ASSERT_TRUE(pumpUntil([&] {
      const auto chosen = container().notifier(eventsDrawerProvider(tenant_)).selectedOverlay();
      const auto drawer = container().read(eventsDrawerProvider(tenant_));
      return chosen && chosen->name == kPreparedOverlay && drawer.valueOrNull() &&
             !drawer.valueOrNull()->isSavingOverlay;
    }));
    // Removing the responder keeps later dialogs from being answered with the prepared name.
    AppDialog::setResponder(nullptr);
  }
  // Clicks the bar's action: its own button, or its entry in the overflow menu (which runs its own
  // event loop while open, so the pick is queued before the click).
  void pressBarAction(EventDrawerCommandKey key) {
    // Either the action's own button can be clicked, or it has moved into the overflow menu. Both
    // are accepted here and told apart below.
    ASSERT_TRUE(pumpUntil([&] {
      SuperCommandbarItem* item = bar()->itemFor(key);
      auto* button = item ? qobject_cast<QAbstractButton*>(item->control()) : nullptr;
      return (button && button->isVisible() && button->isEnabled()) ||
             (bar()->overflowButton() && bar()->overflowButton()->isVisible());
    }));
    SuperCommandbarItem* item = bar()->itemFor(key);
    if (auto* own = item ? qobject_cast<QAbstractButton*>(item->control()) : nullptr;
        own && own->isVisible() && own->isEnabled()) {
      QTest::mouseClick(own, Qt::LeftButton);
      return;
    }
    // Clicking the overflow button blocks inside the menu's event loop, so the queued pick runs
    // from within that loop. It queues itself again until the menu is visible, giving up after
    // 10000 turns.
    bool picked = false;
    int turns = 0;
    std::function<void()> pick = [&] {
      QMenu* menu = bar()->overflowButton()->overflowMenu();
      if (!menu->isVisible()) {
        if (++turns < 10000) QMetaObject::invokeMethod(qApp, pick, Qt::QueuedConnection);
        return;
      }
      for (SuperCommandbarItem* entry : bar()->overflowButton()->entries()) {
        // Overflow entries carry the generic bar key, so the drawer key is converted to it before
        // comparing.
        if (entry->action()->key != CommandBarKey(key)) continue;
        if (auto* button = qobject_cast<QAbstractButton*>(entry->control())) {
          picked = true;
          QTest::mouseClick(button, Qt::LeftButton);
          return;
        }
      }
      // With no matching entry the menu is closed so the blocking click returns; picked stays
      // false and the assertion below fails.
      menu->close();
    };
    QMetaObject::invokeMethod(qApp, pick, Qt::QueuedConnection);
    QTest::mouseClick(bar()->overflowButton(), Qt::LeftButton);
    ASSERT_TRUE(picked);
  }
  // The name dialog of an overlay answered with `name`.
  static void answerName(const QString& name) {
    // The responder answers every later dialog until it is replaced. Only dialogs holding the
    // input field get the name, and Return accepts it.
    AppDialog::setResponder([name](AppDialog* dialog) {
      if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("inputDialogField"))) {
        edit->setText(name);
        QTest::keyClick(edit, Qt::Key_Return);
      }
    });
  }

  // What of the first parish's actions the second one shows: appointments in its calendar,
  // overlays in its chooser.
  QStringList leftovers() {
    QStringList left;
    const int64_t shownTenant = shell()->activeTenantId().value_or(0);
    const auto shownCalendar = container().read(eventsMainProvider(shownTenant));
    if (const EventsMainState* calendar = shownCalendar.valueOrNull())
      for (const AppointmentModel& appointment : calendar->appointments)
        if (appointment.name == kNewAppointment || appointment.name == kChangedAppointment)
          left << appointment.name;
    // A bar, an item or a combo box that is missing adds nothing, so a drawer that is not shown
    // counts as no leftover.
    if (SuperCommandbar* drawerBar = bar())
      if (SuperCommandbarItem* item = drawerBar->itemFor(EventDrawerCommandKey::overlayDropdown))
        if (auto* chooser = qobject_cast<QComboBox*>(item->control()))
          for (int index = 0; index < chooser->count(); ++index)
            if (chooser->itemText(index) == kNewOverlay || chooser->itemText(index) == kRenamedOverlay ||
                chooser->itemText(index) == kPreparedOverlay)
              left << chooser->itemText(index);
    return left;
  }

  int64_t tenant_ = 0;
};

TEST_F(EventsHeldActions, AnActionWaitingWhenTheUserSignsOutOrSwitchesTheParishShowsNothingThere) {
  // The parish's records are saved before any round, so the third screen step can put them back
  // and each row starts from the same appointments and overlays.
  const QJsonArray appointments = backend().store().records(101, QStringLiteral("appointments"));
  const QJsonArray overlays = backend().store().records(101, QStringLiteral("roomOverlays"));
  // Each row holds a label, the backend action whose answer is held, the action itself and, for
  // the overlay rows, a preparation run before it.
  const std::vector<HeldActionRow> rows = {
      {"appointment created", communicator::EVT_COMMAND_APPOINTMENT,
       [this] {
         ASSERT_NE(openEditor({.startDate = atHour(2026, 5, 4, 10), .endDate = atHour(2026, 5, 4, 11)}),
                   nullptr);
         retitle(kNewAppointment);
         // The entry text includes the room's state as the menu shows it.
         pickRoom(QStringLiteral("Sitzungszimmer (Reserviert)"));
         // Return in the title field submits the editor.
         QTest::keyClick(field<QLineEdit>("appointmentTitleField"), Qt::Key_Return);
       }},
      // The demo parish's "Pfarreiversammlung" holds the large hall on 15 Jan 2026 from 19:30 to 21:30:
      // the question whether to create it anyway belongs to the parish the editor was opened in.
      {"appointment in a taken room after the room check", communicator::EVT_QUERY_STREAM_APPOINTMENTS,
       [this] {
         // 20:00 to 21:00 lies inside the assembly's 19:30 to 21:30, so the room check finds the
         // hall taken; the held answer is that check's appointment query.
         ASSERT_NE(openEditor({.startDate = atHour(2026, 1, 15, 20), .endDate = atHour(2026, 1, 15, 21)}),
                   nullptr);
         retitle(kNewAppointment);
         pickRoom(QStringLiteral("Grosser Saal (Anfrage)"));
         QTest::keyClick(field<QLineEdit>("appointmentTitleField"), Qt::Key_Return);
       }},
      {"appointment changed", communicator::EVT_COMMAND_APPOINTMENT,
       [this] {
         AppointmentInputContent* content = openEditor({.appointmentId = 1004});
         ASSERT_NE(content, nullptr);
         retitle(kChangedAppointment);
         QTest::mouseClick(content->saveButton(), Qt::LeftButton);
       }},
      {"appointment deleted after the question", communicator::EVT_COMMAND_APPOINTMENT,
       [this] {
         AppointmentInputContent* content = openEditor({.appointmentId = 1004});
         ASSERT_NE(content, nullptr);
         // The editor itself is an AppDialog, so it is skipped. The button must belong to the
         // question's own window, so the editor's delete button is never clicked a second time.
         AppDialog::setResponder([](AppDialog* dialog) {
           if (dialog->findChild<AppointmentInputContent*>()) return;
           if (QAbstractButton* yes = dialog->button(QStringLiteral("Löschen")); yes && yes->window() == dialog)
             yes->click();
         });
         QTest::mouseClick(content->deleteButton(), Qt::LeftButton);
       }},
      {"overlay added after its name", communicator::EVT_COMMAND_ROOM_OVERLAY,
       [this] {
         toggleOverlayMode(true);
         answerName(kNewOverlay);
         pressBarAction(EventDrawerCommandKey::addOverlay);
       }},
      {"overlay renamed", communicator::EVT_COMMAND_ROOM_OVERLAY,
       [this] {
         // The preparation left overlay mode on with kPreparedOverlay chosen, so the rename
         // applies to that overlay.
         answerName(kRenamedOverlay);
         pressBarAction(EventDrawerCommandKey::updateOverlay);
       },
       [this] { addChosenOverlay(); }},
      {"overlay deleted after the question", communicator::EVT_COMMAND_ROOM_OVERLAY,
       [this] {
         AppDialog::setResponder([](AppDialog* dialog) {
           // Any dialog that has a "Löschen" button gets it clicked; the question is the only
           // dialog expected here.
           if (QAbstractButton* yes = dialog->button(QStringLiteral("Löschen"))) yes->click();
         });
         pressBarAction(EventDrawerCommandKey::deleteOverlay);
       },
       [this] { addChosenOverlay(); }},
      {"overlay ticks saved on leaving overlay mode", communicator::EVT_COMMAND_ROOM_OVERLAY,
       [this] {
         // The preparation left overlay mode on, so this Space turns it off, and leaving overlay
         // mode sends the held save. There is no wait, because the answer is held.
         auto* toggle =
             qobject_cast<QCheckBox*>(bar()->itemFor(EventDrawerCommandKey::isOverlaySwitch)->control());
         ASSERT_NE(toggle, nullptr);
         toggle->setFocus();
         QTest::keyClick(toggle, Qt::Key_Space);
       },
       [this] { addChosenOverlay(); }},
  };
  runHeldActionRounds(rows, HeldActionScreens{[this] { openEvents(); }, [this] { return leftovers(); },
                                              [this, appointments, overlays] {
                                                backend().store().put(101, QStringLiteral("appointments"),
                                                                      appointments);
                                                backend().store().put(101, QStringLiteral("roomOverlays"),
                                                                      overlays);
                                              }});
}

}  // namespace
}  // namespace velmora::test
