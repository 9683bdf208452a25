/*
 * Builds and queries MemberGroupTree. build maps the two root folders, all folders and the groups
 * that are not rule-based into nodes. fromNodes sorts them, indexes each key to its first
 * position, resolves every parent link and walks the parent chains to sort each node into the tree
 * or into the orphans. The resulting Data is frozen behind a shared pointer to const; every query
 * reads it by position, and unknown or orphaned keys answer empty or null.
 */
#include "modules/members/domain/member_group_tree.h"

#include <unordered_map>

#include "modules/members/domain/member_sorting.h"
#include "modules/members/mappers/members_treeview_mapper.h"

namespace velmora {

namespace {

struct MemberGroupTreeKeyHash {
  size_t operator()(const MemberTreeNodeKey& key) const noexcept {
    return std::hash<int64_t>()(key.id * 4 + static_cast<int64_t>(key.type));
  }
};

// Marks "no position", both in index lookups and in parent links.
constexpr size_t kMemberGroupTreeNone = static_cast<size_t>(-1);

MemberTreeNodeKey memberGroupTreeKeyOf(const MemberTreeNode& node) {
  // A node without a type is keyed as a group header, both in the index and in lookups from
  // outside.
  return {node.id, node.type.value_or(MembersTreeNodeTypes::groupHeader)};
}

}  // namespace

struct MemberGroupTree::Data {
  std::vector<MemberTreeNode> nodes;  // sorted
  std::vector<bool> attached;
  // Positions of each attached node's attached children, in sorted order; empty for orphans.
  std::vector<std::vector<size_t>> children;
  std::vector<size_t> roots;
  std::vector<MemberTreeNodeKey> orphans;
  // Maps a key to its first position in the sorted nodes, because emplace keeps the first of
  // duplicate keys.
  std::unordered_map<MemberTreeNodeKey, size_t, MemberGroupTreeKeyHash> index;
  size_t attachedCount = 0;

