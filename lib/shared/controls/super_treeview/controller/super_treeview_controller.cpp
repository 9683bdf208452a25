/*
 * Keeps a tree of SuperTreeNode records keyed by SuperNodeKey and answers the view's questions
 * about it. initializeNodes reads all nodes through a SuperTreeNodeSource and makes one Entry per
 * key. It drops nodes whose parent chain does not reach a top-level node, and lays out each
 * parent's shown children as one run in shownChildren_. Records are made lazily by recordOf. Later
 * edits first turn that layout into per-parent key lists (ensureChildLists), change those lists
 * and roots_, then rebuild the layout with relink. Signals tell the view about structure, node and
 * selection changes.
 */
#include "shared/controls/super_treeview/controller/super_treeview_controller.h"

#include <QSet>

#include <algorithm>

namespace velmora {

namespace {

// User-facing messages returned by canMoveNode when a move is refused.
const QString kMissingNode = QStringLiteral("Der Ordner existiert nicht mehr.");
const QString kIntoItself = QStringLiteral("Ein Ordner kann nicht in sich selbst verschoben werden.");
const QString kMissingTarget = QStringLiteral("Der Zielordner existiert nicht.");
const QString kIntoDescendant =
    QStringLiteral("Ein Ordner kann nicht in einen eigenen Unterordner verschoben werden.");

}  // namespace

SuperTreeviewController::SuperTreeviewController(QObject* parent) : QObject(parent) {}

SuperTreeviewController::~SuperTreeviewController() = default;

namespace {

// The nodes handed over as a list in parts, read as one list; the controller uses their records
// in place.
class BatchSource final : public SuperTreeNodeSource {
 public:
  // The batches are moved into the member first, so the collected pointers refer to the nodes the
  // source keeps.
  explicit BatchSource(SuperTreeviewController::NodeBatches batches) : batches_(std::move(batches)) {
    for (QList<SuperTreeNode>& batch : batches_)
      for (SuperTreeNode& node : batch) records_.push_back(&node);
  }
  qsizetype size() const override { return static_cast<qsizetype>(records_.size()); }
  SuperNodeKey key(qsizetype index) const override { return at(index).key(); }
  std::optional<SuperNodeKey> parentKey(qsizetype index) const override { return at(index).parentKey(); }
  QString title(qsizetype index) const override { return at(index).title; }
  SuperTreeNode node(qsizetype index) const override { return at(index); }
  // Lends the stored node, so the controller edits it in place instead of making its own copy.
  SuperTreeNode* record(qsizetype index) override { return records_[static_cast<size_t>(index)]; }

