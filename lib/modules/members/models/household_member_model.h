#pragma once

#include <cstdint>

namespace velmora {

// The membership of a person (`keyIdBw`) in a household (`keyIdHh`); `stateId` is the entry of
// the code table "hhbw_status" that gives the person's status in the household.
struct HouseholdMemberModel {
  int64_t id = 0;
  int64_t keyIdHh = 0;
  int64_t keyIdBw = 0;
  int64_t stateId = 0;

  bool operator==(const HouseholdMemberModel&) const = default;
};

}  // namespace velmora
