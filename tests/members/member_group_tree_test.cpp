/*
 * Checks how member groups and folders become a sorted, two-rooted tree, and how names and rows
 * are localised for it. MemberGroupTree::build takes the group headers, the folders and an
 * AppLocalizations, and places every node under its folder or under one of two fixed roots. The
 * roots are the household root (id 1) and the person root (id 2). Nodes whose folder chain does
 * not reach a root are kept aside as orphans. Sibling order comes from MemberSorting, the same
 * comparison the tests also call directly. The row fields come from the MembersTreeviewMapper
 * functions.
 */
#include "modules/members/domain/member_group_tree.h"

#include <gtest/gtest.h>

#include "modules/members/domain/member_sorting.h"
#include "modules/members/mappers/members_treeview_mapper.h"

namespace velmora::test {
namespace {

// Looks up the localisations for a language code, so that root titles can be checked per language.
const AppLocalizations& groupTreeL10n(const char* language) { return lookupAppLocalizations(QLocale(language)); }

// A group header is placed under the person root or the household root by `household`. With no
// `folder` it sits directly under that root.
GroupHeaderModel groupTreeHeader(int64_t id, const QString& name, std::optional<int64_t> folder = std::nullopt,
                                 bool household = false) {
  GroupHeaderModel header;
  header.id = id;
  header.name = name;
  header.isHousehold = household;
  header.groupFolderId = folder;
  return header;
}

GroupFolderModel groupTreeFolder(int64_t id, const QString& name, std::optional<int64_t> parent = std::nullopt,
                                 bool household = false) {
  // Positional initialisation, so the argument order must follow the field order of
  // GroupFolderModel.
  return GroupFolderModel{id, name, household, parent};
}

// Gives the titles of a node's direct children in the order childrenOf returns them, which is the
// sorted sibling order. It assumes that every listed child key resolves to a node.
std::vector<QString> groupTreeTitles(const MemberGroupTree& tree, const MemberTreeNodeKey& key) {
  std::vector<QString> titles;
  for (const auto& child : tree.childrenOf(key)) titles.push_back(tree.node(child)->title);
  return titles;
}

// Root keys share the groupFolderRoot type and differ only by id, and the tree orders them by that
// id.
constexpr MemberTreeNodeKey kGroupTreeHouseholdRoot{1, MembersTreeNodeTypes::groupFolderRoot};
constexpr MemberTreeNodeKey kGroupTreePersonRoot{2, MembersTreeNodeTypes::groupFolderRoot};

// Each case pins the exact folded key: outer spaces trimmed, lower case, and combining accents
// dropped. Ligatures and ß are spelled out, and the letters the fold keeps as they are stay in the
// key. The empty string stays empty.
TEST(MemberSortingTest, FoldKeyTable) {
  const struct {
    const char* text;
    const char* key;
  } cases[] = {
      {"  Éducation ", "education"}, {"Ökumene", "okumene"},    {"Straße", "strasse"},
      {"ÆSOP", "aesop"},             {"Cœur", "coeur"},          {"Ñandú", "nandu"},
      {"Šťastný", "sťastny"},        {"Zoë Ÿ", "zoe y"},         {"Crème brûlée", "creme brulee"},
      {"e\u0301cole", "ecole"},      {"Łódź", "łodz"},           {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MemberSorting::foldKey(QString::fromUtf8(c.text)), QString::fromUtf8(c.key)) << c.text;
  }
}

// Worked order: both folders come first, archiv < zirkel. "Eltern" (28) and "ELTERN" (29) fold to
// the same key, so the lower id wins. The same happens for "Strassenfest" (33) and "Straßenfest"
// (34), because ß folds to ss.
TEST(MemberSortingTest, GroupNodesAndPersonsFollowTheModuleOrder) {
  // Sibling order under one parent: folders before groups; accents, ß and case fold; ties by id.
  const std::vector<GroupHeaderModel> headers = {
      groupTreeHeader(30, "Zeltlager"),      groupTreeHeader(31, "Éducation"), groupTreeHeader(32, "erwachsene"),
      groupTreeHeader(33, "Strassenfest"),   groupTreeHeader(34, "Straßenfest"), groupTreeHeader(29, "ELTERN"),
      groupTreeHeader(28, "Eltern"),
  };
  const std::vector<GroupFolderModel> folders = {groupTreeFolder(40, "Zirkel"), groupTreeFolder(41, "Archiv")};
  const MemberGroupTree tree = MemberGroupTree::build(headers, folders, groupTreeL10n("de"));
  EXPECT_EQ(groupTreeTitles(tree, kGroupTreePersonRoot),
            (std::vector<QString>{"Archiv", "Zirkel", "Éducation", "Eltern", "ELTERN", "erwachsene", "Strassenfest",
                                  "Straßenfest", "Zeltlager"}));
  ASSERT_EQ(tree.rootKeys().size(), 2u);
  // The household root has id 1, so it comes first even though its localised title may sort after
  // the person root's title.
  EXPECT_EQ(tree.rootKeys()[0], kGroupTreeHouseholdRoot);  // roots by id, whatever their titles

  // Nodes without a type come last; roots before folders before groups.
  MemberTreeNode untyped;
  untyped.id = 1;
  untyped.title = "A";
  // Nodes made by the mapper carry a type, which compareGroupNodes ranks root < folder < group. A
  // node with no type sorts after all of them.
  MemberTreeNode group = MembersTreeviewMapper::mapGroupHeaderToTreeNode(groupTreeHeader(1, "A"), groupTreeL10n("de"));
  MemberTreeNode folder = MembersTreeviewMapper::mapGroupFolderToTreeNode(groupTreeFolder(9, "Z"));
  MemberTreeNode root = MembersTreeviewMapper::mapRootFolderToTreeNode(false, groupTreeL10n("de"));
  EXPECT_LT(MemberSorting::compareGroupNodes(root, folder), 0);
  EXPECT_LT(MemberSorting::compareGroupNodes(folder, group), 0);
  EXPECT_LT(MemberSorting::compareGroupNodes(group, untyped), 0);
  EXPECT_EQ(MemberSorting::compareGroupNodes(group, group), 0);

  std::vector<PersonSummaryModel> persons = {
      {3, "Hans", "Müller", std::nullopt}, {1, "anna", "Mueller", std::nullopt}, {2, "Anna", "muller", std::nullopt},
      {4, "Élodie", "Dubois", std::nullopt}, {5, "Eduard", "Dubois", std::nullopt},
  };
  // Persons sort by folded last name, then folded first name, then id. "Dubois" ties, and "eduard"
  // < "elodie" gives 5 before 4. "mueller" < "muller" puts 1 ahead. "Anna muller" (2) and "Hans
  // Müller" (3) tie on "muller", so 2 goes before 3 on "anna" < "hans".
  MemberSorting::sortPersons(persons);
  std::vector<int64_t> order;
  for (const auto& p : persons) order.push_back(p.bwId);
  // dubois eduard < dubois elodie; mueller < muller (ü folds to u); anna = anna falls back to the id.
  EXPECT_EQ(order, (std::vector<int64_t>{5, 4, 1, 2, 3}));
  // After sorting, positions 2 and 3 hold ids 1 and 2. These are Mueller and muller, so the names
  // decide, not the ids.
  EXPECT_LT(MemberSorting::comparePersons(persons[2], persons[3]), 0);
}

TEST(MemberGroupTreeTest, NodesFoldUnderTheirFoldersAndRoots) {
  const std::vector<GroupFolderModel> folders = {
      groupTreeFolder(10, "Vereine"),
      groupTreeFolder(11, "Chöre", 10),
      groupTreeFolder(13, "Quartiere", std::nullopt, true),
      groupTreeFolder(50, "Verwaist", 999),  // parent folder missing
      groupTreeFolder(51, "Unter Verwaist", 50),
  };
  // Folder 50's parent 999 does not exist, so 50, the folder 51 below it and the group 120 in 51
  // are all cut off. Group 121 names folder 0, which is also absent.
  std::vector<GroupHeaderModel> headers = {
      groupTreeHeader(100, "Kirchenchor", 11),
      groupTreeHeader(101, "Gospelchor", 11),
      groupTreeHeader(102, "Frauenverein", 10),
      groupTreeHeader(105, "Seniorenrunde"),
      groupTreeHeader(107, "Altstadt", 13, true),
      groupTreeHeader(108, "Ohne Ordner", std::nullopt, true),
      groupTreeHeader(120, "In Verwaist", 51),
      groupTreeHeader(121, "Ordner null", 0),  // 0 is a folder id too, and there is none
  };
  GroupHeaderModel rule = groupTreeHeader(106, "Über 80");
  rule.isRuleBased = true;
  headers.push_back(rule);
  // Household headers and folders go under root 1, all others under root 2. The rule-based header
  // 106 is dropped before placement.
  const MemberGroupTree tree = MemberGroupTree::build(headers, folders, groupTreeL10n("de"));

  const MemberTreeNodeKey vereine{10, MembersTreeNodeTypes::groupFolder};
  const MemberTreeNodeKey choere{11, MembersTreeNodeTypes::groupFolder};
  EXPECT_EQ(groupTreeTitles(tree, kGroupTreeHouseholdRoot), (std::vector<QString>{"Quartiere", "Ohne Ordner"}));
  EXPECT_EQ(groupTreeTitles(tree, kGroupTreePersonRoot), (std::vector<QString>{"Vereine", "Seniorenrunde"}));
  EXPECT_EQ(groupTreeTitles(tree, vereine), (std::vector<QString>{"Chöre", "Frauenverein"}));
  EXPECT_EQ(groupTreeTitles(tree, choere), (std::vector<QString>{"Gospelchor", "Kirchenchor"}));

  // The rule-based group is never shown; orphans are left out with everything below them.
  EXPECT_EQ(tree.node({106, MembersTreeNodeTypes::groupHeader}), nullptr);
  std::vector<QString> orphans;
  // Orphans are listed folders first (type 1), then groups (type 0). Each run follows the module
  // order, so "unter verwaist" (51) precedes "verwaist" (50).
  for (const auto& key : tree.orphans()) orphans.push_back(key.toString());
  // In the module's order: "Unter Verwaist" sorts before "Verwaist".
  EXPECT_EQ(orphans, (std::vector<QString>{"NodeKey(id: 51, type: 1)", "NodeKey(id: 50, type: 1)",
                                           "NodeKey(id: 120, type: 0)", "NodeKey(id: 121, type: 0)"}));
  // The count works out to 2 roots + 5 folders + 8 groups = 15, minus 4 orphans, which leaves 11.
  // attachedNodes covers exactly the nodes that size counts.
  EXPECT_EQ(tree.size(), 15u - 4u);  // 2 roots, 5 folders, 8 groups shown, less the orphans
  EXPECT_EQ(tree.attachedNodes().size(), tree.size());

  // A node's row: parent, icon, colour, selectability.
  const MemberTreeNode* folder = tree.node(choere);
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->parentId, 10);
  EXPECT_EQ(folder->parentType, MembersTreeNodeTypes::groupFolder);
  EXPECT_EQ(folder->icon, 0xE2A3u);
  EXPECT_EQ(folder->iconColor, QColor(255, 87, 34));
  const MemberTreeNode* senior = tree.node({105, MembersTreeNodeTypes::groupHeader});
  ASSERT_NE(senior, nullptr);
  EXPECT_EQ(senior->parentId, 2);
  EXPECT_EQ(senior->parentType, MembersTreeNodeTypes::groupFolderRoot);
  EXPECT_EQ(senior->iconColor, QColor(255, 152, 0));
  const MemberTreeNode* householdRoot = tree.node(kGroupTreeHouseholdRoot);
  EXPECT_EQ(householdRoot->title, QStringLiteral("Haushaltsgruppen"));
  EXPECT_EQ(householdRoot->icon, 0xF046u);
  EXPECT_FALSE(householdRoot->isSelectable);

