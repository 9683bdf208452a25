#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace velmora {

enum class ContextMenuTarget { itemOnly = 0, emptyAreaOnly = 1, always = 2 };

// One entry a data source offers, keyed by the module's own action id type A.
template <typename A>
struct SuperContextMenuAction {
  A id{};
  ContextMenuTarget target = ContextMenuTarget::always;
  QString label;
  std::optional<char32_t> icon;  // code point in the icon registry
  bool enabled = true;
  bool isVisible = true;
  std::optional<QColor> iconColor;
};

// An action offered on items and empty space alike, with its label and icon.
template <typename A>
SuperContextMenuAction<A> contextMenuAction(A id, QString label, char32_t icon) {
  SuperContextMenuAction<A> action;
  action.id = id;
  action.label = std::move(label);
  action.icon = icon;
  return action;
}

// What a module supplies for its context menus: the actions for the item under the pointer (or for
// no item), and what to do when one is chosen.
template <typename Item, typename A>
class SuperContextMenuDataSource {
 public:
  virtual ~SuperContextMenuDataSource() = default;
  virtual void onActionSelected(const std::optional<Item>& item, A actionId) = 0;
  virtual QList<SuperContextMenuAction<A>> actionsForContext(const std::optional<Item>& item) = 0;
};

// Whether an action offered for that target belongs in a menu opened on an item (or on empty space).
constexpr bool contextMenuTargetFits(ContextMenuTarget target, bool hasItem) {
  switch (target) {
    case ContextMenuTarget::itemOnly:
      return hasItem;
    case ContextMenuTarget::emptyAreaOnly:
      return !hasItem;
    case ContextMenuTarget::always:
      return true;
  }
  return false;
}

}  // namespace velmora
