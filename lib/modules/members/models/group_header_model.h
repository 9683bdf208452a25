#pragma once

#include <cstdint>
#include <optional>

#include <QString>

namespace velmora {

// A member group. The translations are absent when the backend sent none and empty text when it
// sent an empty one. `groupFolderId` absent: the group sits directly below its root; any value,
// 0 included, names a folder.
struct GroupHeaderModel {
  int64_t id = 0;
  QString name;
  bool isHousehold = false;
  bool isRuleBased = false;
  std::optional<QString> nameFr;
  std::optional<QString> nameIt;
  std::optional<QString> nameEn;
  std::optional<int64_t> groupFolderId;

  bool operator==(const GroupHeaderModel&) const = default;
};

}  // namespace velmora
