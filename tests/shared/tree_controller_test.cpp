/*
 * Exercises the tree controller that turns flat node records into a keyed tree. It covers orphans
 * and parent loops whether the records come as one list, as batches or from an on-demand source,
 * then paths, section roots, moves, selection, expansion and checks. The helpers build records
 * (tenant and folder keys may share an id but differ in type), print keys as t1 or f2, and render
 * the visible shape by walking rootKeys and each node's children through getNode. A parameterised
 * suite feeds the same orphan cases through all three ways of building. A step-by-step test
 * compares a list-built and a source-built controller by a text dump after each change.
 */
#include "shared/controls/super_treeview/controller/super_treeview_controller.h"

#include <gtest/gtest.h>

#include "shared/qt_printers.h"

#include <QSignalSpy>

namespace velmora {
namespace {

// tenant is 0 and folder is 1; keysText and the key parser in ReportsAndLeavesOut rely on these
// numbers.
enum class Kind { tenant, folder };

SuperNodeKey folder(int64_t id) {
  return {id, Kind::folder};
}
SuperNodeKey tenant(int64_t id) {
  return {id, Kind::tenant};
}

// Hangs the record under parent when one is given. A null title (the default) becomes "Node <id>",
// but an explicitly blank title is kept as it is, which the path tests need.
SuperTreeNode node(SuperNodeKey key, std::optional<SuperNodeKey> parent, const QString& title = {}) {
  SuperTreeNode n;
  n.id = key.id;
  n.type = key.type;
  if (parent) {
    n.parentId = parent->id;
    n.parentType = parent->type;
  }
  n.title = title.isNull() ? QStringLiteral("Node %1").arg(key.id) : title;
  return n;
}

QString keysText(const QList<SuperNodeKey>& keys) {
  QStringList parts;
  // Type 0 prints as "t" and every other type as "f", so folder(3) reads "f3".
  for (const auto& k : keys) parts << QStringLiteral("%1%2").arg(k.type == 0 ? "t" : "f").arg(k.id);
  return parts.join(' ');
}

// Shown structure as "t1(f2(f3) f4)".
QString shape(const SuperTreeviewController& c) {
  // std::function lets the lambda call itself. Each node prints as its key, followed by its
  // children in parentheses; a key getNode cannot find prints bare.
  std::function<QString(const SuperNodeKey&)> one = [&](const SuperNodeKey& key) {
    const auto n = c.getNode(key);
    QString text = keysText({key});
    if (n && !n->children.isEmpty()) {
      QStringList kids;
      for (const auto& child : n->children) kids << one(child);
      text += "(" + kids.join(' ') + ")";
    }
    return text;
  };
  QStringList parts;
  for (const auto& root : c.rootKeys()) parts << one(root);
  return parts.join(' ');
}

// One orphan scenario: the input records, the orphans the callback must report and the shape that
// must remain. name labels the test instance.
struct OrphanCase {
  const char* name;
  QList<SuperTreeNode> nodes;
  const char* orphans;  // as reported, in input order; "-" when the callback must not be called
  const char* tree;
};
// Lets gtest print a case by its name rather than by its bytes.
void PrintTo(const OrphanCase& c, std::ostream* os) { *os << c.name; }

class TreeOrphans : public ::testing::TestWithParam<OrphanCase> {};

TEST_P(TreeOrphans, ReportsAndLeavesOut) {
  const auto& tc = GetParam();
  SuperTreeviewController c;
  int calls = 0;
  // Starts as "-" so that a case expecting no callback compares equal only when the callback never
  // ran.
  QString reported = "-";
  c.initializeNodes(tc.nodes, [&](const QList<SuperNodeKey>& keys) {
    ++calls;
    reported = keysText(keys);
  });
  // All orphans must arrive in a single report, not in one call per node.
  EXPECT_LE(calls, 1);
  EXPECT_EQ(reported, QString::fromUtf8(tc.orphans));
  EXPECT_EQ(shape(c), QString::fromUtf8(tc.tree));
  // Each reported key is parsed back from text such as "f7", taking the type from the letter and
  // the id from the rest. It must then be gone from the controller, not merely hidden.
  for (const auto& key : QString::fromUtf8(tc.orphans).split(' ', Qt::SkipEmptyParts)) {
    if (key == "-") continue;
    const SuperNodeKey k{key.mid(1).toLongLong(), key[0] == 't' ? 0 : 1};
    EXPECT_FALSE(c.getNode(k).has_value()) << key.toStdString();
  }
}

// The same nodes handed over in batches (of every size, with an empty one among them) make the
// same tree as in one list: a repeated key, a parent or a loop may span batches.
TEST_P(TreeOrphans, BatchesAreReadAsOneList) {
  const auto& tc = GetParam();
  for (qsizetype size = 1; size <= tc.nodes.size(); ++size) {
    // Starts with one empty batch and opens a new one each time the last batch reaches size: five
    // nodes at size 2 give [a b][c d][e].
    SuperTreeviewController::NodeBatches batches(1);
    for (const SuperTreeNode& n : tc.nodes) {
      if (batches.back().size() == size) batches.emplace_back();
      batches.back().append(n);
    }
    // An empty batch goes into second place, giving [a b][][c d][e], so every run also shows that
    // an empty batch is passed over.
    batches.insert(batches.begin() + 1, QList<SuperTreeNode>());
    SuperTreeviewController c;
    QString reported = "-";
    c.initializeNodes(std::move(batches), [&](const QList<SuperNodeKey>& keys) { reported = keysText(keys); });
    EXPECT_EQ(reported, QString::fromUtf8(tc.orphans)) << "batches of " << size;
    EXPECT_EQ(shape(c), QString::fromUtf8(tc.tree)) << "batches of " << size;
  }
}

// Nodes read from a source that keeps no records: each record is made when it is asked for.
class MadeOnDemand : public SuperTreeNodeSource {
 public:
  // Only node() builds a full record and counts it. size, key, parentKey and title answer from the
  // list without counting, so a test can tell whether the controller asked for whole records.
  explicit MadeOnDemand(QList<SuperTreeNode> nodes) : nodes_(std::move(nodes)) {}
  qsizetype size() const override { return nodes_.size(); }
  SuperNodeKey key(qsizetype index) const override { return nodes_[index].key(); }
  std::optional<SuperNodeKey> parentKey(qsizetype index) const override { return nodes_[index].parentKey(); }
  QString title(qsizetype index) const override { return nodes_[index].title; }
  SuperTreeNode node(qsizetype index) const override {
    ++*made_;
    return nodes_[index];
  }
  // Shared so the count stays readable after the source has been moved into the controller.
  std::shared_ptr<int> made() const { return made_; }

