#pragma once

#include "shared/controls/super_treeview/models/super_node_key.h"
#include "shared/controls/super_treeview/models/super_tree_node.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace velmora {

struct MoveNodeResult {
  bool allowed = false;
  std::optional<QString> message;
};

// The nodes of a full build, by position: a flat list as the module keeps it, read where the
// controller needs it. A node's full record is asked for only when somebody looks at the node (a
// shown row, a selection, a copy), so a large tree keeps a small entry per node and reads the rest
// from the module's own list.
class SuperTreeNodeSource {
 public:
  virtual ~SuperTreeNodeSource() = default;
  virtual qsizetype size() const = 0;
  virtual SuperNodeKey key(qsizetype index) const = 0;
  virtual std::optional<SuperNodeKey> parentKey(qsizetype index) const = 0;
  virtual QString title(qsizetype index) const = 0;
  // The node as handed over (the computed fields are filled in by the controller).
  virtual SuperTreeNode node(qsizetype index) const = 0;
  // The node's record, when the source keeps one the controller may use in place (and change);
  // null when the record is made by node() on demand.
  virtual SuperTreeNode* record(qsizetype index) { Q_UNUSED(index); return nullptr; }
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

  explicit SuperTreeviewController(QObject* parent = nullptr);
  ~SuperTreeviewController() override;

  // Rebuilds everything from a flat list. Nodes whose parent is missing (and everything below them),
  // and nodes whose parent chain loops, are reported in input order and left out.
  void initializeNodes(QList<SuperTreeNode> nodes, const OrphansCallback& onOrphans = {});
  void initializeNodes(NodeBatches nodes, const OrphansCallback& onOrphans = {});
  void initializeNodes(std::unique_ptr<SuperTreeNodeSource> nodes, const OrphansCallback& onOrphans = {});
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

  // A node as the controller keeps it: its key, its place in the shown tree, and its record once
  // that is made (or the source's own record). Until then the node's values are the source's.
  struct Entry {
    Entry(const SuperNodeKey& key, qsizetype source, SuperTreeNode* record)
        : key(key), record(record), source(static_cast<int>(source)) {}
    SuperNodeKey key;
    SuperTreeNode* record = nullptr;
    Entry* parent = nullptr;  // in the shown tree
    // The shown children: childCount entries of shownChildren_ from childBegin on.
    int childBegin = 0;
    int childCount = 0;
    int row = 0;
    int source = -1;  // position in the source of the last full build; -1 for a node added later
    bool attached = false;
  };

  Entry* find(const SuperNodeKey& key) const;
  std::span<Entry* const> shownChildrenOf(const Entry* entry) const {
    return {shownChildren_.data() + entry->childBegin, static_cast<size_t>(entry->childCount)};
  }
  // The entry's record, made from the source the first time it is asked for.
  SuperTreeNode& recordOf(Entry* entry) const;
  QString titleOf(const Entry* entry) const;
  std::optional<SuperNodeKey> parentKeyOf(const Entry* entry) const;
  void fillChildren(Entry* entry) const;
  // The order of children kept for later changes, worked out from the shown tree of the last full
  // build the first time a change needs it.
  void ensureChildLists() const;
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

  // The source of the last full build and its entries in one block; records made on demand and
  // nodes added later live in the deques (stable addresses).
  std::unique_ptr<SuperTreeNodeSource> source_;
  std::vector<Entry> entries_;
  mutable std::deque<SuperTreeNode> madeRecords_;
  std::deque<SuperTreeNode> addedRecords_;
  std::deque<Entry> addedEntries_;
  QHash<SuperNodeKey, Entry*> store_;
  mutable QHash<SuperNodeKey, QList<SuperNodeKey>> childLists_;
  mutable bool childListsMade_ = false;
  QList<SuperNodeKey> roots_;
  std::vector<Entry*> shownRoots_;
  // The shown children of all entries, each entry's in one run (in their order).
  std::vector<Entry*> shownChildren_;
  std::optional<SuperNodeKey> selectedKey_;
};

}  // namespace velmora
