#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/utils/repo_result.h"
#include "core/utils/zone_time.h"
#include "modules/members/models/family_model.h"
#include "modules/members/models/group_folder_model.h"
#include "modules/members/models/group_header_model.h"
#include "modules/members/models/member_movement_group_model.h"
#include "modules/members/models/person_summary_model.h"
#include "modules/members/models/upcoming_birthday_model.h"

namespace velmora {

class GrpcGatewayService;

// Reads the member registry of a tenant: households with their values, the persons of a group,
// the groups and their folders, and the dashboard's birthdays and movements. Every operation
// returns a RepoResult and never throws: a backend error comes back as it is, any other failure
// (transport, token, payload) is logged and comes back with the operation's German sentence.
// A streamed answer stops at its first failing item, which becomes the result (the items read
// before it are dropped).
class MembersRepository {
 public:
  explicit MembersRepository(std::shared_ptr<GrpcGatewayService> gateway);

  // The household of the person. An answer without entries fails with the operation's sentence.
  QCoro::Task<RepoResult<FamilyModel>> queryFamily(int64_t tenantId, int64_t personId);
  // The persons of the group, in stream order.
  QCoro::Task<RepoResult<std::vector<PersonSummaryModel>>> queryStreamMembersByGroup(int64_t tenantId,
                                                                                     int64_t groupHeaderId);
  QCoro::Task<RepoResult<std::vector<GroupHeaderModel>>> queryStreamGroupHeaders(int64_t tenantId);
  QCoro::Task<RepoResult<std::vector<GroupFolderModel>>> queryStreamGroupFolders(int64_t tenantId);
  // The next 10 birthdays from now (the application clock).
  QCoro::Task<RepoResult<std::vector<UpcomingBirthdayModel>>> queryUpcomingBirthdays(int64_t tenantId);
  QCoro::Task<RepoResult<std::vector<MemberMovementGroupModel>>> queryMemberMovementsDashboard(int64_t tenantId,
                                                                                             ZoneTime from,
                                                                                             ZoneTime to);

  static constexpr int kUpcomingBirthdaysLimit = 10;

 private:
  std::shared_ptr<GrpcGatewayService> gateway_;
};

}  // namespace velmora
