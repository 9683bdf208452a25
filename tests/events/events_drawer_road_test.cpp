// The events tab as a user meets it: the location tree in the drawer, the overlay switch and
// chooser in the drawer's command bar, and a new overlay named in its dialog and saved on the fake
// backend — driven with mouse and keys on the whole application.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <set>

#include "app/app_road_fixture.h"
#include "core/shell/main_shell.h"
#include "event.pb.h"
#include "modules/events/models/event_tree_node_types.h"
#include "modules/events/presentation/drawer/events_drawer_provider.h"
#include "modules/events/state/events_main_provider.h"
#include "platform/router/router.h"
#include "shared/controls/super_commandbar/super_commandbar.h"
#include "shared/controls/super_commandbar/widgets/overflow_menu_button.h"
#include "shared/controls/super_commandbar/widgets/super_commandbar_item.h"
#include "shared/controls/super_treeview/super_tree_model.h"
#include "shared/controls/super_treeview/super_treeview.h"
#include "shared/controls/super_treeview/widgets/super_tree_node_tile.h"

namespace velmora::test {
namespace {

class EventsDrawerRoad : public AppRoadFixture {
 protected:
  void SetUp() override {
    AppRoadFixture::SetUp();
    storeTokensOf(QStringLiteral("anna.muster"));
  }

  void openEvents() {
    ASSERT_TRUE(openAppOnTab(AppTabId::events));
    tenant_ = *shell()->activeTenantId();
    ASSERT_TRUE(
        pumpUntil([&] { return tree() && tree()->model() && tree()->model()->rowCount() == 1; }, 15000));
  }

  template <typename W>
  W* shown(const QString& name) const {
    for (W* widget : root_->findChildren<W*>(name))
      if (widget->isVisible()) return widget;
    return nullptr;
  }
  SuperTreeView* tree() const { return shown<SuperTreeView>(QStringLiteral("eventsTree")); }
  SuperCommandbar* bar() const {
    QWidget* host = shown<QWidget>(QStringLiteral("eventsDrawerCommandBar"));
    return host ? host->findChild<SuperCommandbar*>() : nullptr;
  }
  QModelIndex rowTitled(const QString& title) const {
    const QModelIndexList found = tree()->model()->match(tree()->model()->index(0, 0), Qt::DisplayRole, title,
                                                         1, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? QModelIndex() : found.first();
  }
  void click(const QModelIndex& index, std::optional<QPoint> at = std::nullopt) {
    ASSERT_TRUE(index.isValid());
    tree()->scrollTo(index);
    const QRect row = tree()->visualRect(index);
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, at.value_or(row.center()));
  }
  // Switches overlay mode with Space on the drawer's switch and waits until the switch says so.
  void switchOverlayMode(bool on) {
    ASSERT_TRUE(pumpUntil([&] { return bar() && bar()->itemFor(EventDrawerCommandKey::isOverlaySwitch); }));
    auto* toggle = qobject_cast<QCheckBox*>(bar()->itemFor(EventDrawerCommandKey::isOverlaySwitch)->control());
    ASSERT_NE(toggle, nullptr);
    ASSERT_NE(toggle->isChecked(), on);
    toggle->setFocus();
    QTest::keyClick(toggle, Qt::Key_Space);
    ASSERT_TRUE(pumpUntil([&] {
      auto* now = bar() ? qobject_cast<QCheckBox*>(bar()->itemFor(EventDrawerCommandKey::isOverlaySwitch)->control())
                        : nullptr;
      const auto drawer = container().read(eventsDrawerProvider(tenant_));
      return now && now->isChecked() == on && drawer.valueOrNull() &&
             drawer.valueOrNull()->showRoomOverlay == on && !drawer.valueOrNull()->isSavingOverlay &&
             (!on || showsCheckBoxes());
    }));
  }
  // A click on the check box of the row with the title.
  void tick(const QString& title) {
    const QModelIndex row = rowTitled(title);
    click(row, SuperTreeNodeTile::checkBoxRect(tree()->visualRect(row)).center());
  }
  // Every row of the tree, parents before their children.
  QModelIndexList allRows(const QModelIndex& parent = {}) const {
    QModelIndexList rows;
    for (int row = 0; row < tree()->model()->rowCount(parent); ++row) {
      const QModelIndex index = tree()->model()->index(row, 0, parent);
      rows << index << allRows(index);
    }
    return rows;
  }
  // What the tree shows of the filter: the rooms whose row shows a tick (none while the rows have
  // no check boxes), and the titles of the rows drawn as chosen.
  std::set<int64_t> tickedRoomRows() const {
    std::set<int64_t> ticked;
    for (const QModelIndex& row : allRows()) {
      const SuperTreeNode* node = tree()->treeModel()->nodeAt(row);
      const QVariant tick = row.data(Qt::CheckStateRole);
      if (node && node->type == static_cast<int>(EventTreeNodeTypes::room) && tick.isValid() &&
          tick.toInt() == Qt::Checked)
        ticked.insert(node->id);
    }
    return ticked;
  }
  QStringList chosenRows() const {
    QStringList chosen;
    for (const QModelIndex& row : allRows())
      if (const SuperTreeNode* node = tree()->treeModel()->nodeAt(row); node && node->isSelected) chosen << node->title;
    return chosen;
  }
  bool showsCheckBoxes() const { return tree()->model()->data(tree()->model()->index(0, 0), Qt::CheckStateRole).isValid(); }
  // The rooms of the appointments the calendar shows.
  std::set<int64_t> shownRooms() {
    std::set<int64_t> rooms;
    for (const AppointmentModel& appointment : calendar().appointments) rooms.insert(appointment.roomId);
    return rooms;
  }
  EventsMainState calendar() {
    const auto value = container().read(eventsMainProvider(tenant_));
    return value.valueOrNull() ? *value.valueOrNull() : EventsMainState{};
  }
  QList<QDialog*> visibleDialogs() const {
    QList<QDialog*> out;
    for (QWidget* top : QApplication::topLevelWidgets())
      for (QDialog* dialog : top->findChildren<QDialog*>())
        if (dialog->isVisible()) out << dialog;
    return out;
  }

