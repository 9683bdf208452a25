/*
 * Builds drawer keys and hashes them for unordered containers.
 */
#include "core/results/result_view_key.h"

#include <QHashFunctions>

#include <utility>

namespace velmora {

ResultViewKey ResultViewKey::fromDrawer(int64_t tenantId, int64_t nodeId, int64_t rootFolderId,
                                        std::vector<int64_t> groupIds, QString title,
                                        ResultNodeType nodeType) {
  return ResultViewKey{tenantId, nodeId, rootFolderId, std::move(groupIds), std::move(title), nodeType};
}

std::size_t ResultViewKey::hash() const {
  // Hashes only tenantId and nodeId, the same fields operator== compares, so keys that compare
  // equal also hash alike.
  return qHashMulti(0, tenantId, nodeId);
}

}  // namespace velmora
