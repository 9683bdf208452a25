#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "modules/members/models/members_tree_node_types.h"
#include "modules/members/models/person_summary_model.h"
#include "platform/state/notifier_provider.h"

namespace velmora {

// What the member list is keyed by: the node selected in the group tree of a tenant, with the
// ids of the groups below it (in tree order) and its title.
struct MembersGroupKey {
  int64_t tenantId = 0;
  int64_t nodeId = 0;
  std::vector<int64_t> groupIds;
  QString title;
  std::optional<MembersTreeNodeTypes> nodeType;

  bool operator==(const MembersGroupKey&) const = default;
};

}  // namespace velmora

template <>
struct std::hash<velmora::MembersGroupKey> {
  std::size_t operator()(const velmora::MembersGroupKey& key) const noexcept {
    std::size_t h = std::hash<int64_t>{}(key.tenantId) * 1000003u ^ std::hash<int64_t>{}(key.nodeId);
    for (const int64_t id : key.groupIds) h = h * 31u ^ std::hash<int64_t>{}(id);
    return h ^ (qHash(key.title) << 1) ^ (key.nodeType ? static_cast<std::size_t>(*key.nodeType) + 1 : 0);
  }
};

namespace velmora {

// The member list of a group: the persons sorted by name, and the person selected in it.
struct MembersResultViewState {
  bool hasLoadedOnce = true;
  QString headerTitle;
  // Shared, so that copies of the state (a selection) do not copy the persons.
  std::shared_ptr<const std::vector<PersonSummaryModel>> results;
  std::optional<MembersTreeNodeTypes> resultNodeType;
  int64_t activeNodeId = 0;
  std::optional<PersonSummaryModel> selectedItem;

  bool hasResults() const { return results && !results->empty(); }
  bool operator==(const MembersResultViewState&) const = default;
};

// Loads the persons of the key's first group (a group: its own members; a folder or root: those of
// the first group below it). A key without groups sends no query and gives an empty list. A
// failed query is reported on the error bus (except "no data") and gives an empty list too.
class MembersResultViewNotifier : public platform::AsyncNotifier<MembersResultViewState> {
 public:
  explicit MembersResultViewNotifier(MembersGroupKey key) : key_(std::move(key)) {}
  QCoro::Task<MembersResultViewState> build() override;

  // Selects a person of the list, or clears the selection; nothing before the first load.
  void setSelectedItem(std::optional<PersonSummaryModel> person);

 private:
  MembersGroupKey key_;
};

// Per key; lists stay loaded for the life of the provider scope (desktop devices).
extern const platform::AsyncNotifierProviderFamily<MembersResultViewNotifier, MembersGroupKey>
    membersResultViewProvider;

}  // namespace velmora
