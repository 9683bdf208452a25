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

  QList<SuperNodeKey> order;
  order.reserve(nodes.size());
  store_.reserve(static_cast<size_t>(nodes.size()));
  for (SuperTreeNode& input : nodes) {
    SuperTreeNode node = std::move(input);  // a list handed over is taken apart, a shared one copied
    node.children.clear();
    node.isSelectable = true;
    const SuperNodeKey key = node.key();
    auto& slot = store_[key];
    if (!slot) {
      slot = std::make_unique<Entry>();
      order.append(key);
    }
    slot->node = std::move(node);  // a repeated key: the last record wins, the first position stays
  }

  // A node belongs to the tree only when its chain of parents ends at a top-level node. A missing
  // parent makes it an orphan, and so is everything below it; a chain that loops (bad server data)
  // never ends and is treated the same way.
  enum class Reach : char { unknown, visiting, root, lost };
  std::unordered_map<SuperNodeKey, Reach> reach;
  reach.reserve(store_.size());
  QList<SuperNodeKey> path;
  for (const auto& key : order) {
    path.clear();
    SuperNodeKey current = key;
    Reach result = Reach::unknown;
    while (true) {
      Reach& state = reach[current];
      if (state == Reach::root || state == Reach::lost) {
        result = state;
        break;
      }
      if (state == Reach::visiting) {  // back on this walk's own path: a loop
        result = Reach::lost;
        break;
      }
      const Entry* entry = find(current);
      if (!entry) {
        result = Reach::lost;
        break;
      }
      state = Reach::visiting;
      path.append(current);
      const auto parent = entry->node.parentKey();
      if (!parent) {
        result = Reach::root;
        break;
      }
      current = *parent;
    }
    for (const auto& k : path) reach[k] = result;
  }

  QList<SuperNodeKey> orphans;
  for (const auto& key : order)
    if (reach[key] == Reach::lost) orphans.append(key);
  if (!orphans.isEmpty()) {
    if (onOrphans) onOrphans(orphans);
    for (const auto& key : orphans) store_.erase(key);
  }

  for (const auto& key : order) {
    const Entry* entry = find(key);
    if (!entry) continue;
    const auto parent = entry->node.parentKey();
    if (!parent)
      roots_.append(key);
    else
      childLists_[*parent].append(key);
  }

  relink();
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
