/*
 * Builds changed copies of immutable actions: copyWith starts from a full copy of the action and
 * overwrites only the fields whose Changes entry is set.
 */
#include "shared/controls/super_commandbar/models/super_commandbar_action.h"

namespace velmora {

SuperCommandbarAction SuperCommandbarAction::copyWith(const Changes& changes) const {
  // Fields outside Changes, such as key, order, priority and importance, always carry over from
  // the original.
  SuperCommandbarAction copy = *this;
  if (changes.label) copy.label = *changes.label;
  if (changes.onPressed) copy.onPressed = *changes.onPressed;
  if (changes.isEnabled) copy.isEnabled = *changes.isEnabled;
  if (changes.isVisible) copy.isVisible = *changes.isVisible;
  if (changes.isInOverflowMenu) copy.isInOverflowMenu = *changes.isInOverflowMenu;
  if (changes.showIconOnCommandbar) copy.showIconOnCommandbar = *changes.showIconOnCommandbar;
  if (changes.showTextOnCommandbar) copy.showTextOnCommandbar = *changes.showTextOnCommandbar;
  if (changes.toggleValue) copy.toggleValue = *changes.toggleValue;
  // badgeCount is a nested optional, so a patch that is set but holds an empty value clears the
  // badge, while an unset patch keeps it.
  if (changes.badgeCount) copy.badgeCount = *changes.badgeCount;
  if (changes.dropdownItems) copy.dropdownItems = *changes.dropdownItems;
  if (changes.dropdownSelectedId) copy.dropdownSelectedId = *changes.dropdownSelectedId;
  if (changes.onDropdownChanged) copy.onDropdownChanged = *changes.onDropdownChanged;
  if (changes.onSplitItemSelected) copy.onSplitItemSelected = *changes.onSplitItemSelected;
  if (changes.onDatePicked) copy.onDatePicked = *changes.onDatePicked;
  return copy;
}

}  // namespace velmora
