#pragma once

#include <vector>

#include "core/utils/zone_time.h"
#include "modules/members/models/member_movement_group_model.h"

namespace velmora {

enum class MembersMovementsRange { today = 0, week = 1, month = 2, year = 3, lastYear = 4 };

// The member movements of a period: its first and last calendar day (00:00), the range it was
// resolved from, and one group per movement type.
struct MembersMovementsState {
  ZoneTime from;
  ZoneTime to;
  MembersMovementsRange range = MembersMovementsRange::year;
  std::vector<MemberMovementGroupModel> groups;

  int totalCount() const {
    int total = 0;
    for (const auto& group : groups) total += group.count;
    return total;
  }
  bool operator==(const MembersMovementsState&) const = default;
};

}  // namespace velmora