  int64_t tenant_ = 0;
};

TEST_F(EventsDrawerRoad, TheTreeChoosesTheRoomsAndANewOverlayIsNamedAndSaved) {
  openEvents();
  // The tenant, expanded, with its two buildings; the tenant is chosen and everything is shown.
  const QModelIndex root = tree()->model()->index(0, 0);
  EXPECT_EQ(tree()->model()->rowCount(root), 2);
  ASSERT_TRUE(pumpUntil([&] { return calendar().showAllTenantAppointments; }));
  EXPECT_EQ(tree()->model()->data(root, Qt::CheckStateRole), QVariant());  // no check boxes yet

  // A click on the church shows its one room.
  click(rowTitled(QStringLiteral("Kirche St. Martin")));
  ASSERT_TRUE(pumpUntil([&] { return calendar().selectedRoomIds == std::vector<int64_t>{21}; }));
  EXPECT_FALSE(calendar().showAllTenantAppointments);
  // Keys move on: Up goes back to the first building, whose rooms are shown.
  tree()->setFocus();
  QTest::keyClick(tree(), Qt::Key_Up);
  ASSERT_TRUE(pumpUntil([&] {
    return calendar().selectedRoomIds == std::vector<int64_t>{11, 12};
  })) << tree()->currentIndex().data().toString().toStdString()
      << " " << calendar().selectedRoomIds.size();

  // The overlay switch (Space on it) shows the tree's check boxes and enables the chooser.
  ASSERT_TRUE(pumpUntil([&] { return bar() && bar()->itemFor(EventDrawerCommandKey::isOverlaySwitch); }));
  auto* toggle = qobject_cast<QCheckBox*>(bar()->itemFor(EventDrawerCommandKey::isOverlaySwitch)->control());
  ASSERT_NE(toggle, nullptr);
  toggle->setFocus();
  QTest::keyClick(toggle, Qt::Key_Space);
  ASSERT_TRUE(pumpUntil([&] { return tree()->model()->data(root, Qt::CheckStateRole).isValid(); }));
  EXPECT_EQ(tree()->model()->data(root, Qt::CheckStateRole).toInt(), Qt::Checked);

  // Untick the first building by its check box: only the church stays ticked.
  const QModelIndex centre = rowTitled(QStringLiteral("Pfarreizentrum St. Martin"));
  click(centre, SuperTreeNodeTile::checkBoxRect(tree()->visualRect(centre)).center());
  ASSERT_TRUE(
      pumpUntil([&] { return tree()->model()->data(centre, Qt::CheckStateRole).toInt() == Qt::Unchecked; }));
  EXPECT_EQ(tree()->model()->data(root, Qt::CheckStateRole).toInt(), Qt::Unchecked);

  // "Hinzufügen" waits in the overflow menu; it asks for the name.
  ASSERT_TRUE(pumpUntil([&] { return bar()->overflowButton() && bar()->overflowButton()->isVisible(); }));
  // The menu runs its own event loop while it is open: the pick is queued before the click.
  QString addCaption;
  int turns = 0;
  std::function<void()> pickAdd = [&] {
    QMenu* menu = bar()->overflowButton()->overflowMenu();
    if (!menu->isVisible()) {
      if (++turns < 10000) QMetaObject::invokeMethod(qApp, pickAdd, Qt::QueuedConnection);
      return;
    }
    for (SuperCommandbarItem* entry : bar()->overflowButton()->entries()) {
      if (entry->action()->key != CommandBarKey(EventDrawerCommandKey::addOverlay)) continue;
      auto* button = qobject_cast<QAbstractButton*>(entry->control());
      if (!button) continue;
      addCaption = button->text();
      QTest::mouseClick(button, Qt::LeftButton);
      return;
    }
    menu->close();
  };
  QMetaObject::invokeMethod(qApp, pickAdd, Qt::QueuedConnection);
  QTest::mouseClick(bar()->overflowButton(), Qt::LeftButton);
  EXPECT_EQ(addCaption, QStringLiteral("Hinzufügen"));
  auto dialogField = []() -> QLineEdit* {
    for (QWidget* top : QApplication::topLevelWidgets())
      for (QLineEdit* edit : top->findChildren<QLineEdit*>(QStringLiteral("inputDialogField")))
        if (edit->isVisible()) return edit;
    return nullptr;
  };
  ASSERT_TRUE(pumpUntil([&] { return dialogField() != nullptr; }));
  QLineEdit* field = dialogField();
  EXPECT_EQ(field->placeholderText(), QStringLiteral("Overlay-Name"));
  QTest::keyClicks(field, QStringLiteral("  Nur Kirche "));
  QTest::keyClick(field, Qt::Key_Return);

  // The dialog is gone, the overlay reached the backend with the church as one building, and the
  // chooser shows it.
  const auto sent = backend().waitForCall(
      [](const fake::RecordedCall& call) { return call.action() == communicator::EVT_COMMAND_ROOM_OVERLAY; },
      10000);
  ASSERT_TRUE(sent.has_value());
  event::ProtoRoomOverlay overlay;
  sent->command->data().UnpackTo(&overlay);
  EXPECT_EQ(overlay.name(), "Nur Kirche");
  ASSERT_EQ(overlay.items_size(), 1);
  EXPECT_EQ(overlay.items(0).adrid(), 2);
  EXPECT_EQ(overlay.items(0).roomid(), 0);
  ASSERT_TRUE(pumpUntil([&] { return visibleDialogs().isEmpty(); }));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  auto* chooser = qobject_cast<QComboBox*>(bar()->itemFor(EventDrawerCommandKey::overlayDropdown)->control());
  ASSERT_NE(chooser, nullptr);
  ASSERT_TRUE(pumpUntil([&] {
    chooser = qobject_cast<QComboBox*>(bar()->itemFor(EventDrawerCommandKey::overlayDropdown)->control());
    return chooser && chooser->currentText() == QStringLiteral("Nur Kirche");
  }));
  EXPECT_EQ(calendar().selectedRoomIds, std::vector<int64_t>{21});
}

// Leaving overlay mode leaves the calendar on the ticked rooms. The tree shows that filter and no
// other: fewer than every room keep their ticks on show with no node chosen; every room is the
// tenant's node. Afterwards a click on any node, the one chosen before included, chooses it.
TEST_F(EventsDrawerRoad, AfterOverlayModeTheTreeShowsTheFilterTheCalendarApplies) {
  openEvents();
  const QString tenantTitle = tree()->model()->index(0, 0).data().toString();
  ASSERT_TRUE(pumpUntil([&] { return calendar().showAllTenantAppointments; }));
  ASSERT_TRUE(pumpUntil([&] { return shownRooms().size() > 1; })) << "the demo has appointments in several rooms";
  ASSERT_TRUE(shownRooms().count(21)) << "the demo has appointments in the church";

  // The church's room alone: the ticks that say so stay on show, and no node claims the calendar.
  switchOverlayMode(true);
  tick(QStringLiteral("Pfarreizentrum St. Martin"));
  ASSERT_TRUE(pumpUntil([&] { return tickedRoomRows() == std::set<int64_t>{21}; }))
      << tickedRoomRows().size() << " rooms ticked of " << allRows().size() << " rows";
  switchOverlayMode(false);
  ASSERT_TRUE(pumpUntil([&] { return calendar().selectedRoomIds == std::vector<int64_t>{21}; }));
  EXPECT_FALSE(calendar().showAllTenantAppointments);
  EXPECT_EQ(shownRooms(), std::set<int64_t>{21});
  EXPECT_EQ(tickedRoomRows(), std::set<int64_t>{21});
  EXPECT_EQ(chosenRows().join('|').toStdString(), "");

  // A click on the tenant, chosen before overlay mode, shows everything again; the ticks go.
  click(rowTitled(tenantTitle));
  ASSERT_TRUE(pumpUntil([&] { return calendar().showAllTenantAppointments; }));
  EXPECT_GT(shownRooms().size(), 1u);
  EXPECT_TRUE(pumpUntil([&] { return !showsCheckBoxes(); }));
  EXPECT_EQ(chosenRows().join('|').toStdString(), tenantTitle.toStdString());

  // The church chosen, then overlay mode on and off with every room ticked: everything shows, and
  // the tree says so with the tenant chosen.
  click(rowTitled(QStringLiteral("Kirche St. Martin")));
  ASSERT_TRUE(pumpUntil([&] { return calendar().selectedRoomIds == std::vector<int64_t>{21}; }));
  switchOverlayMode(true);
  tick(QStringLiteral("Pfarreizentrum St. Martin"));
  ASSERT_TRUE(pumpUntil([&] { return tickedRoomRows() == std::set<int64_t>{11, 12, 21}; }));
  switchOverlayMode(false);
  ASSERT_TRUE(pumpUntil([&] { return calendar().showAllTenantAppointments; }));
  EXPECT_GT(shownRooms().size(), 1u);
  EXPECT_TRUE(pumpUntil([&] { return !showsCheckBoxes(); }));
  EXPECT_EQ(chosenRows().join('|').toStdString(), tenantTitle.toStdString());
  // The church, chosen before, chooses its room again.
  click(rowTitled(QStringLiteral("Kirche St. Martin")));
  ASSERT_TRUE(pumpUntil([&] { return calendar().selectedRoomIds == std::vector<int64_t>{21}; }));
  EXPECT_EQ(shownRooms(), std::set<int64_t>{21});
  EXPECT_EQ(chosenRows().join('|').toStdString(), "Kirche St. Martin");
}

}  // namespace
}  // namespace velmora::test
