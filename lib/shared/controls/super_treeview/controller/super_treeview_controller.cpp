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
  const auto it = store_.find(key);
  return it == store_.end() ? nullptr : it->second.get();
}

void SuperTreeviewController::setNode(Entry* entry, SuperTreeNode node) {
  entry->node = std::move(node);
  emit nodeChanged(entry->node.key());
}

void SuperTreeviewController::initializeNodes(QList<SuperTreeNode> nodes, const OrphansCallback& onOrphans) {
  emit structureAboutToChange();
  store_.clear();
  childLists_.clear();
  roots_.clear();
  shownRoots_.clear();
  selectedKey_.reset();

  // Everything below works on the entries themselves in input order: each key is looked up once
  // (its parent's), so a large tree costs the same per folder as a small one.
  std::vector<Entry*> order;
  order.reserve(static_cast<size_t>(nodes.size()));
  store_.reserve(static_cast<size_t>(nodes.size()));
  for (SuperTreeNode& input : nodes) {
    SuperTreeNode node = std::move(input);  // a list handed over is taken apart, a shared one copied
    node.children.clear();
    node.isSelectable = true;
    const SuperNodeKey key = node.key();
    auto& slot = store_[key];
    if (!slot) {
      slot = std::make_unique<Entry>();
      order.push_back(slot.get());
    }
    slot->node = std::move(node);  // a repeated key: the last record wins, the first position stays
  }
  // Each entry's parent as named by its record; null for a top-level node and for a missing parent.
  std::vector<Entry*> named(order.size(), nullptr);
  std::vector<char> missing(order.size(), 0);
  for (size_t i = 0; i < order.size(); ++i) {
    Entry* entry = order[i];
    entry->row = static_cast<int>(i);  // until linked: the entry's place in the input
    if (const auto parent = entry->node.parentKey()) {
      named[i] = find(*parent);
      missing[i] = named[i] ? 0 : 1;
    }
  }

  // A node belongs to the tree only when its chain of parents ends at a top-level node. A missing
  // parent makes it an orphan, and so is everything below it; a chain that loops (bad server data)
  // never ends and is treated the same way.
  constexpr char unknown = 0, visiting = 1, reachesTop = 2, lost = 3;
  std::vector<char> reach(order.size(), unknown);
  std::vector<int> path;
  for (size_t start = 0; start < order.size(); ++start) {
    path.clear();
    int current = static_cast<int>(start);
    char result = unknown;
    while (true) {
      char& state = reach[static_cast<size_t>(current)];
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
      if (missing[static_cast<size_t>(current)]) {
        result = lost;
        break;
      }
      const Entry* parent = named[static_cast<size_t>(current)];
      if (!parent) {
        result = reachesTop;
        break;
      }
      current = parent->row;
    }
    for (const int k : path) reach[static_cast<size_t>(k)] = result;
  }

  QList<SuperNodeKey> orphans;
  for (size_t i = 0; i < order.size(); ++i)
    if (reach[i] == lost) orphans.append(order[i]->node.key());
  if (!orphans.isEmpty() && onOrphans) onOrphans(orphans);

  // What is left is the whole shown tree: every node hangs below its named parent, in input order.
  for (size_t i = 0; i < order.size(); ++i) {
    if (reach[i] != reachesTop) continue;
    Entry* entry = order[i];
    entry->attached = true;
    Entry* parent = named[i];
    const SuperNodeKey key = entry->node.key();
    if (!parent) {
      roots_.append(key);
      entry->row = static_cast<int>(shownRoots_.size());
      shownRoots_.push_back(entry);
    } else {
      childLists_[parent->node.key()].append(key);
      entry->parent = parent;
      entry->row = static_cast<int>(parent->shownChildren.size());
      parent->shownChildren.push_back(entry);
      parent->node.children.append(key);
    }
  }
  for (const auto& key : orphans) store_.erase(key);
  for (Entry* root : shownRoots_) assignRootInfo(root);
  emit structureChanged();
  emit selectedNodeChanged();
  emit changed();
}

void SuperTreeviewController::relink() {
  for (auto& [key, entry] : store_) {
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
  for (auto& [key, entry] : store_) {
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
    const QString trimmed = node.title.trimmed();
    if (!parent) {
      node.pathSegments = trimmed.isEmpty() ? QStringList{} : QStringList{trimmed};
      node.rootId = node.id;
      node.rootType = node.type;
      node.sectionRootId.reset();
      node.sectionRootType.reset();
      node.sectionRootTitle.reset();
    } else {
      node.pathSegments = parent->node.pathSegments;
      if (!trimmed.isEmpty()) node.pathSegments.append(trimmed);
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
  if (find(key)) detachKey(key);
  auto& slot = store_[key];
  if (!slot) slot = std::make_unique<Entry>();
  slot->node = std::move(node);
  appendToParent(key, slot->node.parentKey());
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
    store_.erase(key);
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
  const SuperTreeNode selected = entry->node;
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
  for (auto& [key, entry] : store_) setNode(entry.get(), entry->node.copyWith({.isChecked = value}));
}

QList<SuperTreeNode> SuperTreeviewController::getCheckedNodes() const {
  // Tree order for the shown nodes, then any node that is not shown (its parent is missing).
  QList<SuperTreeNode> result;
  std::vector<const Entry*> stack(shownRoots_.rbegin(), shownRoots_.rend());
  while (!stack.empty()) {
    const Entry* entry = stack.back();
    stack.pop_back();
    if (entry->node.isChecked) result.append(entry->node);
    for (auto it = entry->shownChildren.rbegin(); it != entry->shownChildren.rend(); ++it)
      stack.push_back(*it);
  }
  for (const auto& [key, entry] : store_)
    if (!entry->attached && entry->node.isChecked) result.append(entry->node);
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
  return entry->node;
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
    if (const Entry* entry = find(key)) result.append(entry->node);
  return result;
}

QList<SuperTreeNode> SuperTreeviewController::childrenOf(const SuperNodeKey& key) const {
  QList<SuperTreeNode> result;
  const Entry* entry = find(key);
  if (!entry) return result;
  for (const auto& childKey : entry->node.children)
    if (const Entry* child = find(childKey)) result.append(child->node);
  return result;
}

QHash<int64_t, QString> SuperTreeviewController::getPathByIdMap() const {
  QHash<int64_t, QString> result;
  for (const auto& [key, entry] : store_) {
    const QString path = entry->node.pathSegments.join(QStringLiteral(" / "));
    if (!path.trimmed().isEmpty()) result.insert(key.id, path);
  }
  return result;
}

}  // namespace velmora
