#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include <QString>

#include "core/results/result_node_type.h"

namespace velmora {

// Names one module result list: the tenant and the tree node whose content it shows. The other
// fields travel along for the list's build (title, groups, root folder, kind of node) but do not
// tell lists apart: renaming the node or changing its groups keeps the same list.
struct ResultViewKey {
  int64_t tenantId = 0;
  int64_t nodeId = 0;
  int64_t rootFolderId = 0;  // documents: the root of the selected folder; 0 when unused or unknown
  std::vector<int64_t> groupIds;
  QString title;
  ResultNodeType nodeType = ResultNodeType::none;

  // The key for a drawer's selection.
  static ResultViewKey fromDrawer(int64_t tenantId, int64_t nodeId, int64_t rootFolderId,
                                  std::vector<int64_t> groupIds, QString title, ResultNodeType nodeType);

  friend bool operator==(const ResultViewKey& a, const ResultViewKey& b) {
    return a.tenantId == b.tenantId && a.nodeId == b.nodeId;
  }
  std::size_t hash() const;
};

}  // namespace velmora

template <>
struct std::hash<velmora::ResultViewKey> {
  std::size_t operator()(const velmora::ResultViewKey& key) const noexcept { return key.hash(); }
};
