#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "modules/worktime/models/worktime_tree_node_type.h"
#include "platform/state/notifier_provider.h"
#include "shared/controls/super_treeview/controller/super_treeview_controller.h"

namespace velmora {

// The drawer's tree and the kind of node selected in it.
struct WorktimeTreeUiState {
  std::shared_ptr<SuperTreeviewController> controller;
  std::optional<WorktimeTreeNodeType> selectedType;

  WorktimeTreeUiState copyWith(std::optional<WorktimeTreeNodeType> type) const { return {controller, type}; }
  bool operator==(const WorktimeTreeUiState&) const = default;
};

// The four navigation nodes of a tenant's drawer (entries, work, holiday, absence), rebuilt in the
// current language; a new tree starts on the entries node.
class WorktimeTreeUi : public platform::Notifier<WorktimeTreeUiState> {
 public:
  explicit WorktimeTreeUi(int64_t tenantId) : tenantId_(tenantId) {}
  WorktimeTreeUiState build() override;
  void setSelectedNode(const SuperTreeNode& node);

 private:
  int64_t tenantId_;
};

extern const platform::NotifierProviderFamily<WorktimeTreeUi, int64_t> worktimeTreeUiProvider;

// The route name a node type leads to.
QString worktimeRouteNameFor(WorktimeTreeNodeType type);

}  // namespace velmora
