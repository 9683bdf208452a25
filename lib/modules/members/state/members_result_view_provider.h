#pragma once

#include <optional>

#include "core/results/base_result_view_notifier.h"
#include "core/results/result_view_key.h"
#include "modules/members/models/members_tree_node_types.h"
#include "modules/members/models/result_person_model.h"
#include "platform/state/notifier_provider.h"

namespace velmora {

// The state of a member list: the persons of the selected node as search hits.
using MembersResultViewState = GenericResultViewState<ResultPersonModel>;

// The kind of result node for a node of the group tree (none: nothing selected).
ResultNodeType membersResultNodeType(std::optional<MembersTreeNodeTypes> type);

// Loads the persons of the key's first group (a group: its own members; a folder or root: those of
// the first group below it), sorted by name. A key without groups sends no query and gives an
// empty list, as does "no data". Any other failed query is reported on the error bus and fails the
// list, so that its view says so instead of showing an empty group. On desktop devices the list
// stays loaded after its last view went away.
class MembersResultViewNotifier : public BaseResultViewNotifier<ResultPersonModel> {
 public:
  using BaseResultViewNotifier::BaseResultViewNotifier;

 protected:
  QCoro::Task<State> buildForKey(const ResultViewKey& key) override;
};

// One list per drawer node (tenant and node id).
extern const platform::AsyncNotifierProviderFamily<MembersResultViewNotifier, ResultViewKey> membersResultViewProvider;

}  // namespace velmora