 private:
  const SuperTreeNode& at(qsizetype index) const { return *records_[static_cast<size_t>(index)]; }
  SuperTreeviewController::NodeBatches batches_;
  std::vector<SuperTreeNode*> records_;
};

}  // namespace

SuperTreeviewController::Entry* SuperTreeviewController::find(const SuperNodeKey& key) const {
  // Null for a key never seen, removed, or dropped as an orphan.
  return store_.value(key, nullptr);
}

SuperTreeNode& SuperTreeviewController::recordOf(Entry* entry) const {
  // On first use the node is copied from the source, and its computed fields are reset exactly as
  // initializeNodes resets lent records; then children and root info are worked out.
  if (!entry->record) {
    SuperTreeNode& made = madeRecords_.emplace_back(source_->node(entry->source));
    made.children.clear();
    made.isSelectable = true;
    if (!made.pathSegments.isEmpty()) made.pathSegments = QStringList();
    entry->record = &made;
    fillChildren(entry);
    // Only attached entries get root info here; a detached record keeps the root fields copied
    // from the source. For a chain A (top) ← B ← C, C gets root A and section root B.
    if (entry->attached) {
      // Its root and section root: the top of its chain of parents and the node just below it.
      const Entry* top = entry;
      const Entry* section = nullptr;
      while (top->parent) {
        section = top;
        top = top->parent;
      }
      made.rootId = top->key.id;
      made.rootType = top->key.type;
      if (section) {
        made.sectionRootId = section->key.id;
        made.sectionRootType = section->key.type;
        made.sectionRootTitle = titleOf(section);
      } else {
        made.sectionRootId.reset();
        made.sectionRootType.reset();
        made.sectionRootTitle.reset();
      }
    }
  }
  return *entry->record;
}

QString SuperTreeviewController::titleOf(const Entry* entry) const {
  // Reads the title without forcing a record to be made.
  return entry->record ? entry->record->title : source_->title(entry->source);
}

std::optional<SuperNodeKey> SuperTreeviewController::parentKeyOf(const Entry* entry) const {
  return entry->record ? entry->record->parentKey() : source_->parentKey(entry->source);
}

void SuperTreeviewController::fillChildren(Entry* entry) const {
  QList<SuperNodeKey>& children = entry->record->children;
  children.clear();
  // Attached entries take their children from the current layout. Detached entries, once child
  // lists exist, take the listed keys still in the store. Otherwise they have none.
  if (entry->attached) {
    children.reserve(entry->childCount);
    for (const Entry* child : shownChildrenOf(entry)) children.append(child->key);
  } else if (childListsMade_) {
    const auto list = childLists_.constFind(entry->key);
    if (list == childLists_.constEnd()) return;
    for (const auto& childKey : *list)
      if (find(childKey)) children.append(childKey);
  }
}

void SuperTreeviewController::ensureChildLists() const {
  // Built once; from then on childLists_ and roots_ describe the tree until initializeNodes clears
  // them.
  if (childListsMade_) return;
  childListsMade_ = true;
  // Until the first change the shown tree is the tree of the last full build.
  const auto add = [this](const Entry& entry) {
    // Only attached entries with children get a list.
    if (!entry.attached || entry.childCount == 0) return;
    QList<SuperNodeKey> keys;
    keys.reserve(entry.childCount);
    for (const Entry* child : shownChildrenOf(&entry)) keys.append(child->key);
    childLists_.insert(entry.key, std::move(keys));
  };
  for (const Entry& entry : entries_) add(entry);
  for (const Entry& entry : addedEntries_) add(entry);
}

void SuperTreeviewController::setNode(Entry* entry, SuperTreeNode node) {
  // recordOf makes the record if needed, so this also works for a node not looked at before.
  recordOf(entry) = std::move(node);
  emit nodeChanged(entry->key);
}

QStringList SuperTreeviewController::pathOf(const Entry* entry) const {
  // Detached nodes return their stored segments. Attached nodes build the path top-down from
  // titles and skip blank ones: titles "Work", "  ", "Q3" give ["Work", "Q3"].
  if (!entry->attached) return entry->record ? entry->record->pathSegments : QStringList();
  std::vector<const Entry*> chain;
  for (const Entry* up = entry; up; up = up->parent) chain.push_back(up);
  QStringList path;
  path.reserve(static_cast<qsizetype>(chain.size()));
  for (auto it = chain.crbegin(); it != chain.crend(); ++it) {
    const QString trimmed = titleOf(*it).trimmed();
    if (!trimmed.isEmpty()) path.append(trimmed);
  }
  return path;
}

SuperTreeNode SuperTreeviewController::copyOf(const Entry* entry) const {
  // The const_cast is needed because recordOf may make the record. The copy gets a fresh path,
  // since stored records keep pathSegments empty.
  SuperTreeNode node = recordOf(const_cast<Entry*>(entry));
  if (entry->attached) node.pathSegments = pathOf(entry);
  return node;
}

void SuperTreeviewController::initializeNodes(QList<SuperTreeNode> nodes, const OrphansCallback& onOrphans) {
  NodeBatches batches;
  batches.push_back(std::move(nodes));
  initializeNodes(std::move(batches), onOrphans);
}

void SuperTreeviewController::initializeNodes(NodeBatches nodes, const OrphansCallback& onOrphans) {
  initializeNodes(std::make_unique<BatchSource>(std::move(nodes)), onOrphans);
}

void SuperTreeviewController::initializeNodes(std::unique_ptr<SuperTreeNodeSource> source,
                                              const OrphansCallback& onOrphans) {
  // Emitted before anything is cleared, so listeners still see the old tree.
  emit structureAboutToChange();
  store_.clear();
  childLists_.clear();
  childListsMade_ = false;
  roots_.clear();
  shownRoots_.clear();
  // Assigning a fresh vector also gives up the old capacity, which clear would keep.
  shownChildren_ = std::vector<Entry*>();
  selectedKey_.reset();
  entries_ = std::vector<Entry>();
  addedEntries_.clear();
  addedRecords_.clear();
  madeRecords_.clear();

  // One small entry per node, in input order; a record is made only when the node is looked at
  // (a source that keeps records lends them instead). Everything below works on the entries:
  // each key is looked up once (its parent's), so a large tree costs the same per node as a
  // small one.
  source_ = std::move(source);
  const qsizetype count = source_->size();
  entries_.reserve(static_cast<size_t>(count));
  store_.reserve(count);
  bool records = false;
  for (qsizetype i = 0; i < count; ++i) {
    // A lent record has its computed fields reset here, as recordOf does for made ones.
    SuperTreeNode* record = source_->record(i);
    if (record) {
      records = true;
      record->children.clear();
      record->isSelectable = true;
      if (!record->pathSegments.isEmpty()) record->pathSegments = QStringList();
    }
    const SuperNodeKey key = source_->key(i);
    // entries_ was reserved for count, and at most count entries are added, so the pointers stored
    // in store_ stay valid.
    Entry*& slot = store_[key];
    if (!slot) {
      slot = &entries_.emplace_back(key, i, record);
    } else {
      // A repeated key: the last record wins, the first position stays.
      slot->source = static_cast<int>(i);
      slot->record = record;
    }
  }
  Entry* const first = entries_.data();
  const size_t size = entries_.size();
  // Each entry's parent as named by its record, for now; null for a top-level node and for a
  // missing parent (marked in reach).
  constexpr char unknown = 0, visiting = 1, reachesTop = 2, lost = 3, missing = 4;
  std::vector<char> reach(size, unknown);
  for (size_t i = 0; i < size; ++i) {
    // source is the last row for a repeated key, so its parent is read from the record that won.
    if (const auto parent = source_->parentKey(first[i].source)) {
      first[i].parent = find(*parent);
      if (!first[i].parent) reach[i] = missing;
    }
  }

  // A node belongs to the tree only when its chain of parents ends at a top-level node. A missing
  // parent makes it an orphan, and so is everything below it; a chain that loops (bad server data)
  // never ends and is treated the same way.
  std::vector<size_t> path;
  // Each walk climbs parents until it meets a settled entry, then marks its whole path with that
  // result, so every entry is settled once. For C→B→A with A top-level, the first walk marks C, B
  // and A as reachesTop.
  for (size_t start = 0; start < size; ++start) {
    path.clear();
    size_t current = start;
    char result = unknown;
    while (true) {
      char& state = reach[current];
      if (state == reachesTop || state == lost) {
        result = state;
        break;
      }
      // Entries from earlier walks are already settled, so a visiting state can only come from
      // this walk.
      if (state == visiting) {  // back on this walk's own path: a loop
        result = lost;
        break;
      }
      if (state == missing) {
        path.push_back(current);
        result = lost;
        break;
      }
      state = visiting;
      path.push_back(current);
      const Entry* parent = first[current].parent;
      if (!parent) {
        result = reachesTop;
        break;
      }
      current = static_cast<size_t>(parent - first);
    }
    for (const size_t k : path) reach[k] = result;
  }

  QList<SuperNodeKey> orphans;
  for (size_t i = 0; i < size; ++i)
    if (reach[i] == lost) orphans.append(first[i].key);
  // The callback hears of the orphans before their keys leave the store.
  if (!orphans.isEmpty() && onOrphans) onOrphans(orphans);

  // What is left is the whole shown tree: every node hangs below its named parent, in input order.
  // Each parent's children take one run of the shared list, counted first.
  for (size_t i = 0; i < size; ++i) {
    Entry& entry = first[i];
    if (reach[i] != reachesTop) {
      entry.parent = nullptr;
      continue;
    }
    entry.attached = true;
    if (entry.parent) ++entry.parent->childCount;
  }
  int runs = 0;
  for (size_t i = 0; i < size; ++i) {
    first[i].childBegin = runs;
    runs += first[i].childCount;
    // The count is reset so the placing pass can use it as the next free row.
    first[i].childCount = 0;
  }
  shownChildren_.resize(static_cast<size_t>(runs));
  for (size_t i = 0; i < size; ++i) {
    Entry* entry = first + i;
    if (!entry->attached) continue;
    if (Entry* parent = entry->parent) {
      // row is the child's position among its siblings, in input order.
      entry->row = parent->childCount++;
      shownChildren_[static_cast<size_t>(parent->childBegin + entry->row)] = entry;
    } else {
      roots_.append(entry->key);
      entry->row = static_cast<int>(shownRoots_.size());
      shownRoots_.push_back(entry);
    }
  }
  // Orphan entries stay in entries_ but can no longer be found by key.
  for (const auto& key : orphans) store_.remove(key);
  // Records lent by the source carry the computed fields; records made later work them out then.
  if (records) {
    // Lent records are not made again through recordOf, so their children and root info are filled
    // in now.
    for (size_t i = 0; i < size; ++i)
      if (first[i].attached && first[i].record) fillChildren(first + i);
    for (Entry* root : shownRoots_) assignRootInfo(root);
  }
  emit structureChanged();
  emit selectedNodeChanged();
  emit changed();
}

void SuperTreeviewController::relink() {
  ensureChildLists();
  // Rebuilds the layout from roots_ and childLists_ alone. Every entry is reset, then a
  // depth-first walk places each parent's children as one contiguous run. The attached flag skips
  // a key listed twice and breaks any loop in the lists.
  for (Entry* entry : std::as_const(store_)) {
    entry->parent = nullptr;
    entry->childBegin = 0;
    entry->childCount = 0;
    entry->attached = false;
    entry->row = 0;
  }
  shownRoots_.clear();
  shownChildren_.clear();
  for (const auto& key : roots_) {
    Entry* entry = find(key);
    if (!entry || entry->attached) continue;
    entry->attached = true;
    entry->row = static_cast<int>(shownRoots_.size());
    shownRoots_.push_back(entry);
  }
  // Reversed so the first root is popped first.
  std::vector<Entry*> stack(shownRoots_.rbegin(), shownRoots_.rend());
  while (!stack.empty()) {
    Entry* entry = stack.back();
    stack.pop_back();
    const auto list = childLists_.constFind(entry->key);
    if (list == childLists_.constEnd()) continue;
    entry->childBegin = static_cast<int>(shownChildren_.size());
    for (const auto& childKey : *list) {
      Entry* child = find(childKey);
      if (!child || child->attached) continue;
      child->attached = true;
      child->parent = entry;
      child->row = entry->childCount++;
      shownChildren_.push_back(child);
    }
    // Children are pushed in reverse, so the first child is expanded next and the order stays
    // pre-order.
    for (int k = entry->childCount - 1; k >= 0; --k)
      stack.push_back(shownChildren_[static_cast<size_t>(entry->childBegin + k)]);
  }
  // Every existing record gets its children again, detached ones from childLists_.
  for (Entry* entry : std::as_const(store_))
    if (entry->record) fillChildren(entry);
  for (Entry* root : shownRoots_) assignRootInfo(root);
}

void SuperTreeviewController::assignRootInfo(Entry* start) {
  // The root and the section root of the start (its chain of parents is already in place); below
  // it, each child takes its parent's, and a child of a top-level node is its own section root.
  struct Item {
    Entry* entry;
    const Entry* top;
    const Entry* section;
  };
  const Entry* top = start;
  const Entry* section = nullptr;
  while (top->parent) {
    section = top;
    top = top->parent;
  }
  // A child of the top-level node is its own section root, and deeper nodes take their parent's.
  // For A (top) ← B ← C: A has no section root, while B and C both get B.
  std::vector<Item> stack{{start, top, section}};
  while (!stack.empty()) {
    const Item item = stack.back();
    stack.pop_back();
    if (SuperTreeNode* node = item.entry->record) {
      if (!node->pathSegments.isEmpty()) node->pathSegments = QStringList();  // worked out when asked for
      node->rootId = item.top->key.id;
      node->rootType = item.top->key.type;
      if (item.section) {
        node->sectionRootId = item.section->key.id;
        node->sectionRootType = item.section->key.type;
        node->sectionRootTitle = titleOf(item.section);
      } else {
        node->sectionRootId.reset();
        node->sectionRootType.reset();
        node->sectionRootTitle.reset();
      }
    }
    for (Entry* child : shownChildrenOf(item.entry))
      stack.push_back({child, item.top, item.entry->parent ? item.section : child});
  }
}

void SuperTreeviewController::appendToParent(const SuperNodeKey& key,
                                             const std::optional<SuperNodeKey>& parent) {
  ensureChildLists();
  // The key goes to the end of its list, so an added or moved node shows as the last child or
  // root. A list under an unknown parent is made anyway, but relink never reaches it, so the node
  // stays detached.
  if (parent)
    childLists_[*parent].append(key);
  else
    roots_.append(key);
}

void SuperTreeviewController::detachKey(const SuperNodeKey& key) {
  ensureChildLists();
  roots_.removeAll(key);
  // Removes the key from every child list, not just its parent's.
  for (auto& list : childLists_) list.removeAll(key);
}

void SuperTreeviewController::addNode(const SuperTreeNode& input) {
  emit structureAboutToChange();
  ensureChildLists();
  SuperTreeNode node = input;
  node.children.clear();
  const SuperNodeKey key = node.key();
  // A key that is already there is replaced, never listed twice.
  Entry* entry = find(key);
  if (entry) {
    // The key leaves its old place before it is listed under the new record's parent.
    detachKey(key);
    recordOf(entry) = std::move(node);
  } else {
    addedRecords_.push_back(std::move(node));
    // Source index -1 marks a node with no source row; its record is always set, so the source is
    // never read for it.
    entry = &addedEntries_.emplace_back(key, -1, &addedRecords_.back());
    store_.insert(key, entry);
  }
  appendToParent(key, entry->record->parentKey());
  relink();
  emit structureChanged();
  emit changed();
}

void SuperTreeviewController::updateNode(const SuperTreeNode& input) {
  Entry* entry = find(input.key());
  if (!entry) return;
  SuperTreeNode& record = recordOf(entry);
  const QString previousTitle = record.title;
  SuperTreeNode node = input;
  // The input's children and root fields are ignored; the controller keeps its computed values.
  node.children = record.children;
  node.rootId = record.rootId;
  node.rootType = record.rootType;
  if (!entry->attached) {
    setNode(entry, std::move(node));
    return;
  }
  record = std::move(node);
  // A new title changes section titles below and paths, so the whole subtree is redone.
  if (record.title != previousTitle) {
    assignRootInfo(entry);  // a rename changes the paths below the node too
  } else {
    // Only this node's own computed fields; its subtree is unchanged.
    const int children = entry->childCount;
    // childCount is zeroed only for the call and restored after.
    entry->childCount = 0;
    assignRootInfo(entry);
    entry->childCount = children;
  }
  emit nodeChanged(entry->key);
}

QList<SuperNodeKey> SuperTreeviewController::collectSubtree(const SuperNodeKey& key) const {
  // Pre-order over childLists_, with the start key first even when it is unknown; seen stops
  // repeats and loops.
  ensureChildLists();
  QList<SuperNodeKey> result;
  QSet<SuperNodeKey> seen;
  std::vector<SuperNodeKey> stack{key};
  while (!stack.empty()) {
    const SuperNodeKey current = stack.back();
    stack.pop_back();
    if (seen.contains(current)) continue;
    seen.insert(current);
    result.append(current);
    const auto list = childLists_.constFind(current);
    if (list == childLists_.constEnd()) continue;
    for (auto it = list->crbegin(); it != list->crend(); ++it) stack.push_back(*it);
  }
  return result;
}

void SuperTreeviewController::removeKeys(const QList<SuperNodeKey>& keys) {
  ensureChildLists();
  const QSet<SuperNodeKey> removed(keys.begin(), keys.end());
  for (const auto& key : keys) {
    if (Entry* entry = find(key)) {
      // The slot stays until the next full build; what the record holds goes now.
      if (entry->record) *entry->record = SuperTreeNode();
      entry->childCount = 0;
      entry->parent = nullptr;
      entry->attached = false;
    }
    store_.remove(key);
    childLists_.remove(key);
  }
  roots_.removeIf([&](const SuperNodeKey& k) { return removed.contains(k); });
  for (auto& list : childLists_) list.removeIf([&](const SuperNodeKey& k) { return removed.contains(k); });
}

void SuperTreeviewController::deleteNode(int64_t id, int type) {
  deleteSubtree(SuperNodeKey{id, type});
}

void SuperTreeviewController::deleteSubtree(const SuperNodeKey& key) {
  emit structureAboutToChange();
  const QList<SuperNodeKey> keys = collectSubtree(key);
  // Checked before removal, while the keys are still known.
  const bool selectionRemoved = selectedKey_ && keys.contains(*selectedKey_);
  removeKeys(keys);
  if (selectionRemoved) {
    selectedKey_.reset();
    emit selectionCleared();
    emit selectedNodeChanged();
  }
  relink();
  emit structureChanged();
  emit changed();
}

void SuperTreeviewController::moveNode(const std::optional<SuperNodeKey>& newParentKey,
                                       const SuperNodeKey& nodeKey) {
  Entry* entry = find(nodeKey);
  if (!entry) return;
  emit structureAboutToChange();
  // No check is made here; canMoveNode is the separate test for a valid target.
  detachKey(nodeKey);
  appendToParent(nodeKey, newParentKey);
  SuperTreeNode& record = recordOf(entry);
  if (newParentKey) {
    // The record's parent fields are set to match the list the key now sits in.
    record.parentId = newParentKey->id;
    record.parentType = newParentKey->type;
  } else {
    record.parentId.reset();  // now a top-level node
    record.parentType.reset();
  }
  relink();
  emit structureChanged();
  emit changed();
}

MoveNodeResult SuperTreeviewController::canMoveNode(const SuperNodeKey& targetKey,
                                                    const SuperNodeKey& nodeKey) const {
  if (!find(nodeKey)) return {false, kMissingNode};
  if (targetKey == nodeKey) return {false, kIntoItself};
  const Entry* target = find(targetKey);
  if (!target) return {false, kMissingTarget};
  // Walks up from the target; the move is refused when the node shows up as an ancestor. For
  // target C with C→B→A and node A, the walk meets B, then A.
  QSet<SuperNodeKey> seen{targetKey};
  auto parent = parentKeyOf(target);
  while (parent) {
    if (*parent == nodeKey) return {false, kIntoDescendant};
    // A key seen twice means the parents loop, so the walk stops and the move is allowed.
    if (seen.contains(*parent)) break;  // looping parents: the walk ends
    seen.insert(*parent);
    const Entry* up = find(*parent);
    if (!up) break;
    parent = parentKeyOf(up);
  }
  return {true, std::nullopt};
}

void SuperTreeviewController::selectNode(const SuperNodeKey& key) {
  Entry* entry = find(key);
  // Unknown or non-selectable keys are ignored, and selecting the current key again emits nothing.
  if (!entry || !recordOf(entry).isSelectable) return;
  if (selectedKey_ && *selectedKey_ == key) return;
  if (selectedKey_) {
    if (Entry* previous = find(*selectedKey_))
      setNode(previous, recordOf(previous).copyWith({.isSelected = false}));
  }
  setNode(entry, recordOf(entry).copyWith({.isSelected = true}));
  selectedKey_ = key;
  // A copy: a listener may change the tree before the next one hears of the selection.
  const SuperTreeNode selected = copyOf(entry);
  emit nodeSelected(selected);
  emit selectedNodeChanged();
  emit changed();
}

void SuperTreeviewController::clearSelection(bool notify) {
  // Selection signals are emitted even when nothing was selected; changed only when notify is set.
  if (selectedKey_) {
    if (Entry* previous = find(*selectedKey_))
      setNode(previous, recordOf(previous).copyWith({.isSelected = false}));
  }
  selectedKey_.reset();
  emit selectionCleared();
  emit selectedNodeChanged();
  if (notify) emit changed();
}

void SuperTreeviewController::toggleExpanded(const SuperNodeKey& key) {
  Entry* entry = find(key);
  if (!entry) return;
  const SuperTreeNode& record = recordOf(entry);
  setNode(entry, record.copyWith({.isExpanded = !record.isExpanded}));
}

void SuperTreeviewController::toggleCheckedRecursive(const SuperNodeKey& key, bool value) {
  if (!find(key)) return;
  // Uses childLists_, so keys listed under the node but not shown are checked too.
  for (const auto& k : collectSubtree(key)) {
    if (Entry* entry = find(k)) setNode(entry, recordOf(entry).copyWith({.isChecked = value}));
  }
}

void SuperTreeviewController::toggleCheckedAll(bool value) {
  // Makes a record for every node in the store.
  for (Entry* entry : std::as_const(store_)) setNode(entry, recordOf(entry).copyWith({.isChecked = value}));
}

QList<SuperTreeNode> SuperTreeviewController::getCheckedNodes() const {
  // Tree order for the shown nodes, then any node that is not shown (its parent is missing).
  QList<SuperTreeNode> result;
  // Pre-order over the shown tree, roots in order, children in row order.
  std::vector<const Entry*> stack(shownRoots_.rbegin(), shownRoots_.rend());
  while (!stack.empty()) {
    const Entry* entry = stack.back();
    stack.pop_back();
    if (entry->record && entry->record->isChecked) result.append(copyOf(entry));
    const auto children = shownChildrenOf(entry);
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }
  for (const Entry* entry : store_)
    if (!entry->attached && entry->record && entry->record->isChecked) result.append(copyOf(entry));
  return result;
}

void SuperTreeviewController::expandByIndexRoots(int index) {
  if (roots_.isEmpty()) return;
  // An index out of range falls back to the first root.
  const SuperNodeKey key = (index >= 0 && index < roots_.size()) ? roots_[index] : roots_.first();
  Entry* entry = find(key);
  if (entry && !recordOf(entry).isExpanded) toggleExpanded(key);
}

void SuperTreeviewController::selectByIndexParent(int index, bool selectFirstChild) {
  if (roots_.isEmpty()) return;
  const SuperNodeKey key = (index >= 0 && index < roots_.size()) ? roots_[index] : roots_.first();
  Entry* entry = find(key);
  if (!entry) return;
  if (selectFirstChild) {
    // The root is expanded before its first child is selected.
    if (!recordOf(entry).isExpanded) toggleExpanded(key);
    selectFirstChildOf(key);
  } else if (recordOf(entry).isSelectable) {
    selectNode(key);
  }
}

void SuperTreeviewController::selectFirstChildOf(const SuperNodeKey& key) {
  Entry* entry = find(key);
  // Uses the first key in the record's children list.
  if (!entry || recordOf(entry).children.isEmpty()) return;
  Entry* child = find(recordOf(entry).children.first());
  if (child && recordOf(child).isSelectable) selectNode(child->key);
}

std::optional<SuperTreeNode> SuperTreeviewController::getNode(const SuperNodeKey& key) const {
  const Entry* entry = find(key);
  if (!entry) return std::nullopt;
  return copyOf(entry);
}

const SuperTreeNode* SuperTreeviewController::nodePtr(const SuperNodeKey& key) const {
  Entry* entry = find(key);
  // Returns the live record without a computed path, unlike getNode, which returns a copy with its
  // path.
  return entry ? &recordOf(entry) : nullptr;
}

std::optional<SuperTreeNode> SuperTreeviewController::selectedNode() const {
  if (!selectedKey_) return std::nullopt;
  return getNode(*selectedKey_);
}

QList<SuperTreeNode> SuperTreeviewController::rootNodes() const {
  QList<SuperTreeNode> result;
  for (const auto& key : roots_)
    if (const Entry* entry = find(key)) result.append(copyOf(entry));
  return result;
}

QList<SuperTreeNode> SuperTreeviewController::childrenOf(const SuperNodeKey& key) const {
  QList<SuperTreeNode> result;
  Entry* entry = find(key);
  if (!entry) return result;
  for (const auto& childKey : recordOf(entry).children)
    if (const Entry* child = find(childKey)) result.append(copyOf(child));
  return result;
}

QHash<int64_t, QString> SuperTreeviewController::getPathByIdMap() const {
  QHash<int64_t, QString> result;
  for (auto it = store_.cbegin(); it != store_.cend(); ++it) {
    // Keyed by id alone, so nodes with the same id and different types share one slot. Path
    // ["Work", "Q3"] is stored as "Work / Q3"; blank paths are left out.
    const QString path = pathOf(it.value()).join(QStringLiteral(" / "));
    if (!path.trimmed().isEmpty()) result.insert(it.key().id, path);
  }
  return result;
}

}  // namespace velmora
