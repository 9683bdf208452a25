#pragma once

#include "shared/controls/super_commandbar/controller/super_commandbar_controller.h"

#include <QPointer>
#include <QToolButton>

#include <QMenu>

namespace velmora {

class SuperCommandbarItem;

// The "more" button of a bar: a menu with one entry per visible action in the overflow menu. The
// entries follow the controller while the menu is open.
class OverflowMenuButton : public QToolButton {
  Q_OBJECT
 public:
  explicit OverflowMenuButton(SuperCommandBarController* controller, QWidget* parent = nullptr);

  QMenu* overflowMenu() const { return menu_; }
  QList<SuperCommandbarItem*> entries() const;
  static bool hasOverflowActions(const QList<CommandBarActionPtr>& actions);

 protected:
  // Drawn as a plain icon button: the dots alone say there is more, without the small arrow a
  // button with a menu shows under them.
  void initStyleOption(QStyleOptionToolButton* option) const override;

 private:
  void refresh();
  void rebuildEntries();

  QPointer<SuperCommandBarController> controller_;
  QMenu* menu_;
};

}  // namespace velmora
