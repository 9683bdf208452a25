#pragma once

#include <vector>

#include "member.pb.h"
#include "modules/members/models/member_movement_model.h"

namespace velmora {

// The movements of one kind with the backend's count of them.
struct MemberMovementGroupModel {
  member::ProtoMemberMovementType type = member::MEMBER_MOVEMENT_TYPE_UNSPECIFIED;
  int count = 0;
  std::vector<MemberMovementModel> items;

  bool operator==(const MemberMovementGroupModel&) const = default;
};

}  // namespace velmora
