#pragma once

#include <vector>

#include "modules/members/models/group_folder_model.h"
#include "platform/state/notifier_provider.h"

namespace velmora {

// The group folders the tree was last built from; empty until the tree loads.
class GroupFolderNotifier : public platform::Notifier<std::vector<GroupFolderModel>> {
 public:
  std::vector<GroupFolderModel> build() override { return {}; }
  void replaceAll(std::vector<GroupFolderModel> folders) { setState(std::move(folders)); }
};

// Kept for the life of the provider scope.
inline const platform::NotifierProvider<GroupFolderNotifier> groupFolderNotifierProvider(
    platform::ProviderOptions{.name = "groupFolderNotifierProvider", .keepAlive = true});

}  // namespace velmora
