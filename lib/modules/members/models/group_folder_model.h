#pragma once

#include <cstdint>
#include <optional>

#include <QString>

namespace velmora {

// A folder of member groups; `parentId` absent: the folder sits directly below its root.
struct GroupFolderModel {
  int64_t id = 0;
  QString name;
  bool isHh = false;
  std::optional<int64_t> parentId;

  bool operator==(const GroupFolderModel&) const = default;
};

}  // namespace velmora
