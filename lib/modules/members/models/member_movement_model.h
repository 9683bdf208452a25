#pragma once

#include <QString>

#include "core/utils/zone_time.h"
#include "member.pb.h"

namespace velmora {

// One member movement of the dashboard (a birth, an exit, a move, ...).
struct MemberMovementModel {
  QString displayName;
  member::ProtoMemberMovementType type = member::MEMBER_MOVEMENT_TYPE_UNSPECIFIED;
  ZoneTime date;

  bool operator==(const MemberMovementModel&) const = default;
};

}  // namespace velmora
