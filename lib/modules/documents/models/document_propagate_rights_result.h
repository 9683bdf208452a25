#pragma once

#include <cstdint>
#include <vector>

namespace velmora {

// What passing a folder's rights on to its subfolders changed.
struct DocumentPropagateRightsResult {
  int64_t affectedChildren = 0;
  int64_t updatedUserEntries = 0;
  int64_t updatedRoleEntries = 0;
  std::vector<int64_t> changedFolderIds;

  bool operator==(const DocumentPropagateRightsResult&) const = default;
};

}  // namespace velmora
