#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include <QColor>
#include <QString>

#include "modules/members/models/group_folder_model.h"
#include "modules/members/models/group_header_model.h"
#include "modules/members/models/members_tree_node_types.h"

namespace velmora {

// One node of the member group tree, free of any view: a root, a group folder or a group. It
// names its parent by id and type; the tree view's node is made from it one to one.
struct MemberTreeNode {
  // The record behind the node: none for a root.
  using Record = std::variant<std::monostate, GroupFolderModel, GroupHeaderModel>;

  int64_t id = 0;
  std::optional<int64_t> parentId;
  std::optional<MembersTreeNodeTypes> parentType;
  QString title;
  char32_t icon = 0;  // Material Icons code point
  QColor iconColor;
  std::optional<MembersTreeNodeTypes> type;
  bool isSelectable = true;
  Record data;

  bool operator==(const MemberTreeNode&) const = default;
};

// A node's identity in the tree: ids are unique per type only.
struct MemberTreeNodeKey {
  int64_t id = 0;
  MembersTreeNodeTypes type = MembersTreeNodeTypes::groupHeader;

  bool operator==(const MemberTreeNodeKey&) const = default;
  // The text form the tree control uses for its keys.
  QString toString() const {
    return QStringLiteral("NodeKey(id: %1, type: %2)").arg(id).arg(static_cast<int>(type));
  }
};

}  // namespace velmora
