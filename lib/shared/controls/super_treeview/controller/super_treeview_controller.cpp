#include "shared/controls/super_treeview/controller/super_treeview_controller.h"

#include <QSet>

#include <algorithm>

namespace velmora {

namespace {

const QString kMissingNode = QStringLiteral("Der Ordner existiert nicht mehr.");
const QString kIntoItself = QStringLiteral("Ein Ordner kann nicht in sich selbst verschoben werden.");
const QString kMissingTarget = QStringLiteral("Der Zielordner existiert nicht.");
const QString kIntoDescendant =
    QStringLiteral("Ein Ordner kann nicht in einen eigenen Unterordner verschoben werden.");

}  // namespace

SuperTreeviewController::SuperTreeviewController(QObject* parent) : QObject(parent) {}

SuperTreeviewController::~SuperTreeviewController() = default;

SuperTreeviewController::Entry* SuperTreeviewController::find(const SuperNodeKey& key) const {
  return store_.value(key, nullptr);
}

void SuperTreeviewController::setNode(Entry* entry, SuperTreeNode node) {
  entry->node = std::move(node);
  emit nodeChanged(entry->node.key());
}

QStringList SuperTreeviewController::pathOf(const Entry* entry) const {
  if (!entry->attached) return entry->node.pathSegments;
  std::vector<const Entry*> chain;
  for (const Entry* up = entry; up; up = up->parent) chain.push_back(up);
  QStringList path;
  path.reserve(static_cast<qsizetype>(chain.size()));
  for (auto it = chain.crbegin(); it != chain.crend(); ++it) {
    const QString trimmed = (*it)->node.title.trimmed();
    if (!trimmed.isEmpty()) path.append(trimmed);
  }
  return path;
}

SuperTreeNode SuperTreeviewController::copyOf(const Entry* entry) const {
  SuperTreeNode node = entry->node;
  if (entry->attached) node.pathSegments = pathOf(entry);
  return node;
}

void SuperTreeviewController::initializeNodes(QList<SuperTreeNode> nodes, const OrphansCallback& onOrphans) {
  NodeBatches batches;
  batches.push_back(std::move(nodes));
  initializeNodes(std::move(batches), onOrphans);
}

void SuperTreeviewController::initializeNodes(NodeBatches nodes, const OrphansCallback& onOrphans) {
  emit structureAboutToChange();
  store_.clear();
  childLists_.clear();
  roots_.clear();
  shownRoots_.clear();
  selectedKey_.reset();
  entries_ = std::vector<Entry>();
  addedEntries_.clear();
  addedRecords_.clear();

  // The records stay in the list handed over (a shared list is copied once, here) and are never
  // moved again; each entry refers to its record. Everything below works on the entries in input
  // order: each key is looked up once (its parent's), so a large tree costs the same per folder
  // as a small one.
  records_ = std::move(nodes);
  size_t count = 0;
  for (const QList<SuperTreeNode>& batch : records_) count += static_cast<size_t>(batch.size());
  entries_.reserve(count);
  store_.reserve(static_cast<qsizetype>(count));
  for (QList<SuperTreeNode>& batch : records_) {
    SuperTreeNode* records = batch.data();
    for (qsizetype i = 0, size = batch.size(); i < size; ++i) {
      SuperTreeNode& node = records[i];
      node.children.clear();
      node.isSelectable = true;
      if (!node.pathSegments.isEmpty()) node.pathSegments = QStringList();
      Entry*& slot = store_[node.key()];
      if (!slot) {
        entries_.emplace_back(node);
        slot = &entries_.back();
      } else {
        slot->node = std::move(node);  // a repeated key: the last record wins, the first position stays
      }
    }
  }
  Entry* const first = entries_.data();
  const size_t size = entries_.size();
  // Each entry's parent as named by its record; null for a top-level node and for a missing parent.
  std::vector<Entry*> named(size, nullptr);
  std::vector<char> missing(size, 0);
  for (size_t i = 0; i < size; ++i) {
    if (const auto parent = first[i].node.parentKey()) {
      named[i] = find(*parent);
      missing[i] = named[i] ? 0 : 1;
    }
  }

  // A node belongs to the tree only when its chain of parents ends at a top-level node. A missing
  // parent makes it an orphan, and so is everything below it; a chain that loops (bad server data)
  // never ends and is treated the same way.
  constexpr char unknown = 0, visiting = 1, reachesTop = 2, lost = 3;
  std::vector<char> reach(size, unknown);
  std::vector<size_t> path;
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
      if (state == visiting) {  // back on this walk's own path: a loop
        result = lost;
        break;
      }
      state = visiting;
      path.push_back(current);
      if (missing[current]) {
        result = lost;
        break;
      }
      const Entry* parent = named[current];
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
    if (reach[i] == lost) orphans.append(first[i].node.key());
  if (!orphans.isEmpty() && onOrphans) onOrphans(orphans);

  // Each parent's child lists are sized once.
  std::vector<int> childCount(size, 0);
  size_t parents = 0;
  for (size_t i = 0; i < size; ++i) {
    if (reach[i] != reachesTop || !named[i]) continue;
    if (childCount[static_cast<size_t>(named[i] - first)]++ == 0) ++parents;
  }

  // What is left is the whole shown tree: every node hangs below its named parent, in input order.
  for (size_t i = 0; i < size; ++i) {
    if (reach[i] != reachesTop) continue;
    Entry* entry = first + i;
    entry->attached = true;
    Entry* parent = named[i];
    const SuperNodeKey key = entry->node.key();
    if (!parent) {
      roots_.append(key);
      entry->row = static_cast<int>(shownRoots_.size());
      shownRoots_.push_back(entry);
    } else {
      if (parent->shownChildren.empty()) {
        const int children = childCount[static_cast<size_t>(parent - first)];
        parent->shownChildren.reserve(static_cast<size_t>(children));
        parent->node.children.reserve(children);
      }
      entry->parent = parent;
      entry->row = static_cast<int>(parent->shownChildren.size());
      parent->shownChildren.push_back(entry);
      parent->node.children.append(key);
    }
  }
  // The order kept for later changes: the same lists, shared.
  childLists_.reserve(static_cast<qsizetype>(parents));
  for (Entry& entry : entries_)
    if (entry.attached && !entry.shownChildren.empty())
      childLists_.insert(entry.node.key(), entry.node.children);
  for (const auto& key : orphans) store_.remove(key);
  for (Entry* root : shownRoots_) assignRootInfo(root);
  emit structureChanged();
  emit selectedNodeChanged();
  emit changed();
}

void SuperTreeviewController::relink() {
  for (Entry* entry : std::as_const(store_)) {
    entry->parent = nullptr;
    entry->shownChildren.clear();
    entry->attached = false;
    entry->row = 0;
  }
  shownRoots_.clear();
  for (const auto& key : roots_) {
    Entry* entry = find(key);
    if (!entry || entry->attached) continue;
    entry->attached = true;
    entry->row = static_cast<int>(shownRoots_.size());
    shownRoots_.push_back(entry);
  }
  std::vector<Entry*> stack(shownRoots_.rbegin(), shownRoots_.rend());
  while (!stack.empty()) {
    Entry* entry = stack.back();
    stack.pop_back();
    const auto list = childLists_.constFind(entry->node.key());
    if (list == childLists_.constEnd()) continue;
    for (const auto& childKey : *list) {
      Entry* child = find(childKey);
      if (!child || child->attached) continue;
      child->attached = true;
      child->parent = entry;
      child->row = static_cast<int>(entry->shownChildren.size());
      entry->shownChildren.push_back(child);
    }
    for (auto it = entry->shownChildren.rbegin(); it != entry->shownChildren.rend(); ++it)
      stack.push_back(*it);
  }
  for (auto it = store_.cbegin(); it != store_.cend(); ++it) {
    const SuperNodeKey& key = it.key();
    Entry* entry = it.value();
    entry->node.children.clear();
    if (entry->attached) {
      for (const Entry* child : entry->shownChildren) entry->node.children.append(child->node.key());
    } else {
      const auto list = childLists_.constFind(key);
      if (list == childLists_.constEnd()) continue;
      for (const auto& childKey : *list)
        if (find(childKey)) entry->node.children.append(childKey);
    }
  }
  for (Entry* root : shownRoots_) assignRootInfo(root);
}

void SuperTreeviewController::assignRootInfo(Entry* start) {
  std::vector<Entry*> stack{start};
  while (!stack.empty()) {
    Entry* entry = stack.back();
    stack.pop_back();
    SuperTreeNode& node = entry->node;
    const Entry* parent = entry->parent;
    if (!node.pathSegments.isEmpty()) node.pathSegments = QStringList();  // worked out when asked for
    if (!parent) {
      node.rootId = node.id;
      node.rootType = node.type;
      node.sectionRootId.reset();
      node.sectionRootType.reset();
      node.sectionRootTitle.reset();
    } else {
      node.rootId = parent->node.rootId;
      node.rootType = parent->node.rootType;
      if (!parent->parent) {
        node.sectionRootId = node.id;
        node.sectionRootType = node.type;
        node.sectionRootTitle = node.title;
      } else {
        node.sectionRootId = parent->node.sectionRootId;
        node.sectionRootType = parent->node.sectionRootType;
        node.sectionRootTitle = parent->node.sectionRootTitle;
      }
    }
    for (Entry* child : entry->shownChildren) stack.push_back(child);
  }
}

void SuperTreeviewController::appendToParent(const SuperNodeKey& key,
                                             const std::optional<SuperNodeKey>& parent) {
  if (parent)
    childLists_[*parent].append(key);
  else
    roots_.append(key);
}

void SuperTreeviewController::detachKey(const SuperNodeKey& key) {
  roots_.removeAll(key);
  for (auto& list : childLists_) list.removeAll(key);
}

void SuperTreeviewController::addNode(const SuperTreeNode& input) {
  emit structureAboutToChange();
  SuperTreeNode node = input;
  node.children.clear();
  const SuperNodeKey key = node.key();
  // A key that is already there is replaced, never listed twice.
  Entry* entry = find(key);
  if (entry) {
    detachKey(key);
    entry->node = std::move(node);
  } else {
    addedRecords_.push_back(std::move(node));
    entry = &addedEntries_.emplace_back(addedRecords_.back());
    store_.insert(key, entry);
  }
  appendToParent(key, entry->node.parentKey());
  relink();
  emit structureChanged();
  emit changed();
}

void SuperTreeviewController::updateNode(const SuperTreeNode& input) {
  Entry* entry = find(input.key());
  if (!entry) return;
  const QString previousTitle = entry->node.title;
  SuperTreeNode node = input;
  node.children = entry->node.children;
  node.rootId = entry->node.rootId;
  node.rootType = entry->node.rootType;
  if (!entry->attached) {
    setNode(entry, std::move(node));
    return;
  }
  entry->node = std::move(node);
  if (entry->node.title != previousTitle) {
    assignRootInfo(entry);  // a rename changes the paths below the node too
  } else {
    // Only this node's own computed fields; its subtree is unchanged.
    auto children = std::move(entry->shownChildren);
    entry->shownChildren.clear();
    assignRootInfo(entry);
    entry->shownChildren = std::move(children);
  }
  emit nodeChanged(entry->node.key());
}

QList<SuperNodeKey> SuperTreeviewController::collectSubtree(const SuperNodeKey& key) const {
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
  const QSet<SuperNodeKey> removed(keys.begin(), keys.end());
  for (const auto& key : keys) {
    if (Entry* entry = find(key)) {
      // The slot stays until the next full build; what the record holds goes now.
      entry->node = SuperTreeNode();
      entry->shownChildren = {};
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
  detachKey(nodeKey);
  appendToParent(nodeKey, newParentKey);
  if (newParentKey) {
    entry->node.parentId = newParentKey->id;
    entry->node.parentType = newParentKey->type;
  } else {
    entry->node.parentId.reset();  // now a top-level node
    entry->node.parentType.reset();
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
  QSet<SuperNodeKey> seen{targetKey};
  auto parent = target->node.parentKey();
  while (parent) {
    if (*parent == nodeKey) return {false, kIntoDescendant};
    if (seen.contains(*parent)) break;  // looping parents: the walk ends
    seen.insert(*parent);
    const Entry* up = find(*parent);
    if (!up) break;
    parent = up->node.parentKey();
  }
  return {true, std::nullopt};
}

void SuperTreeviewController::selectNode(const SuperNodeKey& key) {
  Entry* entry = find(key);
  if (!entry || !entry->node.isSelectable) return;
  if (selectedKey_ && *selectedKey_ == key) return;
  if (selectedKey_) {
    if (Entry* previous = find(*selectedKey_))
      setNode(previous, previous->node.copyWith({.isSelected = false}));
  }
  setNode(entry, entry->node.copyWith({.isSelected = true}));
  selectedKey_ = key;
  // A copy: a listener may change the tree before the next one hears of the selection.
  const SuperTreeNode selected = copyOf(entry);
  emit nodeSelected(selected);
  emit selectedNodeChanged();
  emit changed();
}

void SuperTreeviewController::clearSelection(bool notify) {
  if (selectedKey_) {
    if (Entry* previous = find(*selectedKey_))
      setNode(previous, previous->node.copyWith({.isSelected = false}));
  }
  selectedKey_.reset();
  emit selectionCleared();
  emit selectedNodeChanged();
  if (notify) emit changed();
}

void SuperTreeviewController::toggleExpanded(const SuperNodeKey& key) {
  Entry* entry = find(key);
  if (!entry) return;
  setNode(entry, entry->node.copyWith({.isExpanded = !entry->node.isExpanded}));
}

void SuperTreeviewController::toggleCheckedRecursive(const SuperNodeKey& key, bool value) {
  if (!find(key)) return;
  for (const auto& k : collectSubtree(key)) {
    if (Entry* entry = find(k)) setNode(entry, entry->node.copyWith({.isChecked = value}));
  }
}

void SuperTreeviewController::toggleCheckedAll(bool value) {
  for (Entry* entry : std::as_const(store_)) setNode(entry, entry->node.copyWith({.isChecked = value}));
}

QList<SuperTreeNode> SuperTreeviewController::getCheckedNodes() const {
  // Tree order for the shown nodes, then any node that is not shown (its parent is missing).
  QList<SuperTreeNode> result;
  std::vector<const Entry*> stack(shownRoots_.rbegin(), shownRoots_.rend());
  while (!stack.empty()) {
    const Entry* entry = stack.back();
    stack.pop_back();
    if (entry->node.isChecked) result.append(copyOf(entry));
    for (auto it = entry->shownChildren.rbegin(); it != entry->shownChildren.rend(); ++it)
      stack.push_back(*it);
  }
  for (const Entry* entry : store_)
    if (!entry->attached && entry->node.isChecked) result.append(copyOf(entry));
  return result;
}

void SuperTreeviewController::expandByIndexRoots(int index) {
  if (roots_.isEmpty()) return;
  const SuperNodeKey key = (index >= 0 && index < roots_.size()) ? roots_[index] : roots_.first();
  Entry* entry = find(key);
  if (entry && !entry->node.isExpanded) toggleExpanded(key);
}

void SuperTreeviewController::selectByIndexParent(int index, bool selectFirstChild) {
  if (roots_.isEmpty()) return;
  const SuperNodeKey key = (index >= 0 && index < roots_.size()) ? roots_[index] : roots_.first();
  Entry* entry = find(key);
  if (!entry) return;
  if (selectFirstChild) {
    if (!entry->node.isExpanded) toggleExpanded(key);
    selectFirstChildOf(key);
  } else if (entry->node.isSelectable) {
    selectNode(key);
  }
}

void SuperTreeviewController::selectFirstChildOf(const SuperNodeKey& key) {
  const Entry* entry = find(key);
  if (!entry || entry->node.children.isEmpty()) return;
  const Entry* child = find(entry->node.children.first());
  if (child && child->node.isSelectable) selectNode(child->node.key());
}

std::optional<SuperTreeNode> SuperTreeviewController::getNode(const SuperNodeKey& key) const {
  const Entry* entry = find(key);
  if (!entry) return std::nullopt;
  return copyOf(entry);
}

const SuperTreeNode* SuperTreeviewController::nodePtr(const SuperNodeKey& key) const {
  const Entry* entry = find(key);
  return entry ? &entry->node : nullptr;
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
  const Entry* entry = find(key);
  if (!entry) return result;
  for (const auto& childKey : entry->node.children)
    if (const Entry* child = find(childKey)) result.append(copyOf(child));
  return result;
}

QHash<int64_t, QString> SuperTreeviewController::getPathByIdMap() const {
  QHash<int64_t, QString> result;
  for (auto it = store_.cbegin(); it != store_.cend(); ++it) {
    const QString path = pathOf(it.value()).join(QStringLiteral(" / "));
    if (!path.trimmed().isEmpty()) result.insert(it.key().id, path);
  }
  return result;
}

}  // namespace velmora
