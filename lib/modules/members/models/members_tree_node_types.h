#pragma once

namespace velmora {

// The node types of the member group tree.
enum class MembersTreeNodeTypes { groupHeader = 0, groupFolder = 1, groupFolderRoot = 2 };

}  // namespace velmora