  size_t find(const MemberTreeNodeKey& key) const {
    const auto it = index.find(key);
    return it == index.end() ? kMemberGroupTreeNone : it->second;
  }
};

// Each default tree gets its own empty Data, so two default trees compare unequal.
MemberGroupTree::MemberGroupTree() : data_(std::make_shared<const Data>()) {}

MemberGroupTree MemberGroupTree::build(const std::vector<GroupHeaderModel>& headers,
                                       const std::vector<GroupFolderModel>& folders, const AppLocalizations& l10n) {
  std::vector<MemberTreeNode> nodes;
  // Two extra places for the two root folders; the push order does not matter because fromNodes
  // sorts.
  nodes.reserve(headers.size() + folders.size() + 2);
  nodes.push_back(MembersTreeviewMapper::mapRootFolderToTreeNode(true, l10n));
  nodes.push_back(MembersTreeviewMapper::mapRootFolderToTreeNode(false, l10n));
  for (const auto& folder : folders) nodes.push_back(MembersTreeviewMapper::mapGroupFolderToTreeNode(folder));
  for (const auto& header : headers) {
    if (!header.isRuleBased) nodes.push_back(MembersTreeviewMapper::mapGroupHeaderToTreeNode(header, l10n));
  }
  return fromNodes(std::move(nodes));
}

MemberGroupTree MemberGroupTree::fromNodes(std::vector<MemberTreeNode> nodes) {
  MemberSorting::sortGroupNodes(nodes);
  auto data = std::make_shared<Data>();
  data->nodes = std::move(nodes);
  const size_t count = data->nodes.size();
  data->index.reserve(count);
  for (size_t i = 0; i < count; ++i) data->index.emplace(memberGroupTreeKeyOf(data->nodes[i]), i);

  // Each node's parent position: kNone for a top-level node; a missing parent makes an orphan.
  enum class State : unsigned char { unknown, visiting, attached, orphan };
  std::vector<State> state(count, State::unknown);
  std::vector<size_t> parent(count, kMemberGroupTreeNone);
  std::vector<bool> hasMissingParent(count, false);
  for (size_t i = 0; i < count; ++i) {
    const MemberTreeNode& node = data->nodes[i];
    // A node lacking either a parent id or a parent type is top-level.
    if (!node.parentId || !node.parentType) continue;
    const size_t p = data->find({*node.parentId, *node.parentType});
    // A duplicate key points at its first occurrence; a later copy is no node of the tree.
    if (p == kMemberGroupTreeNone) hasMissingParent[i] = true;
    else parent[i] = p;
  }
  std::vector<size_t> chain;
  for (size_t i = 0; i < count; ++i) {
    // Walks up from each undecided node, marking the chain as visiting, until it reaches a decided
    // node (whose outcome it inherits), meets its own chain again, hits a duplicate or a missing
    // parent, or ends at a top-level node. The whole chain then takes that outcome, so each node
    // is walked once. E.g. A under B under a missing C: both B and A become orphans.
    if (state[i] != State::unknown) continue;
    chain.clear();
    size_t at = i;
    State outcome = State::attached;
    for (;;) {
      if (state[at] == State::attached || state[at] == State::orphan) {
        outcome = state[at];
        break;
      }
      if (state[at] == State::visiting) {  // the parent chain loops
        outcome = State::orphan;
        break;
      }
      // A later copy of a duplicate key, or a node whose parent key is absent, ends the chain as
      // an orphan.
      if (data->find(memberGroupTreeKeyOf(data->nodes[at])) != at || hasMissingParent[at]) {
        state[at] = State::visiting;
        chain.push_back(at);
        outcome = State::orphan;
        break;
      }
      state[at] = State::visiting;
      chain.push_back(at);
      if (parent[at] == kMemberGroupTreeNone) {
        outcome = State::attached;
        break;
      }
      at = parent[at];
    }
    for (size_t c : chain) state[c] = outcome;
  }

  data->attached.assign(count, false);
  data->children.assign(count, {});
  // Ascending positions keep the roots, the children lists and the orphans in the module's sorted
  // order.
  for (size_t i = 0; i < count; ++i) {
    if (state[i] != State::attached) {
      data->orphans.push_back(memberGroupTreeKeyOf(data->nodes[i]));
      continue;
    }
    data->attached[i] = true;
    ++data->attachedCount;
    if (parent[i] == kMemberGroupTreeNone) data->roots.push_back(i);
    else data->children[parent[i]].push_back(i);
  }
  MemberGroupTree tree;
  tree.data_ = std::move(data);
  return tree;
}

const std::vector<MemberTreeNode>& MemberGroupTree::sortedNodes() const { return data_->nodes; }

std::vector<MemberTreeNode> MemberGroupTree::attachedNodes() const {
  std::vector<MemberTreeNode> out;
  out.reserve(data_->attachedCount);
  for (size_t i = 0; i < data_->nodes.size(); ++i)
    if (data_->attached[i]) out.push_back(data_->nodes[i]);
  return out;
}

const std::vector<MemberTreeNodeKey>& MemberGroupTree::orphans() const { return data_->orphans; }

std::vector<MemberTreeNodeKey> MemberGroupTree::rootKeys() const {
  std::vector<MemberTreeNodeKey> out;
  for (size_t i : data_->roots) out.push_back(memberGroupTreeKeyOf(data_->nodes[i]));
  return out;
}

std::vector<MemberTreeNodeKey> MemberGroupTree::childrenOf(const MemberTreeNodeKey& key) const {
  std::vector<MemberTreeNodeKey> out;
  const size_t at = data_->find(key);
  if (at == kMemberGroupTreeNone || !data_->attached[at]) return out;
  for (size_t c : data_->children[at]) out.push_back(memberGroupTreeKeyOf(data_->nodes[c]));
  return out;
}

const MemberTreeNode* MemberGroupTree::node(const MemberTreeNodeKey& key) const {
  const size_t at = data_->find(key);
  if (at == kMemberGroupTreeNone || !data_->attached[at]) return nullptr;
  return &data_->nodes[at];
}

size_t MemberGroupTree::size() const { return data_->attachedCount; }

std::vector<int64_t> MemberGroupTree::groupHeaderIdsOf(const MemberTreeNodeKey& key) const {
  std::vector<int64_t> out;
  const size_t start = data_->find(key);
  if (start == kMemberGroupTreeNone || !data_->attached[start]) return out;
  // Children are pushed in reverse so they pop in order, which gives a pre-order walk; a node
  // without a type yields no id, since the empty optional compares unequal.
  std::vector<size_t> stack{start};
  while (!stack.empty()) {
    const size_t at = stack.back();
    stack.pop_back();
    const MemberTreeNode& n = data_->nodes[at];
    if (n.type == MembersTreeNodeTypes::groupHeader) out.push_back(n.id);
    const auto& kids = data_->children[at];
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
  return out;
}

std::optional<MemberTreeNodeKey> MemberGroupTree::defaultSelection() const {
  if (data_->roots.empty()) return std::nullopt;
  // Takes the second root in the module's order (root folders sort by id), or the only root.
  const size_t root = data_->roots.size() > 1 ? data_->roots[1] : data_->roots[0];
  const auto& kids = data_->children[root];
  if (kids.empty()) return std::nullopt;
  const MemberTreeNode& first = data_->nodes[kids.front()];
  // Only the first child is tried; an unselectable one gives no selection.
  if (!first.isSelectable) return std::nullopt;
  return memberGroupTreeKeyOf(first);
}

}  // namespace velmora
