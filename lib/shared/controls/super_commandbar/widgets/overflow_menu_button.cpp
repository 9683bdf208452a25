/*
 * The "more" button is shown only while the controller has at least one visible action marked for
 * the overflow menu, and its menu entries are built again each time the menu is about to show.
 * Each entry is a SuperCommandbarItem wrapped in a QWidgetAction and given a callback that closes
 * the menu, so a press, choice or picked date inside an entry dismisses it. On the controller's
 * actionsChanged signal the button's visibility is worked out again, and a menu that is already
 * open rebuilds its entries at once.
 */
#include "shared/controls/super_commandbar/widgets/overflow_menu_button.h"

#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"
#include "shared/controls/super_commandbar/widgets/super_commandbar_item.h"

#include <QMenu>
#include <QStyleOptionToolButton>
#include <QTimer>
#include <QWidgetAction>

namespace velmora {

OverflowMenuButton::OverflowMenuButton(SuperCommandBarController* controller, QWidget* parent)
    : QToolButton(parent), controller_(controller), menu_(new QMenu(this)) {
  setProperty(ButtonVariant::kProperty, ButtonVariant::kIcon);
  setIcon(AppIcons::icon(CommandBarIcons::kMore));
  setIconSize(QSize(20, 20));
  setFixedWidth(28);
  // Any click on the button opens the menu; there is no separate arrow part that needs its own
  // press.
  setPopupMode(QToolButton::InstantPopup);
  setThemedStyleSheet(menu_, menuStyleSheet);
  setMenu(menu_);
  // Building the entries at opening time makes them match the controller's actions as they are
  // when the menu shows.
  connect(menu_, &QMenu::aboutToShow, this, [this] { rebuildEntries(); });
  if (controller_) {
    connect(controller_, &SuperCommandBarController::actionsChanged, this, [this] {
      refresh();
      if (menu_->isVisible()) rebuildEntries();  // changes show in the open menu at once
    });
  }
  // Sets the starting visibility before any actionsChanged signal arrives.
  refresh();
}

bool OverflowMenuButton::hasOverflowActions(const QList<CommandBarActionPtr>& actions) {
  return std::any_of(actions.begin(), actions.end(),
                     [](const auto& a) { return a->isVisible && a->isInOverflowMenu; });
}

void OverflowMenuButton::refresh() {
  setVisible(controller_ && hasOverflowActions(controller_->actions()));
}

void OverflowMenuButton::initStyleOption(QStyleOptionToolButton* option) const {
  QToolButton::initStyleOption(option);
  // Clearing HasMenu stops the style from drawing the menu arrow.
  option->features &= ~QStyleOptionToolButton::HasMenu;
}

QList<SuperCommandbarItem*> OverflowMenuButton::entries() const {
  QList<SuperCommandbarItem*> result;
  for (QAction* action : menu_->actions()) {
    if (auto* widgetAction = qobject_cast<QWidgetAction*>(action))
      if (auto* item = qobject_cast<SuperCommandbarItem*>(widgetAction->defaultWidget())) result.append(item);
  }
  return result;
}

void OverflowMenuButton::rebuildEntries() {
  // The list is copied first because removeAction changes what menu_->actions() returns during the
  // loop.
  const auto old = menu_->actions();
  for (QAction* action : old) {
    menu_->removeAction(action);
    action->deleteLater();  // an entry may be the one whose signal is running
  }
  if (!controller_) return;
  for (const auto& action : controller_->actions()) {
    if (!action->isVisible || !action->isInOverflowMenu) continue;
    // The entry is parented to the menu, and setDefaultWidget hands the item's ownership to the
    // entry, so the item is created without a parent.
    auto* entry = new QWidgetAction(menu_);
    QPointer<QMenu> menu(menu_);
    // The non-empty close callback makes the item count as an overflow entry, so it always shows
    // its caption; the QPointer turns the call into a no-op once the menu is gone.
    auto* item = new SuperCommandbarItem(action, controller_, nullptr, [menu] {
      if (menu) menu->close();
    });
    entry->setDefaultWidget(item);
    menu_->addAction(entry);
  }
}

}  // namespace velmora
