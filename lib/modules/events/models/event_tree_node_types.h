#pragma once

namespace velmora {

// Node types of the location tree (tenant > building > room).
enum class EventTreeNodeTypes { address = 0, room = 1, tenant = 2 };

}  // namespace velmora
