#pragma once

#include <optional>

#include "member.pb.h"
#include "modules/members/models/data_model.h"
#include "modules/members/models/family_model.h"
#include "modules/members/models/group_folder_model.h"
#include "modules/members/models/group_header_model.h"
#include "modules/members/models/household_member_model.h"
#include "modules/members/models/member_movement_group_model.h"
#include "modules/members/models/member_movement_model.h"
#include "modules/members/models/person_summary_model.h"
#include "modules/members/models/upcoming_birthday_model.h"

namespace velmora {

// Maps the member messages to the module's records. An optional field that is not set on the
// wire becomes an absent value; a set one keeps its value, even 0, empty text or false. Instants
// become times in the application zone.
class MembersMapper {
 public:
  // The person of a group list; the search maps its hits with the same operation.
  static PersonSummaryModel fromProtoToSummary(const member::ProtoMemberSummary& proto);
  // The same, or none for a person the client cannot represent (a birth date outside the range of
  // times it supports): logged and left out of the list, so the others show.
  static std::optional<PersonSummaryModel> tryFromProtoToSummary(const member::ProtoMemberSummary& proto);
  static HouseholdMemberModel mapHouseholdMember(const member::ProtoHhBw& proto);
  static DataModel mapData(const member::ProtoData& proto);
  static FamilyModel mapFamily(const member::ProtoHhBwFamily& proto);
  static GroupHeaderModel mapGroupHeader(const member::ProtoGroupHeader& proto);
  static GroupFolderModel mapGroupFolder(const member::ProtoGroupFolder& proto);
  static UpcomingBirthdayModel mapUpcomingBirthday(const member::ProtoUpcomingBirthday& proto);
  // The same, or none (logged) for an entry whose dates the client cannot represent.
  static std::optional<UpcomingBirthdayModel> tryMapUpcomingBirthday(
      const member::ProtoUpcomingBirthday& proto);
  static MemberMovementModel mapMemberMovement(const member::ProtoMemberMovementDashboardItem& proto);
  // The group with the movements the client can represent; one whose date it cannot is logged and
  // left out.
  static MemberMovementGroupModel mapMemberMovementGroup(const member::ProtoMemberMovementDashboardGroup& proto);
};

}  // namespace velmora
