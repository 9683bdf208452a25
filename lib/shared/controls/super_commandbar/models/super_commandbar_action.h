#pragma once

#include "core/utils/zone_time.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace velmora {

enum class CommandBarActionType {
  button = 0,
  flyoutButton = 1,
  dropdown = 2,
  toggleSwitch = 3,
  datePicker = 4,
  text = 5
};

enum class CommandBarPriority { alwaysOverflow = 0, sometimesOverflow = 1, neverOverflow = 2 };

enum class CommandBarSectionAlignment { left = 0, center = 1, right = 2 };

// Identity of an action within its bar. Each module keys its actions with an enumeration of its own;
// the key keeps the enumerator's value so one controller type serves every module.
class CommandBarKey {
 public:
  constexpr CommandBarKey() = default;
  constexpr explicit CommandBarKey(int value) : value_(value) {}
  template <typename E>
  requires std::is_enum_v<E>
  constexpr CommandBarKey(E e) : value_(static_cast<int>(e)) {}  // NOLINT: implicit on purpose

  constexpr int value() const { return value_; }
  template <typename E>
  requires std::is_enum_v<E>
  constexpr E as() const { return static_cast<E>(value_); }
  friend constexpr bool operator==(CommandBarKey a, CommandBarKey b) { return a.value_ == b.value_; }

 private:
  int value_ = 0;
};

inline size_t qHash(CommandBarKey key, size_t seed = 0) {
  return ::qHash(key.value(), seed);
}

// An icon by its code point in the icon fonts of the icon registry.
using CommandBarIcon = std::optional<char32_t>;

struct CommandBarDropdownItem {
  int id = 0;
  QString label;
  CommandBarIcon icon;

  friend bool operator==(const CommandBarDropdownItem&, const CommandBarDropdownItem&) = default;
};

// "Not given" for a badge count, distinct from an explicit "no badge" (an empty optional).
using BadgeCountPatch = std::optional<std::optional<int>>;

struct SuperCommandbarAction;
using CommandBarActionPtr = std::shared_ptr<const SuperCommandbarAction>;

// One action of a command bar. Records are immutable once handed to a controller; changes are made
// by building a changed copy (copyWith). The controller compares actions by identity, so hand it the
// same pointers to say "nothing changed".
struct SuperCommandbarAction {
  CommandBarKey key;
  std::optional<QString> groupId;
  CommandBarIcon icon;
  QString label;
  std::function<void()> onPressed;
  CommandBarActionType type = CommandBarActionType::button;
  CommandBarSectionAlignment section = CommandBarSectionAlignment::left;
  bool showTextOnCommandbar = true;
  bool showIconOnCommandbar = true;
  CommandBarPriority priority = CommandBarPriority::sometimesOverflow;
  double importance = 0;
  int order = 0;
  bool isEnabled = true;
  bool isPrimary = false;
  bool isCollapsible = true;
  bool isInOverflowMenu = false;
  bool isVisible = true;
  std::optional<int> badgeCount;
  std::function<void(const ZoneTime&)> onDatePicked;
  std::optional<QList<CommandBarDropdownItem>> dropdownItems;
  std::optional<int> dropdownSelectedId;
  std::function<void(int)> onDropdownChanged;
  std::optional<QList<CommandBarDropdownItem>> splitItems;
  std::function<void(int)> onSplitItemSelected;
  std::function<void(bool)> onToggleChanged;
  bool toggleValue = false;

  // The fields copyWith may change. A field left empty keeps the current value; only badgeCount can
  // be cleared (pass an explicit empty optional).
  struct Changes {
    std::optional<QString> label{};
    std::optional<std::function<void()>> onPressed{};
    std::optional<bool> isEnabled{};
    std::optional<bool> isVisible{};
    std::optional<bool> isInOverflowMenu{};
    std::optional<bool> showIconOnCommandbar{};
    std::optional<bool> showTextOnCommandbar{};
    std::optional<bool> toggleValue{};
    BadgeCountPatch badgeCount{};
    std::optional<QList<CommandBarDropdownItem>> dropdownItems{};
    std::optional<int> dropdownSelectedId{};
    std::optional<std::function<void(int)>> onDropdownChanged{};
    std::optional<std::function<void(int)>> onSplitItemSelected{};
    std::optional<std::function<void(const ZoneTime&)>> onDatePicked{};
  };

  SuperCommandbarAction copyWith(const Changes& changes) const;
  CommandBarActionPtr copyWithPtr(const Changes& changes) const {
    return std::make_shared<const SuperCommandbarAction>(copyWith(changes));
  }
};

inline CommandBarActionPtr makeCommandBarAction(SuperCommandbarAction action) {
  return std::make_shared<const SuperCommandbarAction>(std::move(action));
}

}  // namespace velmora
