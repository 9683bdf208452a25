#pragma once

#include "shared/controls/super_commandbar/controller/super_commandbar_controller.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
#include <QMenu>

namespace velmora {

// Code points of the bar's own icons.
struct CommandBarIcons {
  static constexpr char32_t kDefault = 0xE402;        // more_horiz
  static constexpr char32_t kMore = 0xF1E7;           // more_vert
  static constexpr char32_t kDropDownArrow = 0xE353;  // keyboard_arrow_down
  static constexpr char32_t kCalendar = 0xF06BB;      // calendar_month
};

// The text of a badge pill: none for no count or a count of 0 or less, "99+" above 99.
std::optional<QString> commandBarBadgeText(std::optional<int> count);

// Renders one action by its type. In the overflow menu the caption is always shown and the
// callbacks are wrapped so the menu closes around them.
class SuperCommandbarItem : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHoverOpenMs = 500;

  SuperCommandbarItem(CommandBarActionPtr action, SuperCommandBarController* controller,
                      QWidget* parent = nullptr, std::function<void()> closeOverflowMenu = {});
  ~SuperCommandbarItem() override;

  const CommandBarActionPtr& action() const { return action_; }
  bool isInOverflowMenu() const { return static_cast<bool>(closeMenu_); }
  // The control that renders the action (button, combo box, check box, label); null when hidden.
  QWidget* control() const { return control_; }
  QMenu* openSplitMenu() const { return splitMenu_; }
  QWidget* openDatePicker() const { return datePicker_; }
  void openSplitMenuNow();
  // Whether the pointer resting on a flyout button is about to open its menu.
  bool hoverOpenPending() const { return hoverTimer_.isActive(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build();
  void press();
  void chooseSplit(int id);
  void toggleDatePicker();
  bool captionShown() const;
  // Sets the toolbar's label style of the current theme on `widget`, and again on every switch.
  void styleText(QWidget* widget);

  CommandBarActionPtr action_;
  QPointer<SuperCommandBarController> controller_;
  std::function<void()> closeMenu_;
  QWidget* control_ = nullptr;
  QTimer hoverTimer_;
  bool hoverBlocked_ = false;
  QPointer<QMenu> splitMenu_;
  QPointer<QWidget> datePicker_;
  QList<QPointer<QWidget>> textStyled_;
};

}  // namespace velmora
