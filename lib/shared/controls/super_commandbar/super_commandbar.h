#pragma once

#include "shared/controls/super_commandbar/controller/super_commandbar_controller.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QHBoxLayout;

namespace velmora {

class OverflowMenuButton;
class SuperCommandbarItem;

// The command bar: left, centre and right sections of the actions the controller keeps in the
// bar, and the overflow button. Reports the rendered width of each action and lays the bar out
// again when its own width changes.
class SuperCommandbar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 44;
  static constexpr int kHorizontalPadding = 6;

  explicit SuperCommandbar(SuperCommandBarController* controller, QWidget* parent = nullptr);

  SuperCommandBarController* controller() const { return controller_; }
  OverflowMenuButton* overflowButton() const { return overflow_; }
  QList<SuperCommandbarItem*> items() const { return items_; }
  SuperCommandbarItem* itemFor(CommandBarKey key) const;

  // As narrow as its padding and the overflow button: the bar takes the width its slot gives it and
  // the controller fits the actions into that width (captions go, actions move to the overflow
  // menu), instead of the actions' widths holding the page wider than the window.
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void applySpacing();

  QPointer<SuperCommandBarController> controller_;
  QHBoxLayout* sections_[3] = {};
  QWidget* overflowGap_ = nullptr;
  OverflowMenuButton* overflow_ = nullptr;
  QList<SuperCommandbarItem*> items_;
  std::optional<int> lastWidth_;
};

}  // namespace velmora