  // Group ids of a subtree, in tree order; a group yields itself.
  EXPECT_EQ(tree.groupHeaderIdsOf(kGroupTreePersonRoot), (std::vector<int64_t>{101, 100, 102, 105}));
  // Subtrees are walked depth first in sibling order. Chöre's groups come first, Gospelchor 101
  // and then Kirchenchor 100, followed by Frauenverein 102. At the person root, Seniorenrunde 105
  // follows.
  EXPECT_EQ(tree.groupHeaderIdsOf(vereine), (std::vector<int64_t>{101, 100, 102}));
  EXPECT_EQ(tree.groupHeaderIdsOf({100, MembersTreeNodeTypes::groupHeader}), (std::vector<int64_t>{100}));
  // An orphaned folder is not in the tree, so it yields no group ids.
  EXPECT_TRUE(tree.groupHeaderIdsOf({50, MembersTreeNodeTypes::groupFolder}).empty());

  // After loading, the first child of the person root is selected.
  EXPECT_EQ(tree.defaultSelection(), vereine);
}

// Only household content exists here, so the person root has no children to select.
TEST(MemberGroupTreeTest, WithoutPersonGroupsNothingIsSelected) {
  const MemberGroupTree tree = MemberGroupTree::build({groupTreeHeader(1, "Altstadt", std::nullopt, true)},
                                                      {groupTreeFolder(2, "Quartiere", std::nullopt, true)},
                                                      groupTreeL10n("en"));
  EXPECT_TRUE(tree.childrenOf(kGroupTreePersonRoot).empty());
  EXPECT_FALSE(tree.defaultSelection().has_value());
  EXPECT_EQ(tree.node(kGroupTreePersonRoot)->title, QStringLiteral("Person groups"));
  // A folder loop is no tree: both folders are orphans.
  const MemberGroupTree loop =
      MemberGroupTree::build({}, {groupTreeFolder(5, "A", 6), groupTreeFolder(6, "B", 5)}, groupTreeL10n("de"));
  // Folders 5 and 6 name each other as parents, so neither chain reaches a root. Only the two
  // roots remain attached.
  EXPECT_EQ(loop.orphans().size(), 2u);
  EXPECT_EQ(loop.size(), 2u);  // the two roots
}

TEST(MemberGroupTreeTest, GroupNamesFollowTheLanguage) {
  // The translations are set up as follows: French blank, English padded, Italian empty. With no
  // match, the language falls back to the base name.
  GroupHeaderModel header = groupTreeHeader(1, "Frauenverein");
  header.nameFr = QStringLiteral("   ");
  header.nameEn = QStringLiteral("  Women's association ");
  header.nameIt = QString();
  const struct {
    const char* locale;
    const char* name;
  } cases[] = {
      {"fr", "Frauenverein"},                 // blank translation
      {"en", "Women's association"},          // trimmed
      {"en_GB", "Women's association"},       // language before "_"
      {"it-CH", "Frauenverein"},              // empty translation
      {"de", "Frauenverein"},
      {"rm", "Frauenverein"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MembersTreeviewMapper::localizedGroupName(header, QString::fromLatin1(c.locale)),
              QString::fromUtf8(c.name))
        << c.locale;
  }
  // A missing translation falls back to the base name, just as a blank one does.
  header.nameFr.reset();
  EXPECT_EQ(MembersTreeviewMapper::localizedGroupName(header, "fr"), QStringLiteral("Frauenverein"));
  EXPECT_EQ(MembersTreeviewMapper::mapRootFolderToTreeNode(true, groupTreeL10n("it")).title,
            QStringLiteral("Gruppi familiari"));
  EXPECT_EQ(MembersTreeviewMapper::mapRootFolderToTreeNode(false, groupTreeL10n("fr")).title,
            QStringLiteral("Groupes de personnes"));
}

}  // namespace
}  // namespace velmora::test
