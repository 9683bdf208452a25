#pragma once

namespace velmora::fake {

class ActionRegistry;

// The key-management actions: key sets, room assignments, distributions (issue, change, return)
// and the receipt template of a tenant.
void registerKeyManagementActions(ActionRegistry& registry);

}  // namespace velmora::fake
