#pragma once

#include <vector>

#include "modules/members/models/data_model.h"
#include "modules/members/models/household_member_model.h"

namespace velmora {

// A household: its memberships and the field values of the household and of all its persons.
// A family the repository hands out always has at least one entry.
struct FamilyModel {
  std::vector<HouseholdMemberModel> entries;
  std::vector<DataModel> datas;

  bool operator==(const FamilyModel&) const = default;
};

}  // namespace velmora
