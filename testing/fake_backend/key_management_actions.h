#pragma once

namespace velmora::fake {

class ActionRegistry;

// The key-management actions: key sets, room assignments, distributions (issue, change, return)
// and the receipt template of a tenant.
void registerKeyManagementActions(ActionRegistry& registry);
// The rendered receipt (PDF) and lists (Excel workbook) of the key-management area.
void registerKeyManagementDocumentActions(ActionRegistry& registry);

}  // namespace velmora::fake
