#pragma once

#include "shared/controls/super_treeview/models/super_node_key.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <any>
#include <cstdint>
#include <optional>

namespace velmora {

// One node of a tree, as a module hands it to the tree controller: flat, naming its parent by key.
// The controller fills in the computed fields (children, root, section root, path).
// The fields are ordered by alignment, so that the record has no padding between them: a large tree
// keeps one record per node.
struct SuperTreeNode {
  int64_t id = 0;
  int64_t rootId = 0;
  std::optional<int64_t> parentId;
  std::optional<int64_t> sectionRootId;
  QString title;
  std::optional<QString> sectionRootTitle;
  std::any data;  // the module's record behind the node
  // Keys of the child nodes in order (computed). Nodes refer to their children by key so that a
  // node value never holds copies of whole subtrees; look children up with the controller.
  QList<SuperNodeKey> children;
  QStringList pathSegments;  // computed, on the copies the controller hands out
  std::optional<int> parentType;
  std::optional<int> sectionRootType;
  std::optional<char32_t> icon;  // code point in the icon registry
  std::optional<QColor> iconColor;
  int rootType = 0;
  int type = 0;
  bool isSelected = false;
  bool isSelectable = true;
  bool isChecked = false;
  bool isExpanded = false;

  SuperNodeKey key() const { return {id, type}; }
  std::optional<SuperNodeKey> parentKey() const {
    if (!parentId || !parentType) return std::nullopt;
    return SuperNodeKey{*parentId, *parentType};
  }
  bool hasChildren() const { return !children.isEmpty(); }

  struct Changes {
    std::optional<QList<SuperNodeKey>> children{};
    std::optional<bool> isChecked{};
    std::optional<bool> isExpanded{};
    std::optional<bool> isSelected{};
    std::optional<int64_t> parentId{};
    std::optional<int> parentType{};
    std::optional<QStringList> pathSegments{};
    std::optional<int64_t> rootId{};
    std::optional<int> rootType{};
    std::optional<int64_t> sectionRootId{};
    std::optional<QString> sectionRootTitle{};
    std::optional<int> sectionRootType{};
    std::optional<QString> title{};
  };

  // A changed copy; a field left out keeps its value (no field can be cleared this way).
  SuperTreeNode copyWith(const Changes& c) const {
    SuperTreeNode n = *this;
    if (c.children) n.children = *c.children;
    if (c.isChecked) n.isChecked = *c.isChecked;
    if (c.isExpanded) n.isExpanded = *c.isExpanded;
    if (c.isSelected) n.isSelected = *c.isSelected;
    if (c.parentId) n.parentId = *c.parentId;
    if (c.parentType) n.parentType = *c.parentType;
    if (c.pathSegments) n.pathSegments = *c.pathSegments;
    if (c.rootId) n.rootId = *c.rootId;
    if (c.rootType) n.rootType = *c.rootType;
    if (c.sectionRootId) n.sectionRootId = *c.sectionRootId;
    if (c.sectionRootTitle) n.sectionRootTitle = *c.sectionRootTitle;
    if (c.sectionRootType) n.sectionRootType = *c.sectionRootType;
    if (c.title) n.title = *c.title;
    return n;
  }
};

}  // namespace velmora
