#pragma once

#include <cstdint>

namespace velmora::fake {

class ActionRegistry;
class DataStore;

// The member actions: households, group members, groups, folders, search, search history,
// upcoming birthdays and member movements, over the "member..." collections of the demo data.
void registerMemberActions(ActionRegistry& registry);

// Fills a tenant with `count` generated persons (ids from `firstBwId` on, names from a fixed
// pool, every fifth without a birth date) and makes them the members of the group
// `groupHeaderId`, which is added below the person root when the tenant has no such group.
// Deterministic; meant for benchmarks and tests with large groups.
void fillTenantWithGeneratedPersons(DataStore& store, int tenantId, int groupHeaderId, int count,
                                    int firstBwId = 1000000);

}  // namespace velmora::fake
