#pragma once

namespace velmora {

// The kinds of node in the document tree.
enum class DocumentTreeNodeType { tenant = 0, folder = 1 };

}  // namespace velmora
