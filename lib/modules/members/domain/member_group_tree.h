#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/generated/app_localizations.h"
#include "modules/members/models/group_folder_model.h"
#include "modules/members/models/group_header_model.h"
#include "modules/members/models/member_tree_node.h"

namespace velmora {

// The member group tree of a tenant, free of any view: the household root and the person root,
// the group folders below them and the groups as leaves, every level in the module's order
// (MemberSorting::compareGroupNodes). Rule-based groups are left out. A folder or group whose
// parent folder is missing, or whose parent chain loops, is an orphan: it and everything below it
// are left out of the tree and listed in orphans(). Immutable; copies share their data.
class MemberGroupTree {
 public:
  MemberGroupTree();

  static MemberGroupTree build(const std::vector<GroupHeaderModel>& headers,
                               const std::vector<GroupFolderModel>& folders, const AppLocalizations& l10n);
  // Sorts and links the given nodes.
  static MemberGroupTree fromNodes(std::vector<MemberTreeNode> nodes);

  // Every node in the module's order, orphans included.
  const std::vector<MemberTreeNode>& sortedNodes() const;
  // The nodes of the tree in the module's order, orphans left out: what a tree view shows.
  std::vector<MemberTreeNode> attachedNodes() const;
  // The orphans' keys in the module's order.
  const std::vector<MemberTreeNodeKey>& orphans() const;

  std::vector<MemberTreeNodeKey> rootKeys() const;
  std::vector<MemberTreeNodeKey> childrenOf(const MemberTreeNodeKey& key) const;
  // Null for an unknown key or an orphan.
  const MemberTreeNode* node(const MemberTreeNodeKey& key) const;
  size_t size() const;  // nodes in the tree

  // The ids of the groups in the node's subtree, the node itself included, in tree order (a
  // pre-order walk). A group yields its own id; a folder or root the groups below it.
  std::vector<int64_t> groupHeaderIdsOf(const MemberTreeNodeKey& key) const;

  // The node selected after loading: the first child of the second root (the person root), when
  // it is selectable; none when that root has no children.
  std::optional<MemberTreeNodeKey> defaultSelection() const;

  // Copies of one build compare equal; two builds never do.
  bool operator==(const MemberGroupTree& other) const { return data_ == other.data_; }

 private:
  struct Data;
  std::shared_ptr<const Data> data_;
};

}  // namespace velmora