 private:
  QList<SuperTreeNode> nodes_;
  std::shared_ptr<int> made_ = std::make_shared<int>(0);
};

TEST_P(TreeOrphans, ASourceIsReadAsTheList) {
  const auto& tc = GetParam();
  SuperTreeviewController c;
  QString reported = "-";
  c.initializeNodes(std::make_unique<MadeOnDemand>(tc.nodes),
                    [&](const QList<SuperNodeKey>& keys) { reported = keysText(keys); });
  EXPECT_EQ(reported, QString::fromUtf8(tc.orphans));
  EXPECT_EQ(shape(c), QString::fromUtf8(tc.tree));
}

// Each case runs through all three TreeOrphans tests; the last argument names each instance after
// its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, TreeOrphans,
    ::testing::Values(
        OrphanCase{"none",
                   {node(tenant(1), {}), node(folder(2), tenant(1)), node(folder(3), folder(2))},
                   "-",
                   "t1(f2(f3))"},
        // f5's parent does not exist: f5 and everything below it (listed before or after) goes.
        OrphanCase{"missing_parent_with_descendants",
                   {node(folder(7), folder(6)), node(tenant(1), {}), node(folder(5), folder(99)),
                    node(folder(6), folder(5)), node(folder(2), tenant(1))},
                   "f7 f5 f6",
                   "t1(f2)"},
        // The same id under two types is two nodes.
        OrphanCase{"same_id_two_types",
                   {node(tenant(1), {}), node(folder(1), tenant(1)), node(folder(2), folder(1))},
                   "-",
                   "t1(f1(f2))"},
        // Parents that loop never reach a top-level node: reported like orphans, never a hang.
        OrphanCase{"parent_cycle",
                   {node(tenant(1), {}), node(folder(2), folder(3)), node(folder(3), folder(2)),
                    node(folder(4), folder(3)), node(folder(5), tenant(1))},
                   "f2 f3 f4",
                   "t1(f5)"},
        OrphanCase{"own_parent", {node(tenant(1), {}), node(folder(2), folder(2))}, "f2", "t1"},
        // A repeated key: its last record says where it hangs, its first place in the input
        // decides its order among its new siblings.
        OrphanCase{"repeated_key_last_record_wins",
                   {node(tenant(1), {}), node(folder(2), tenant(1)), node(folder(4), folder(3)),
                    node(folder(3), tenant(1)), node(folder(2), folder(3))},
                   "-",
                   "t1(f3(f2 f4))"},
        // A repeated key whose last record closes a loop takes everything below it along.
        OrphanCase{"repeated_key_closes_loop",
                   {node(tenant(1), {}), node(folder(2), tenant(1)), node(folder(3), folder(2)),
                    node(folder(5), tenant(1)), node(folder(2), folder(3))},
                   "f2 f3",
                   "t1(f5)"},
        // Children keep their input order, roots too.
        OrphanCase{"input_order",
                   {node(folder(3), tenant(1)), node(tenant(9), {}), node(tenant(1), {}),
                    node(folder(2), tenant(1))},
                   "-",
                   "t9 t1(f3 f2)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Everything the controller tells of its nodes, as text: each node (copies, as handed out) in tree
// order and then the ones not shown, the paths, the checked nodes and the selection.
QString dump(const SuperTreeviewController& c, const QList<SuperNodeKey>& keys) {
  QStringList lines;
  for (const SuperNodeKey& key : keys) {
    const auto n = c.getNode(key);
    // Keys not in the tree add no line, such as f9 before it is added or nodes deleted later, so
    // one key list serves every step.
    if (!n) continue;
    // Records every field a copy carries, with "-" for a top-level parent and -1 or "-" when there
    // is no section root, so any difference between two controllers shows.
    lines << QStringLiteral("%1 '%2' parent=%3 children=[%4] root=%5/%6 section=%7/%8/'%9' path=%10 "
                            "sel=%11 exp=%12 chk=%13")
                 .arg(keysText({key}), n->title, n->parentKey() ? keysText({*n->parentKey()}) : "-",
                      keysText(n->children))
                 .arg(n->rootId)
                 .arg(n->rootType)
                 .arg(n->sectionRootId.value_or(-1))
                 .arg(n->sectionRootType.value_or(-1))
                 .arg(n->sectionRootTitle.value_or("-"), n->pathSegments.join('/'))
                 .arg(n->isSelected)
                 .arg(n->isExpanded)
                 .arg(n->isChecked);
  }
  const auto paths = c.getPathByIdMap();
  QStringList pathTexts;
  for (auto it = paths.cbegin(); it != paths.cend(); ++it) pathTexts << QStringLiteral("%1=%2").arg(it.key()).arg(*it);
  // Sorted so the text does not depend on the order in which the map yields its entries.
  pathTexts.sort();
  lines << pathTexts.join(", ");
  QList<SuperNodeKey> checked;
  for (const SuperTreeNode& n : c.getCheckedNodes()) checked << n.key();
  lines << "checked: " + keysText(checked) << "selected: " + (c.selectedKey() ? keysText({*c.selectedKey()}) : "-")
        << "shape: " + shape(c);
  return lines.join('\n');
}

// A tree read from a source whose records are made on demand answers, step by step through
// selection, expansion, renames, additions, moves, checks and deletions, exactly as the same nodes
// handed over as a list; building it and listing its paths makes no record.
TEST(TreeController, ASourceBuiltTreeAnswersAsAListBuiltOne) {
  // f6 hangs under the missing f99 and is dropped, and f7 has a blank title, so both controllers
  // meet these cases in paths and section roots.
  const QList<SuperTreeNode> nodes{
      node(tenant(1), {}, "Parish"),         node(folder(2), tenant(1), "Letters"),
      node(folder(3), folder(2), "2026"),    node(folder(4), folder(3), "January"),
      node(folder(5), tenant(1), "Minutes"), node(folder(6), folder(99), "Lost"),
      node(folder(7), folder(5), "  "),      node(folder(8), folder(7), "Council")};
  // f9 and f10 do not exist yet; later steps add them.
  const QList<SuperNodeKey> keys{tenant(1), folder(2), folder(3), folder(4), folder(5),
                                 folder(6), folder(7), folder(8), folder(9), folder(10)};
  SuperTreeviewController fromList;
  SuperTreeviewController fromSource;
  fromList.initializeNodes(nodes);
  auto source = std::make_unique<MadeOnDemand>(nodes);
  const std::shared_ptr<int> made = source->made();
  fromSource.initializeNodes(std::move(source));
  // The path map must come from keys and titles alone: the counter shows that neither the build
  // nor the map asked for a full record.
  EXPECT_EQ(fromSource.getPathByIdMap(), fromList.getPathByIdMap());
  EXPECT_EQ(*made, 0);

  // Each step changes the controller it is given; the loop applies every step to both controllers
  // in turn.
  const std::vector<std::pair<const char*, std::function<void(SuperTreeviewController&)>>> steps{
      {"built", [](SuperTreeviewController&) {}},
      {"select deep", [](SuperTreeviewController& c) { c.selectNode(folder(4)); }},
      {"expand", [](SuperTreeviewController& c) { c.toggleExpanded(folder(2)); }},
      {"expand first root", [](SuperTreeviewController& c) { c.expandByIndexRoots(0); }},
      {"rename section root",
       [](SuperTreeviewController& c) { c.updateNode(c.getNode(folder(2))->copyWith({.title = QString("Mail")})); }},
      {"rename, same title", [](SuperTreeviewController& c) { c.updateNode(*c.getNode(folder(3))); }},
      {"add", [](SuperTreeviewController& c) { c.addNode(node(folder(9), folder(3), "February")); }},
      {"add below a missing parent", [](SuperTreeviewController& c) { c.addNode(node(folder(10), folder(98))); }},
      {"move", [](SuperTreeviewController& c) { c.moveNode(folder(5), folder(3)); }},
      {"move to the top", [](SuperTreeviewController& c) { c.moveNode(std::nullopt, folder(7)); }},
      {"check subtree", [](SuperTreeviewController& c) { c.toggleCheckedRecursive(folder(2), true); }},
      {"select first child", [](SuperTreeviewController& c) { c.selectFirstChildOf(folder(3)); }},
      {"delete", [](SuperTreeviewController& c) { c.deleteSubtree(folder(5)); }},
      {"uncheck all", [](SuperTreeviewController& c) { c.toggleCheckedAll(false); }},
      {"select by root", [](SuperTreeviewController& c) { c.selectByIndexParent(0, true); }},
  };
  for (const auto& [name, step] : steps) {
    step(fromList);
    step(fromSource);
    EXPECT_EQ(dump(fromSource, keys), dump(fromList, keys)) << name;
    // Moving f2 under f4 is asked of both after each step, so their verdicts must agree as the
    // tree changes.
    EXPECT_EQ(fromSource.canMoveNode(folder(2), folder(4)).allowed, fromList.canMoveNode(folder(2), folder(4)).allowed)
        << name;
  }
}

// Segments are the trimmed titles from the root down, with blank titles left out. The root has no
// section root. Each node below it takes the root's child on its branch as section root, and that
// title is kept untrimmed.
TEST(TreeController, PathsAndSectionRoots) {
  SuperTreeviewController c;
  c.initializeNodes({node(tenant(1), {}, "Parish"), node(folder(2), tenant(1), "  Letters  "),
                     node(folder(3), folder(2), "  "), node(folder(4), folder(3), "2026"),
                     node(tenant(5), {}, " ")});
  const auto deep = *c.getNode(folder(4));
  EXPECT_EQ(deep.pathSegments, (QStringList{"Parish", "Letters", "2026"}));
  EXPECT_EQ(deep.rootId, 1);
  EXPECT_EQ(deep.rootType, 0);
  EXPECT_EQ(deep.sectionRootId, 2);
  EXPECT_EQ(deep.sectionRootTitle, "  Letters  ");
  const auto section = *c.getNode(folder(2));
  EXPECT_EQ(section.sectionRootId, 2);
  EXPECT_EQ(section.sectionRootType, 1);
  const auto root = *c.getNode(tenant(1));
  EXPECT_FALSE(root.sectionRootId.has_value());
  EXPECT_EQ(root.rootId, 1);

  const auto paths = c.getPathByIdMap();
  // For f4, "Parish", the trimmed "Letters" and "2026" are joined by " / "; the blank f3 adds
  // nothing.
  EXPECT_EQ(paths.value(4), "Parish / Letters / 2026");
  EXPECT_EQ(paths.value(3), "Parish / Letters");  // a blank title adds no segment
  EXPECT_FALSE(paths.contains(5));                // blank path left out
}

TEST(TreeController, RenameUpdatesPathsBelow) {
  SuperTreeviewController c;
  c.initializeNodes({node(tenant(1), {}, "Parish"), node(folder(2), tenant(1), "Letters"),
                     node(folder(3), folder(2), "2026")});
  // copyWith changes only the title. f3's path and section-root title must follow the rename, and
  // f2's children must survive the update.
  c.updateNode(c.getNode(folder(2))->copyWith({.title = QString("Mail")}));
  EXPECT_EQ(c.getNode(folder(3))->pathSegments, (QStringList{"Parish", "Mail", "2026"}));
  EXPECT_EQ(c.getNode(folder(3))->sectionRootTitle, "Mail");
  EXPECT_EQ(c.getNode(folder(2))->children, (QList<SuperNodeKey>{folder(3)}));
  c.updateNode(node(folder(42), tenant(1)));  // unknown key: ignored
  EXPECT_FALSE(c.getNode(folder(42)).has_value());
}

// Every copy the controller hands out carries the node's path as the tree stands at that moment:
// after a move, a rename above it and a build from a list the caller keeps using.
TEST(TreeController, EveryCopyCarriesItsCurrentPath) {
  QList<SuperTreeNode> input{node(tenant(1), {}, "Parish"), node(folder(2), tenant(1), "Letters"),
                             node(folder(3), folder(2), "2026"), node(folder(4), tenant(1), "Mail")};
  // A stale path and a child key are planted in the input; copies handed out must show the
  // computed path instead.
  input[2].pathSegments = {"stale"};
  input[2].children = {folder(99)};
  // Kept to show that the build neither shrank nor reordered the caller's list.
  const QList<SuperTreeNode> kept = input;
  SuperTreeviewController c;
  c.initializeNodes(input);
  // The caller's list is its own: the build neither moved nor changed its records.
  EXPECT_EQ(input[2].title, "2026");
  EXPECT_EQ(input[2].pathSegments, (QStringList{"stale"}));
  EXPECT_EQ(input[2].children, (QList<SuperNodeKey>{folder(99)}));
  EXPECT_EQ(input.size(), kept.size());

  const QStringList year{"Parish", "Letters", "2026"};
  EXPECT_EQ(c.getNode(folder(3))->pathSegments, year);
  EXPECT_EQ(c.childrenOf(folder(2)).value(0).pathSegments, year);
  EXPECT_EQ(c.rootNodes().value(0).pathSegments, (QStringList{"Parish"}));
  QList<SuperTreeNode> heard;
  QObject::connect(&c, &SuperTreeviewController::nodeSelected,
                   [&](const SuperTreeNode& n) { heard.append(n); });
  c.selectNode(folder(3));
  ASSERT_EQ(heard.size(), 1);
  EXPECT_EQ(heard.first().pathSegments, year);
  EXPECT_EQ(c.selectedNode()->pathSegments, year);

  // moveNode takes the target first, so f2 moves under f4. f4 is then renamed, and " Post "
  // appears trimmed as "Post" in the path.
  c.moveNode(folder(4), folder(2));
  c.updateNode(c.getNode(folder(4))->copyWith({.title = QString(" Post ")}));
  const QStringList moved{"Parish", "Post", "Letters", "2026"};
  EXPECT_EQ(c.getNode(folder(3))->pathSegments, moved);
  EXPECT_EQ(c.selectedNode()->pathSegments, moved);
  c.toggleCheckedRecursive(folder(2), true);
  const QList<SuperTreeNode> checked = c.getCheckedNodes();
  // Checking f2 recursively checks f2 and f3, with the deeper f3 last.
  ASSERT_EQ(checked.size(), 2);
  EXPECT_EQ(checked.last().pathSegments, moved);
  EXPECT_EQ(c.getPathByIdMap().value(3), "Parish / Post / Letters / 2026");
  // The record as stored carries no path of its own, so none can go stale.
  EXPECT_TRUE(c.nodePtr(folder(3))->pathSegments.isEmpty());
}

// The fields follow canMoveNode's argument order: the target parent first, then the node to move.
struct MoveCase {
  const char* name;
  SuperNodeKey target;
  SuperNodeKey moved;
  const char* message;  // empty: allowed
};

// The cases fix the order of checks. A missing moved node is reported even when the target is
// missing too; then come moving onto itself, a missing target, and moving below its own descendant
// at any depth. A move to a sibling, to its current parent or up to an ancestor passes.
TEST(TreeController, CanMoveNodeChecksInOrder) {
  SuperTreeviewController c;
  c.initializeNodes({node(tenant(1), {}), node(folder(2), tenant(1)), node(folder(3), folder(2)),
                     node(folder(4), folder(3)), node(folder(5), tenant(1))});
  const MoveCase cases[] = {
      {"moved_missing_first", folder(99), folder(98), "Der Ordner existiert nicht mehr."},
      {"onto_itself", folder(2), folder(2), "Ein Ordner kann nicht in sich selbst verschoben werden."},
      {"target_missing", folder(99), folder(2), "Der Zielordner existiert nicht."},
      {"into_grandchild", folder(4), folder(2),
       "Ein Ordner kann nicht in einen eigenen Unterordner verschoben werden."},
      {"into_child", folder(3), folder(2),
       "Ein Ordner kann nicht in einen eigenen Unterordner verschoben werden."},
      {"to_sibling", folder(5), folder(2), ""},
      {"to_own_parent", tenant(1), folder(3), ""},
      {"child_to_ancestor", folder(2), folder(4), ""},
  };
  for (const auto& tc : cases) {
    const auto result = c.canMoveNode(tc.target, tc.moved);
    EXPECT_EQ(result.allowed, QString(tc.message).isEmpty()) << tc.name;
    EXPECT_EQ(result.message.value_or(QString()), QString::fromUtf8(tc.message)) << tc.name;
  }
}

TEST(TreeController, CanMoveNodeEndsOnLoopingParents) {
  SuperTreeviewController c;
  c.initializeNodes({node(tenant(1), {}), node(folder(2), tenant(1)), node(folder(3), folder(2))});
  c.moveNode(folder(3), folder(2));  // unvalidated: 2 and 3 now name each other as parent
  // Looking for t1 among f3's ancestors runs round the f2 and f3 loop. The walk must stop and,
  // with t1 not found, allow the move.
  EXPECT_TRUE(c.canMoveNode(folder(3), tenant(1)).allowed);
  EXPECT_EQ(shape(c), "t1");  // the loop is not shown
}

TEST(TreeController, StructureChanges) {
  SuperTreeviewController c;
  c.initializeNodes({node(tenant(1), {}), node(folder(2), tenant(1)), node(folder(3), folder(2)),
                     node(folder(4), folder(3)), node(folder(5), tenant(1))});
  // Counts changed signals from here on: each add, move and delete below emits one, five in all.
  QSignalSpy changed(&c, &SuperTreeviewController::changed);

  c.addNode(node(folder(6), folder(2)));
  EXPECT_EQ(shape(c), "t1(f2(f3(f4) f6) f5)");
  // A new node's path is derived at once from the default titles of its ancestors.
  EXPECT_EQ(c.getNode(folder(6))->pathSegments, (QStringList{"Node 1", "Node 2", "Node 6"}));

  c.moveNode(folder(5), folder(3));
  EXPECT_EQ(shape(c), "t1(f2(f6) f5(f3(f4)))");
  // f5 is now the root's child on f4's branch, so it becomes f4's section root.
  EXPECT_EQ(c.getNode(folder(4))->sectionRootId, 5);
  EXPECT_EQ(c.getNode(folder(3))->parentId, 5);

  c.moveNode(std::nullopt, folder(3));  // to the top level: no parent left behind
  EXPECT_EQ(shape(c), "t1(f2(f6) f5) f3(f4)");
  EXPECT_FALSE(c.getNode(folder(3))->parentKey().has_value());
  // At the top level f3 is its own root, so f4's root follows it.
  EXPECT_EQ(c.getNode(folder(4))->rootId, 3);

  // This overload takes the id and a plain int type and removes the whole subtree, as
  // deleteSubtree does.
  c.deleteNode(2, static_cast<int>(Kind::folder));  // with everything below it
  EXPECT_EQ(shape(c), "t1(f5) f3(f4)");
  EXPECT_FALSE(c.getNode(folder(6)).has_value());
  c.deleteSubtree(folder(3));
  EXPECT_EQ(shape(c), "t1(f5)");
  // Only t1 and f5 remain.
  EXPECT_EQ(c.nodeCount(), 2);
  EXPECT_EQ(changed.count(), 5);

  // A child added before its parent appears once the parent comes; a repeated key is not doubled.
  c.addNode(node(folder(8), folder(7)));
  // f8's parent f7 is unknown, so f8 is held back and not shown.
  EXPECT_EQ(shape(c), "t1(f5)");
  c.addNode(node(folder(7), tenant(1)));
  // A second add with the same key replaces the record rather than adding a second f7.
  c.addNode(node(folder(7), tenant(1), "again"));
  EXPECT_EQ(shape(c), "t1(f5 f7(f8))");
  EXPECT_EQ(c.getNode(folder(7))->title, "again");
}

TEST(TreeController, Selection) {
  SuperTreeviewController c;
  c.initializeNodes({node(tenant(1), {}), node(folder(2), tenant(1)), node(folder(3), folder(2))});
  QList<SuperNodeKey> selected;
  int cleared = 0;
  QObject::connect(&c, &SuperTreeviewController::nodeSelected,
                   [&](const SuperTreeNode& n) { selected << n.key(); });
  QObject::connect(&c, &SuperTreeviewController::selectionCleared, [&] { ++cleared; });

  c.selectNode(folder(2));
  c.selectNode(folder(2));   // already selected: no second call
  c.selectNode(folder(99));  // unknown
  EXPECT_EQ(selected, (QList<SuperNodeKey>{folder(2)}));
  c.selectNode(folder(3));
  EXPECT_FALSE(c.getNode(folder(2))->isSelected);
  EXPECT_TRUE(c.getNode(folder(3))->isSelected);
  EXPECT_EQ(c.selectedNode()->key(), folder(3));

  // A root marked unselectable refuses selection and leaves f3 selected.
  SuperTreeNode locked = *c.getNode(tenant(1));
  locked.isSelectable = false;
  c.updateNode(locked);
  c.selectNode(tenant(1));
  EXPECT_EQ(c.selectedKey(), folder(3));

  c.deleteSubtree(folder(2));  // takes the selected node with it
  EXPECT_FALSE(c.selectedKey().has_value());
  // Deleting the selected subtree clears the selection with exactly one selectionCleared signal.
  EXPECT_EQ(cleared, 1);

  c.initializeNodes({node(tenant(1), {}), node(folder(2), tenant(1)), node(folder(3), tenant(1))});
  c.selectByIndexParent(7, true);  // beyond the roots: the first root; expands it, selects its first child
  EXPECT_TRUE(c.getNode(tenant(1))->isExpanded);
  EXPECT_EQ(c.selectedKey(), folder(2));
  c.clearSelection();
  // clearSelection emits its own selectionCleared, bringing the count to two.
  EXPECT_EQ(cleared, 2);
  EXPECT_FALSE(c.getNode(folder(2))->isSelected);
}

TEST(TreeController, ExpansionAndChecks) {
  SuperTreeviewController c;
  c.initializeNodes({node(tenant(1), {}), node(folder(2), tenant(1)), node(folder(3), folder(2)),
                     node(folder(4), tenant(1)), node(tenant(9), {})});
  // Index 5 is past the two roots, so the first root, t1, is expanded.
  c.expandByIndexRoots(5);
  EXPECT_TRUE(c.getNode(tenant(1))->isExpanded);
  c.expandByIndexRoots(1);
  EXPECT_TRUE(c.getNode(tenant(9))->isExpanded);
  c.toggleExpanded(tenant(9));
  EXPECT_FALSE(c.getNode(tenant(9))->isExpanded);

  QSignalSpy nodeChanged(&c, &SuperTreeviewController::nodeChanged);
  c.toggleCheckedRecursive(folder(2), true);
  // One nodeChanged for each node touched: f2 and f3.
  EXPECT_EQ(nodeChanged.count(), 2);
  QList<SuperNodeKey> checked;
  for (const auto& n : c.getCheckedNodes()) checked << n.key();
  EXPECT_EQ(checked, (QList<SuperNodeKey>{folder(2), folder(3)}));
  c.toggleCheckedAll(true);
  // All five nodes are checked, roots included.
  EXPECT_EQ(c.getCheckedNodes().size(), 5);
  c.toggleCheckedRecursive(tenant(1), false);
  checked.clear();
  for (const auto& n : c.getCheckedNodes()) checked << n.key();
  // Unchecking t1 recursively clears its whole branch and leaves only the other root.
  EXPECT_EQ(checked, (QList<SuperNodeKey>{tenant(9)}));
}

TEST(TreeController, InitializeKeepsMarksAndClearsSelection) {
  SuperTreeviewController c;
  auto expanded = node(tenant(1), {});
  expanded.isExpanded = true;
  expanded.isChecked = true;
  // The record itself carries isExpanded and isChecked into the build.
  c.initializeNodes({expanded});
  c.selectNode(tenant(1));
  QSignalSpy changed(&c, &SuperTreeviewController::changed);
  c.initializeNodes({expanded, node(folder(2), tenant(1))});
  // A rebuild emits a single changed signal, drops the selection and keeps the marks given in the
  // records.
  EXPECT_EQ(changed.count(), 1);
  EXPECT_FALSE(c.selectedKey().has_value());
  EXPECT_TRUE(c.getNode(tenant(1))->isExpanded);
  EXPECT_TRUE(c.getNode(tenant(1))->isChecked);
  // SuperNodeKey also takes the enum directly, and a folder prints as type 1.
  EXPECT_EQ(SuperNodeKey(5, Kind::folder).toString(), "NodeKey(id: 5, type: 1)");
}

}  // namespace
}  // namespace velmora
