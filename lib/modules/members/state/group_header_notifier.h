#pragma once

#include <vector>

#include "modules/members/models/group_header_model.h"
#include "platform/state/notifier_provider.h"

namespace velmora {

// The groups the tree was last built from; empty until the tree loads.
class GroupHeaderNotifier : public platform::Notifier<std::vector<GroupHeaderModel>> {
 public:
  std::vector<GroupHeaderModel> build() override { return {}; }
  void replaceAll(std::vector<GroupHeaderModel> headers) { setState(std::move(headers)); }
};

// Kept for the life of the provider scope.
inline const platform::NotifierProvider<GroupHeaderNotifier> groupHeaderNotifierProvider(
    platform::ProviderOptions{.name = "groupHeaderNotifierProvider", .keepAlive = true});

}  // namespace velmora
