#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "modules/members/models/group_folder_model.h"
#include "modules/members/models/group_header_model.h"
#include "modules/members/domain/member_group_tree.h"
#include "modules/members/models/member_tree_node.h"
#include "modules/members/models/members_tree_node_types.h"
#include "modules/members/state/members_result_view_provider.h"
#include "platform/state/notifier_provider.h"
#include "platform/state/providers.h"
#include "shared/controls/super_treeview/controller/super_treeview_controller.h"

namespace velmora {

class AppLocalizations;
class TenantScope;

// The drawer's tree and what is selected in it.
struct MembersDrawerState {
  std::shared_ptr<SuperTreeviewController> controller;
  std::optional<int64_t> selectedNodeId;
  std::optional<std::vector<int64_t>> selectedGroupHeaderIds;
  std::optional<QString> selectedTitle;
  std::optional<MembersTreeNodeTypes> selectedNodeType;
  // The tree was built without the groups or folders that could not be loaded: its selection
  // stands for no list (a list made from it would keep the missing groups' place once they load).
  bool groupsFailed = false;

  bool operator==(const MembersDrawerState&) const = default;
};

enum class MembersDrawerCommandKey { addGroup };

// The member group tree in the tree control.
class MembersDrawerTree {
 public:
  // The control's node for a node of the group tree.
  static SuperTreeNode toSuperNode(const MemberTreeNode& node);
  // A controller holding the tree's nodes, with the person root expanded and its first child
  // selected.
  static std::shared_ptr<SuperTreeviewController> controllerFor(const MemberGroupTree& tree);
};

// The drawer's state of a tenant, on top of the tenant's group tree (memberGroupTreeProvider): a
// new tree (first load, language change, reload) gives a new controller and selection.
class MembersDrawerNotifier : public platform::AsyncNotifier<MembersDrawerState> {
 public:
  explicit MembersDrawerNotifier(int64_t tenantId) : tenantId_(tenantId) {}
  QCoro::Task<MembersDrawerState> build() override;

  void setSelectedNode(const SuperTreeNode& node, const QString& title);
  void reload();
  // Reloads after a failed load; a loaded tree is kept.
  void checkState();

 private:
  int64_t tenantId_;
  MemberGroupTree tree_;
};

extern const platform::AsyncNotifierProviderFamily<MembersDrawerNotifier, int64_t> membersDrawerProvider;

// Loads the groups of the scope's tenant again (the views' button after a failed load); nothing
// once the scope has gone or another parish is shown.
void reloadMemberGroups(const TenantScope& scope);

// The member list's key for the node selected in the tenant's drawer, or none.
extern const platform::ProviderFamily<std::optional<ResultViewKey>, int64_t> membersSelectedGroupKeyProvider;

// Whether the tenant's member list of the selected node has persons.
extern const platform::ProviderFamily<bool, int64_t> membersHasResultsProvider;

}  // namespace velmora
