#pragma once

#include "shared/controls/super_treeview/models/super_node_key.h"
#include "shared/controls/super_treeview/models/super_tree_node.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace velmora {

struct MoveNodeResult {
  bool allowed = false;
  std::optional<QString> message;
};

// Holds a tree built from a flat list of nodes that name their parent by key: links the nodes,
// computes each node's root, section root and path, and keeps selection, expansion and check
// marks. Widget-free; SuperTreeModel presents it to a view.
class SuperTreeviewController : public QObject {
  Q_OBJECT

 public:
  using OrphansCallback = std::function<void(const QList<SuperNodeKey>&)>;
  // A flat list of nodes in several parts, read one after the other as one list. A large tree handed
  // over this way needs no single block of memory for all of its records: blocks of a few hundred
  // kilobytes are reused by the next build, where one of tens of megabytes would be mapped afresh
  // (and every page of it touched anew) each time.
  using NodeBatches = std::vector<QList<SuperTreeNode>>;
  static constexpr qsizetype kNodesPerBatch = 1024;

  explicit SuperTreeviewController(QObject* parent = nullptr);
  ~SuperTreeviewController() override;

  // Rebuilds everything from a flat list. Nodes whose parent is missing (and everything below them),
  // and nodes whose parent chain loops, are reported in input order and left out.
  void initializeNodes(QList<SuperTreeNode> nodes, const OrphansCallback& onOrphans = {});
  void initializeNodes(NodeBatches nodes, const OrphansCallback& onOrphans = {});
  void addNode(const SuperTreeNode& node);
  void updateNode(const SuperTreeNode& node);
  // Both remove the node together with everything below it.
  void deleteNode(int64_t id, int type);
  void deleteSubtree(const SuperNodeKey& key);
  // Does not validate: callers ask canMoveNode first. No parent key moves the node to the top level.
  void moveNode(const std::optional<SuperNodeKey>& newParentKey, const SuperNodeKey& nodeKey);
  MoveNodeResult canMoveNode(const SuperNodeKey& targetKey, const SuperNodeKey& nodeKey) const;

  void selectNode(const SuperNodeKey& key);
  void clearSelection(bool notify = true);
  void toggleExpanded(const SuperNodeKey& key);
  void toggleCheckedRecursive(const SuperNodeKey& key, bool value);
  void toggleCheckedAll(bool value);
  QList<SuperTreeNode> getCheckedNodes() const;
  void expandByIndexRoots(int index);
  void selectByIndexParent(int index, bool selectFirstChild);
  void selectFirstChildOf(const SuperNodeKey& key);

  std::optional<SuperTreeNode> getNode(const SuperNodeKey& key) const;
  // The node as stored, without a copy; its pathSegments are left empty (the copies above and
  // below carry the path).
  const SuperTreeNode* nodePtr(const SuperNodeKey& key) const;
  std::optional<SuperTreeNode> selectedNode() const;
  std::optional<SuperNodeKey> selectedKey() const { return selectedKey_; }
  QList<SuperTreeNode> rootNodes() const;
  QList<SuperNodeKey> rootKeys() const { return roots_; }
  QList<SuperTreeNode> childrenOf(const SuperNodeKey& key) const;
  int nodeCount() const { return static_cast<int>(store_.size()); }
  QHash<int64_t, QString> getPathByIdMap() const;

 signals:
  // Every view of the controller hears these; a view that goes stops hearing them by itself.
  // A node was selected (by a view, the keyboard or the module).
  void nodeSelected(const velmora::SuperTreeNode& node);
  // The selection was cleared, or the selected node was removed.
  void selectionCleared();
  // Listeners: something about the tree changed (structure or selection).
  void changed();
  // One node's value changed (expansion, check mark, selection mark, update): its tile repaints.
  void nodeChanged(const velmora::SuperNodeKey& key);
  // Bracket a change of the shown structure.
  void structureAboutToChange();
  void structureChanged();
  void selectedNodeChanged();

 private:
  friend class SuperTreeModel;

  // A node as the controller keeps it. The record itself stays where it was handed over (the list
  // of the last full build, or the store of later additions), so a build neither copies nor
  // allocates per node beyond its links.
  struct Entry {
    explicit Entry(SuperTreeNode& record) : node(record) {}
    SuperTreeNode& node;
    Entry* parent = nullptr;  // in the shown tree
    std::vector<Entry*> shownChildren;
    int row = 0;
    bool attached = false;
  };

  Entry* find(const SuperNodeKey& key) const;
  void setNode(Entry* entry, SuperTreeNode node);
  void relink();
  void assignRootInfo(Entry* start);
  void removeKeys(const QList<SuperNodeKey>& keys);
  QList<SuperNodeKey> collectSubtree(const SuperNodeKey& key) const;
  void detachKey(const SuperNodeKey& key);
  void appendToParent(const SuperNodeKey& key, const std::optional<SuperNodeKey>& parent);
  // The path of a shown node is worked out when asked for: parents' titles down to its own.
  QStringList pathOf(const Entry* entry) const;
  // The node as handed out: a copy with its path filled in.
  SuperTreeNode copyOf(const Entry* entry) const;

  // Records of the last full build (input order, never resized until the next one) and their
  // entries in one block; nodes added later live in the deques (stable addresses too).
  NodeBatches records_;
  std::vector<Entry> entries_;
  std::deque<SuperTreeNode> addedRecords_;
  std::deque<Entry> addedEntries_;
  QHash<SuperNodeKey, Entry*> store_;
  QHash<SuperNodeKey, QList<SuperNodeKey>> childLists_;
  QList<SuperNodeKey> roots_;
  std::vector<Entry*> shownRoots_;
  std::optional<SuperNodeKey> selectedKey_;
};

}  // namespace velmora
