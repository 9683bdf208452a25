/*
 * Builds the nodes of the member group tree: two fixed, unselectable roots, plus one node per
 * folder and per group, which get a parent link. A folder or group without a folder hangs under
 * the root of its kind. Group titles follow the locale's language, with the German name as
 * fallback.
 */
#include "modules/members/mappers/members_treeview_mapper.h"

#include "core/utils/localized_text.h"

namespace velmora {

namespace {

const QColor kMembersTreeRootColor(33, 150, 243);
const QColor kMembersTreeFolderColor(255, 87, 34);
const QColor kMembersTreeGroupColor(255, 152, 0);

constexpr char32_t kMembersTreeHouseholdRootIcon = 0xF046;
constexpr char32_t kMembersTreePersonRootIcon = 0xE491;
constexpr char32_t kMembersTreeFolderIcon = 0xE2A3;
constexpr char32_t kMembersTreeGroupIcon = 0xE2EB;

// The parent of a folder or group: its folder when it names one, else the root of its kind.
void membersTreeSetParent(MemberTreeNode& node, const std::optional<int64_t>& folderId, bool isHousehold) {
  // A set folder id, even 0, makes the node a child of that folder; otherwise isHousehold picks
  // root id 1 or 2.
  if (folderId) {
    node.parentId = *folderId;
    node.parentType = MembersTreeNodeTypes::groupFolder;
  } else {
    node.parentId = isHousehold ? MembersTreeviewMapper::kHouseholdRootId : MembersTreeviewMapper::kPersonRootId;
    node.parentType = MembersTreeNodeTypes::groupFolderRoot;
  }
}

}  // namespace

MemberTreeNode MembersTreeviewMapper::mapRootFolderToTreeNode(bool isHousehold, const AppLocalizations& l10n) {
  MemberTreeNode node;
  node.id = isHousehold ? kHouseholdRootId : kPersonRootId;
  // Texts are given to localizedText in the order German, English, French, Italian.
  node.title = isHousehold ? localizedText(l10n, QStringLiteral("Haushaltsgruppen"), QStringLiteral("Household groups"),
                                           QStringLiteral("Groupes de ménages"), QStringLiteral("Gruppi familiari"))
                           : localizedText(l10n, QStringLiteral("Personengruppen"), QStringLiteral("Person groups"),
                                           QStringLiteral("Groupes de personnes"),
                                           QStringLiteral("Gruppi di persone"));
  node.icon = isHousehold ? kMembersTreeHouseholdRootIcon : kMembersTreePersonRootIcon;
  node.iconColor = kMembersTreeRootColor;
  node.type = MembersTreeNodeTypes::groupFolderRoot;
  // Roots only group the tree and cannot be selected.
  node.isSelectable = false;
  return node;
}

MemberTreeNode MembersTreeviewMapper::mapGroupFolderToTreeNode(const GroupFolderModel& folder) {
  MemberTreeNode node;
  node.id = folder.id;
  membersTreeSetParent(node, folder.parentId, folder.isHh);
  node.title = folder.name;
  node.icon = kMembersTreeFolderIcon;
  node.iconColor = kMembersTreeFolderColor;
  node.type = MembersTreeNodeTypes::groupFolder;
  // Keeps the source model on the node next to its display fields.
  node.data = folder;
  return node;
}

MemberTreeNode MembersTreeviewMapper::mapGroupHeaderToTreeNode(const GroupHeaderModel& header,
                                                               const AppLocalizations& l10n) {
  MemberTreeNode node;
  node.id = header.id;
  membersTreeSetParent(node, header.groupFolderId, header.isHousehold);
  node.title = localizedGroupName(header, l10n.localeName());
  node.icon = kMembersTreeGroupIcon;
  node.iconColor = kMembersTreeGroupColor;
  node.type = MembersTreeNodeTypes::groupHeader;
  node.data = header;
  return node;
}

QString MembersTreeviewMapper::localizedGroupName(const GroupHeaderModel& header, const QString& localeName) {
  qsizetype cut = localeName.size();
  // Cuts at the first '-' or '_': "fr_CH" gives "fr", "it-IT" gives "it", and a name without
  // either stays whole.
  for (qsizetype i = 0; i < localeName.size(); ++i) {
    if (localeName[i] == u'-' || localeName[i] == u'_') {
      cut = i;
      break;
    }
  }
  const QString language = localeName.left(cut);
  const std::optional<QString>* translation = nullptr;
  // Comparison is case-sensitive and covers only en, fr and it; "de", "EN" or an empty name leave
  // translation null and give the German name.
  if (language == QLatin1String("en")) translation = &header.nameEn;
  else if (language == QLatin1String("fr")) translation = &header.nameFr;
  else if (language == QLatin1String("it")) translation = &header.nameIt;
  // A present but blank translation, such as "  ", also falls back to the German name.
  if (translation && *translation) {
    const QString trimmed = (*translation)->trimmed();
    if (!trimmed.isEmpty()) return trimmed;
  }
  return header.name;
}

}  // namespace velmora
