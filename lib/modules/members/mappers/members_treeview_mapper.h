#pragma once

#include <QString>

#include "core/generated/app_localizations.h"
#include "modules/members/models/group_folder_model.h"
#include "modules/members/models/group_header_model.h"
#include "modules/members/models/member_tree_node.h"

namespace velmora {

// Makes the nodes of the member group tree: the two fixed roots (households 1, persons 2), one
// node per group folder and one per group.
class MembersTreeviewMapper {
 public:
  static constexpr int64_t kHouseholdRootId = 1;
  static constexpr int64_t kPersonRootId = 2;

  static MemberTreeNode mapRootFolderToTreeNode(bool isHousehold, const AppLocalizations& l10n);
  static MemberTreeNode mapGroupFolderToTreeNode(const GroupFolderModel& folder);
  static MemberTreeNode mapGroupHeaderToTreeNode(const GroupHeaderModel& header, const AppLocalizations& l10n);

  // The group's name in the language of the locale name ("en", "fr_CH", "it-IT", ...): the
  // trimmed translation when it is not blank, else the German name.
  static QString localizedGroupName(const GroupHeaderModel& header, const QString& localeName);
};

}  // namespace velmora
