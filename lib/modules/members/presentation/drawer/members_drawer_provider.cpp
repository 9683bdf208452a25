/*
 * Builds the drawer's state of each tenant from that tenant's member group tree: the tree's nodes
 * become tree-control nodes in a new controller, the controller makes the first selection, and the
 * state records the selected node, its title, its type and the group header ids under it. After
 * that, setSelectedNode replaces the selection with the one the drawer reports, computed from the
 * tree kept in tree_. Two derived provider families turn the selection into the member list's key
 * and into whether that list has persons. reload and checkState reload the group tree that the
 * state is built on.
 */
#include "modules/members/presentation/drawer/members_drawer_provider.h"

#include <variant>

#include "core/providers/app_localizations_provider.h"
#include "core/providers/module_load_failure.h"
#include "core/providers/super_global_provider.h"
#include "core/session/providers/tenant_scope.h"
#include "core/utils/localized_text.h"
#include "modules/members/state/members_provider.h"

namespace velmora {

// The enums become ints for the control; a node without a type gets -1. Only folder and header
// models are carried over as data, so a node with any other data leaves the control's data at its
// default.
SuperTreeNode MembersDrawerTree::toSuperNode(const MemberTreeNode& node) {
  SuperTreeNode out;
  out.id = node.id;
  out.parentId = node.parentId;
  if (node.parentType) out.parentType = static_cast<int>(*node.parentType);
  out.title = node.title;
  out.icon = node.icon;
  out.iconColor = node.iconColor;
  out.type = node.type ? static_cast<int>(*node.type) : -1;
  out.isSelectable = node.isSelectable;
  if (const auto* folder = std::get_if<GroupFolderModel>(&node.data)) out.data = *folder;
  if (const auto* header = std::get_if<GroupHeaderModel>(&node.data)) out.data = *header;
  return out;
}

std::shared_ptr<SuperTreeviewController> MembersDrawerTree::controllerFor(const MemberGroupTree& tree) {
  QList<SuperTreeNode> nodes;
  // attachedNodes gives the nodes in the order the control receives them.
  const std::vector<MemberTreeNode> attached = tree.attachedNodes();
  nodes.reserve(static_cast<qsizetype>(attached.size()));
  for (const MemberTreeNode& node : attached) nodes.push_back(toSuperNode(node));
  auto controller = std::make_shared<SuperTreeviewController>();
  // Orphans are already left out of the tree (and logged when it loaded).
  controller->initializeNodes(nodes);
  controller->expandByIndexRoots(1);
  controller->selectByIndexParent(1, true);
  return controller;
}

// tree_ keeps the loaded tree so later selections can compute their header ids without awaiting
// the tree again.
QCoro::Task<MembersDrawerState> MembersDrawerNotifier::build() {
  auto self = keepSelf();
  const MemberGroupTree tree = co_await ref().future(memberGroupTreeProvider(tenantId_));
  tree_ = tree;
  MembersDrawerState state;
  state.controller = MembersDrawerTree::controllerFor(tree);
  // The failure list is read once, when the state is built, not watched.
  state.groupsFailed = !ref().read(moduleLoadFailureProvider(BootModule::members)(tenantId_)).isEmpty();
  // The controller's first selection fills the same four fields that setSelectedNode fills; both
  // places must stay in step. A node without a type is cast from -1.
  if (const std::optional<SuperTreeNode> selected = state.controller->selectedNode()) {
    const auto type = static_cast<MembersTreeNodeTypes>(selected->type);
    state.selectedNodeId = selected->id;
    state.selectedGroupHeaderIds = tree.groupHeaderIdsOf(MemberTreeNodeKey{selected->id, type});
    state.selectedTitle = selected->title;
    state.selectedNodeType = type;
  }
  co_return state;
}

// Ignored while the state is loading or has failed. The copy keeps the same controller, so the
// drawer keeps its connection and its tree.
void MembersDrawerNotifier::setSelectedNode(const SuperTreeNode& node, const QString& title) {
  const MembersDrawerState* value = state().valueOrNull();
  if (!value) return;
  MembersDrawerState next = *value;
  next.selectedNodeId = node.id;
  next.selectedGroupHeaderIds =
      tree_.groupHeaderIdsOf(MemberTreeNodeKey{node.id, static_cast<MembersTreeNodeTypes>(node.type)});
  next.selectedTitle = title;
  next.selectedNodeType = static_cast<MembersTreeNodeTypes>(node.type);
  setState(platform::AsyncValue<MembersDrawerState>::data(std::move(next)));
}

void MembersDrawerNotifier::reload() {
  // The tree loads again; this state follows it.
  ref().container().invalidate(memberGroupTreeProvider(tenantId_));
}

void reloadMemberGroups(const TenantScope& scope) {
  if (platform::ProviderContainer* container = scope.container())
    container->notifier(membersDrawerProvider(scope.tenantId())).reload();
}

void MembersDrawerNotifier::checkState() {
  // A loaded state is left as it is, so calling this again does not throw away the tree or its
  // selection.
  if (state().hasError()) reload();
}

// keepAlive keeps each tenant's state, and so its selection, while no view watches it.
const platform::AsyncNotifierProviderFamily<MembersDrawerNotifier, int64_t> membersDrawerProvider(
    platform::ProviderOptions{.name = "membersDrawerProvider", .keepAlive = true});

const platform::ProviderFamily<std::optional<ResultViewKey>, int64_t> membersSelectedGroupKeyProvider(
    [](platform::Ref& ref, const int64_t& tenantId) -> std::optional<ResultViewKey> {
      const auto drawer = ref.watch(membersDrawerProvider(tenantId));
      const MembersDrawerState* value = drawer.valueOrNull();
      // None while loading, after a groups failure, or with nothing selected. Missing header ids
      // or title become an empty list or an empty text.
      if (!value || value->groupsFailed || !value->selectedNodeId) return std::nullopt;
      return ResultViewKey::fromDrawer(tenantId, *value->selectedNodeId, 0,
                                       value->selectedGroupHeaderIds.value_or(std::vector<int64_t>{}),
                                       value->selectedTitle.value_or(QString()),
                                       membersResultNodeType(value->selectedNodeType));
    },
    platform::ProviderOptions{.name = "membersSelectedGroupKeyProvider"});

const platform::ProviderFamily<bool, int64_t> membersHasResultsProvider(
    [](platform::Ref& ref, const int64_t& tenantId) {
      // False when there is no key, or when the list is still loading or has failed.
      const std::optional<ResultViewKey> key = ref.watch(membersSelectedGroupKeyProvider(tenantId));
      if (!key) return false;
      const auto list = ref.watch(membersResultViewProvider(*key));
      const MembersResultViewState* value = list.valueOrNull();
      return value && !value->results().empty();
    },
    platform::ProviderOptions{.name = "membersHasResultsProvider"});

}  // namespace velmora
