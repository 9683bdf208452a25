/*
 * Turns a tenant's loaded document folders into the nodes of a tree control and keeps a per-tenant
 * tree state around it. `DocumentTreeviewMapper` builds a node source that lists tenants first and
 * then folders; `DocumentTreeUi::build` loads the folders, fills a fresh `SuperTreeviewController`
 * from that source, and carries the previous tree's open nodes and selection over to it. The add,
 * update, move and delete calls change the shown controller in place and then publish a new state
 * object that wraps the same controller. Selecting a different tree node clears the tenant's
 * document list selection, and `documentSelectedGroupKeyProvider` turns a selected folder into the
 * key of the result view.
 */
#include "modules/documents/presentation/drawer/document_tree_ui_provider.h"

#include <QColor>
#include <algorithm>
#include <unordered_set>

#include "core/session/providers/session_manager_provider.h"
#include "core/utils/localized_text.h"
#include "modules/documents/presentation/results/document_result_view_provider.h"
#include "modules/documents/state/folders_by_tenant_provider.h"
#include "platform/state/provider_container.h"

namespace velmora {

namespace {

// Node types are stored as plain ints on `SuperTreeNode`, so the enum values are cast once here
// and used for every comparison in this file.
constexpr int kDocumentTenantType = static_cast<int>(DocumentTreeNodeType::tenant);
constexpr int kFolderType = static_cast<int>(DocumentTreeNodeType::folder);

// Root folders and sub-folders, the active tenant and others: told apart by colour.
const QColor kRootFolderColor(0xE0, 0xA1, 0x00);
const QColor kSubFolderColor(0x8A, 0x94, 0xA6);
const QColor kActiveTenantColor(0x1E, 0x63, 0xC6);
const QColor kOtherTenantColor(0xD8, 0x5C, 0x27);

// Uses the session's active tenant when the session has a value and that id is non-zero; otherwise
// it uses `fallback`, which callers pass as the tree's own tenant id.
int64_t activeTenantOf(platform::Ref& ref, int64_t fallback) {
  const auto session = ref.read(sessionManagerProvider);
  const auto* value = session.valueOrNull();
  return value && value->activeTenantId != 0 ? value->activeTenantId : fallback;
}

// The open nodes of a tree, parents before their children.
void collectExpanded(const SuperTreeviewController& tree, const QList<SuperTreeNode>& nodes,
                     QList<SuperNodeKey>& open) {
  for (const SuperTreeNode& node : nodes) {
    // A collapsed node is skipped together with its whole subtree, so a folder that is open under
    // a closed parent is not collected.
    if (!node.isExpanded) continue;
    open.append(node.key());
    collectExpanded(tree, tree.childrenOf(node.key()), open);
  }
}

// The node of the folder `shared` points at; the node keeps that pointer (and what it shares) as its data.
SuperTreeNode folderNode(std::shared_ptr<const DocumentFolder> shared) {
  // `shared` must not be null. A root folder hangs under its tenant's node, and any other folder
  // hangs under its parent folder.
  const DocumentFolder& folder = *shared;
  SuperTreeNode node;
  node.id = folder.id;
  node.type = kFolderType;
  if (folder.isRoot()) {
    node.parentId = folder.tenantId;
    node.parentType = kDocumentTenantType;
  } else {
    node.parentId = *folder.parentId;
    node.parentType = kFolderType;
  }
  node.title = folder.name;
  node.icon = DocumentTreeviewMapper::kFolderIcon;
  node.iconColor = folder.isRoot() ? kRootFolderColor : kSubFolderColor;
  node.data = std::move(shared);
  return node;
}

}  // namespace

SuperTreeNode DocumentTreeviewMapper::mapDocumentFolderToTreeNode(const DocumentFolder& folder) {
  // Gives the node its own copy of the folder, so the node does not share ownership of any folder
  // list.
  return folderNode(std::make_shared<const DocumentFolder>(folder));
}

const DocumentFolder* DocumentTreeviewMapper::folderOf(const SuperTreeNode& node) {
  // Returns null for tenant nodes and for folder nodes whose data holds something else. Otherwise
  // the pointer stays valid only while the node's data is alive.
  if (node.type != kFolderType) return nullptr;
  const auto* folder = std::any_cast<std::shared_ptr<const DocumentFolder>>(&node.data);
  return folder ? folder->get() : nullptr;
}

// The tenant record is stored in the node's data by value, and the icon colour shows whether this
// tenant is the active one.
SuperTreeNode DocumentTreeviewMapper::mapTenantToTreeNode(const TenantInfo& tenant) {
  SuperTreeNode node;
  node.id = tenant.tenantId;
  node.type = kDocumentTenantType;
  node.title = tenant.tenantName;
  node.data = tenant;
  node.icon = kTenantIcon;
  node.iconColor = tenant.isActive ? kActiveTenantColor : kOtherTenantColor;
  return node;
}

std::vector<TenantInfo> DocumentTreeviewMapper::uniqueTenants(const std::vector<DocumentFolder>& folders,
                                                              int64_t activeTenantId) {
  std::vector<TenantInfo> tenants;
  std::unordered_set<int64_t> seen;
  for (const DocumentFolder& folder : folders) {
    // Only a tenant's first folder adds it, so the tenant's name comes from that folder.
    if (!seen.insert(folder.tenantId).second) continue;
    tenants.push_back({folder.tenantId, folder.tenantName, folder.tenantId == activeTenantId});
  }
  // The active tenant always gets an entry, with an empty name if it has no folders.
  // `stable_partition` then moves it to the front and keeps the order of the others. Example:
  // folder tenants 7, 3, 7, 5 with active 5 give [7, 3, 5] and then [5, 7, 3]; with active 9 they
  // give [9, 7, 3].
  if (!seen.count(activeTenantId)) tenants.push_back({activeTenantId, QString(), true});
  std::stable_partition(tenants.begin(), tenants.end(), [](const TenantInfo& t) { return t.isActive; });
  return tenants;
}

namespace {

// The tenants, then the folders of the shared list.
class FolderNodeSource final : public SuperTreeNodeSource {
 public:
  // Indices below the tenant count are tenants, and higher indices are folders offset by that
  // count. Example: with 2 tenants and 3 folders, `size()` is 5 and index 3 is `(*folders_)[1]`.
  FolderNodeSource(std::vector<TenantInfo> tenants, std::shared_ptr<const std::vector<DocumentFolder>> folders)
      : tenants_(std::move(tenants)), folders_(std::move(folders)) {}

  qsizetype size() const override { return static_cast<qsizetype>(tenants_.size() + folders_->size()); }
  SuperNodeKey key(qsizetype index) const override {
    if (const TenantInfo* tenant = tenantAt(index)) return {tenant->tenantId, kDocumentTenantType};
    return {folderAt(index).id, kFolderType};
  }
  std::optional<SuperNodeKey> parentKey(qsizetype index) const override {
    if (tenantAt(index)) return std::nullopt;
    const DocumentFolder& folder = folderAt(index);
    if (folder.isRoot()) return SuperNodeKey{folder.tenantId, kDocumentTenantType};
    return SuperNodeKey{*folder.parentId, kFolderType};
  }
  QString title(qsizetype index) const override {
    if (const TenantInfo* tenant = tenantAt(index)) return tenant->tenantName;
    return folderAt(index).name;
  }
  // Nodes are built on demand for each index, so nothing is copied until the tree asks for a node.
  SuperTreeNode node(qsizetype index) const override {
    if (const TenantInfo* tenant = tenantAt(index)) return DocumentTreeviewMapper::mapTenantToTreeNode(*tenant);
    // The node's pointer shares the ownership of the whole list.
    return folderNode(std::shared_ptr<const DocumentFolder>(folders_, &folderAt(index)));
  }

 private:
  // Returns null once the index is past the tenants, and callers then treat the index as a folder.
  const TenantInfo* tenantAt(qsizetype index) const {
    return static_cast<size_t>(index) < tenants_.size() ? &tenants_[static_cast<size_t>(index)] : nullptr;
  }
  // Does no bounds check. The index must lie between the tenant count and `size()`.
  const DocumentFolder& folderAt(qsizetype index) const {
    return (*folders_)[static_cast<size_t>(index) - tenants_.size()];
  }

  std::vector<TenantInfo> tenants_;
  std::shared_ptr<const std::vector<DocumentFolder>> folders_;
};

}  // namespace

// Tenants are worked out once here. The folder list is shared with the source, not copied.
std::unique_ptr<SuperTreeNodeSource> DocumentTreeviewMapper::buildNodes(
    std::shared_ptr<const std::vector<DocumentFolder>> folders, int64_t activeTenantId) {
  std::vector<TenantInfo> tenants = uniqueTenants(*folders, activeTenantId);
  return std::make_unique<FolderNodeSource>(std::move(tenants), std::move(folders));
}

std::unique_ptr<SuperTreeNodeSource> DocumentTreeviewMapper::buildNodes(const std::vector<DocumentFolder>& folders,
                                                                        int64_t activeTenantId) {
  // Copies the caller's vector into a shared one, so the returned source does not depend on the
  // caller's vector.
  return buildNodes(std::make_shared<const std::vector<DocumentFolder>>(folders), activeTenantId);
}

// Walks from the selected key up through the previous tree's parents until it finds a key that the
// new tree has. The selected node itself is accepted whatever its type, but an ancestor is
// accepted only if it has a parent, which rules out tenant roots. Example: if folder 12 is gone
// and its parent, folder 4, remains, folder 4 is returned. If that parent is gone too, the walk
// reaches the tenant, which is rejected, and the result is nullopt.
std::optional<SuperNodeKey> DocumentTreeUi::keptSelection(const SuperTreeviewController* previous,
                                                          const std::optional<SuperNodeKey>& selected,
                                                          const SuperTreeviewController& next) {
  if (!selected) return std::nullopt;
  std::optional<SuperNodeKey> key = selected;
  std::unordered_set<int64_t> visited;  // of folder ids: a cycle in the old tree ends the walk
  while (key) {
    if (const SuperTreeNode* node = next.nodePtr(*key)) {
      // The very node is kept as it is (even a tenant node); an ancestor only when it has a parent.
      if (*key == *selected || node->parentKey()) return key;
    }
    const SuperTreeNode* old = previous ? previous->nodePtr(*key) : nullptr;
    // The walk also stops when there is no previous tree or the key is missing from it.
    if (!old || !visited.insert(key->id * 2 + key->type).second) break;
    key = old->parentKey();
  }
  return std::nullopt;
}

QCoro::Task<DocumentTreeUiState> DocumentTreeUi::build() {
  auto self = keepSelf();
  // The previous state is copied before the await, so it describes the tree that was shown when
  // this build started.
  const std::optional<DocumentTreeUiState> previous =
      state().valueOrNull() ? std::optional<DocumentTreeUiState>(*state().valueOrNull()) : std::nullopt;
  // The tree's folder nodes share this copy of the loaded folders.
  const auto folders = std::make_shared<const std::vector<DocumentFolder>>(
      co_await ref().future(foldersByTenantProvider(tenantId_)));
  const int64_t active = activeTenantOf(ref(), tenantId_);
  auto controller = std::make_shared<SuperTreeviewController>();
  // Every build creates a new controller; the old one is only read for its open nodes and its
  // selection.
  controller->initializeNodes(DocumentTreeviewMapper::buildNodes(folders, active));
  // What the user opened stays open across the reload (a new folder, an import, saved rights).
  if (previous && previous->controller) {
    QList<SuperNodeKey> open;
    collectExpanded(*previous->controller, previous->controller->rootNodes(), open);
    // `open` lists parents before their children, so each parent is already open when its children
    // are reached. The expanded check avoids toggling a node closed again.
    for (const SuperNodeKey& key : open)
      if (const SuperTreeNode* node = controller->nodePtr(key); node && !node->isExpanded)
        controller->toggleExpanded(key);
  }

  std::optional<SuperNodeKey> wanted;
  if (previous && previous->selectedNodeId && previous->selectedNodeType) {
    wanted = keptSelection(
        previous->controller.get(),
        SuperNodeKey{*previous->selectedNodeId, static_cast<int>(*previous->selectedNodeType)}, *controller);
  }
  // Every ancestor of the kept node is opened before it is selected, so the selection is visible.
  if (wanted) {
    // Open the way down to the kept node.
    for (auto parent = controller->nodePtr(*wanted) ? controller->nodePtr(*wanted)->parentKey()
                                                    : std::nullopt;
         parent;
         parent = controller->nodePtr(*parent) ? controller->nodePtr(*parent)->parentKey() : std::nullopt) {
      if (const SuperTreeNode* node = controller->nodePtr(*parent); node && !node->isExpanded)
        controller->toggleExpanded(*parent);
    }
    controller->selectNode(*wanted);
  } else {
    // Used when nothing can be kept: the active tenant is opened and selected, and then
    // `selectFirstChildOf` runs on it. The tenant key uses the same `active` id that was passed to
    // `buildNodes`.
    const SuperNodeKey tenantKey{active, kDocumentTenantType};
    if (const SuperTreeNode* tenant = controller->nodePtr(tenantKey)) {
      if (!tenant->isExpanded) controller->toggleExpanded(tenantKey);
      controller->selectNode(tenantKey);
      controller->selectFirstChildOf(tenantKey);
    }
  }
  DocumentTreeUiState next = stateFromController(controller);
  // The first build, or any change of the selected id or type, clears the document list selection
  // so that it does not point into another folder.
  if (!previous || previous->selectedNodeId != next.selectedNodeId ||
      previous->selectedNodeType != next.selectedNodeType)
    clearListSelection();
  co_return next;
}

DocumentTreeUiState DocumentTreeUi::stateFromController(
    std::shared_ptr<SuperTreeviewController> controller) const {
  DocumentTreeUiState next;
  if (const std::optional<SuperTreeNode> selected = controller->selectedNode()) {
    next.selectedNodeId = selected->id;
    next.selectedNodeType = static_cast<DocumentTreeNodeType>(selected->type);
    next.selectedNodeTitle = selected->title;
    if (selected->type == kFolderType)
      next.selectedRootFolderId = selected->sectionRootId.value_or(selected->id);
  }
  next.controller = std::move(controller);
  return next;
}

// The controller has already been changed in place; a new state object built from it is what tells
// watchers that something changed. Nothing is published once the notifier is no longer mounted.
void DocumentTreeUi::publish(const std::shared_ptr<SuperTreeviewController>& controller, bool clearList) {
  if (!mounted()) return;
  setState(platform::AsyncValue<DocumentTreeUiState>::data(stateFromController(controller)));
  if (clearList) clearListSelection();
}

void DocumentTreeUi::clearListSelection() {
  if (!mounted()) return;
  // An exception from the notifier lookup or from `clear()` is swallowed.
  try {
    ref().container().notifier(documentResultListSelectionProvider(tenantId_)).clear();
  } catch (...) {
    // No list of this tenant yet: nothing selected.
  }
}

void DocumentTreeUi::addFolderNode(const DocumentFolder& folder) {
  // All the node edits below are ignored while the tree state is loading or failed, because there
  // is no controller to change.
  const DocumentTreeUiState* value = state().valueOrNull();
  if (!value) return;
  const SuperTreeNode node = DocumentTreeviewMapper::mapDocumentFolderToTreeNode(folder);
  // Acts as an upsert, so reporting the same folder twice updates it instead of adding it twice.
  if (value->controller->nodePtr(node.key())) {
    value->controller->updateNode(node);
  } else {
    value->controller->addNode(node);
  }
  publish(value->controller, false);
}

void DocumentTreeUi::updateFolderNode(const DocumentFolder& folder) {
  const DocumentTreeUiState* value = state().valueOrNull();
  if (!value) return;
  const SuperTreeNode node = DocumentTreeviewMapper::mapDocumentFolderToTreeNode(folder);
  // A folder that is not in the tree is ignored and not added.
  if (!value->controller->nodePtr(node.key())) return;
  value->controller->updateNode(node);
  // The selected node's title follows a rename.
  publish(value->controller, false);
}

void DocumentTreeUi::moveFolderNode(const DocumentFolder& folder, std::optional<int64_t> newParentId) {
  const DocumentTreeUiState* value = state().valueOrNull();
  if (!value) return;
  const SuperNodeKey key{folder.id, kFolderType};
  if (!value->controller->nodePtr(key)) return;
  // A missing or zero parent id means a root folder, which moves under its tenant's node.
  const std::optional<SuperNodeKey> parent =
      newParentId && *newParentId != 0
          ? std::optional<SuperNodeKey>(SuperNodeKey{*newParentId, kFolderType})
          : std::optional<SuperNodeKey>(SuperNodeKey{folder.tenantId, kDocumentTenantType});
  value->controller->moveNode(parent, key);
  // The node is remapped after the move so that its stored parent matches the new one.
  value->controller->updateNode(
      DocumentTreeviewMapper::mapDocumentFolderToTreeNode(folder.withParentId(newParentId)));
  publish(value->controller, false);
}

void DocumentTreeUi::deleteFolderNode(const DocumentFolder& folder) {
  const DocumentTreeUiState* value = state().valueOrNull();
  if (!value) return;
  const std::shared_ptr<SuperTreeviewController> controller = value->controller;
  const SuperNodeKey key{folder.id, kFolderType};
  const SuperTreeNode* node = controller->nodePtr(key);
  if (!node) return;
  // The parent and the selection are read before `deleteSubtree`, because the selected node's
  // chain of ancestors cannot be walked after the nodes are gone.
  const std::optional<SuperNodeKey> parent = node->parentKey();
  const std::optional<SuperTreeNode> selected = controller->selectedNode();
  bool selectionDeleted = false;
  if (selected) {
    // The selection was among the deleted nodes when the node is the deleted one or below it.
    for (std::optional<SuperNodeKey> walk = selected->key(); walk;
         walk = controller->nodePtr(*walk) ? controller->nodePtr(*walk)->parentKey() : std::nullopt) {
      if (*walk == key) {
        selectionDeleted = true;
        break;
      }
    }
  }
  controller->deleteSubtree(key);
  if (selectionDeleted) {
    // A deleted root folder leaves its tenant node: nothing is selected then.
    if (parent && parent->type == kFolderType && controller->nodePtr(*parent)) {
      controller->selectNode(*parent);
    } else {
      controller->clearSelection();
    }
  }
  // The list selection is cleared only when the tree selection went away with the deleted nodes.
  publish(controller, selectionDeleted);
}

void DocumentTreeUi::setSelectedNode(const SuperTreeNode& node) {
  const DocumentTreeUiState* value = state().valueOrNull();
  if (!value) return;
  // `changed` compares only the id and type, so renaming the selected node updates its title
  // without clearing the list.
  const bool changed = value->selectedNodeId != node.id ||
                       value->selectedNodeType != static_cast<DocumentTreeNodeType>(node.type);
  DocumentTreeUiState next = *value;
  next.selectedNodeId = node.id;
  next.selectedNodeType = static_cast<DocumentTreeNodeType>(node.type);
  next.selectedNodeTitle = node.title;
  next.selectedRootFolderId =
      node.type == kFolderType ? std::optional<int64_t>(node.sectionRootId.value_or(node.id)) : std::nullopt;
  // When nothing at all differs, no state is set, so watchers are not woken for nothing.
  if (next == *value) return;
  setState(platform::AsyncValue<DocumentTreeUiState>::data(std::move(next)));
  if (changed) clearListSelection();
}

// Returns false when there is no tree state or the folder is not in it. Otherwise it opens the
// folder's ancestors, selects the folder in the controller, and copies that selection into the
// state.
bool DocumentTreeUi::revealFolder(int64_t folderId) {
  const DocumentTreeUiState* value = state().valueOrNull();
  SuperTreeviewController* controller = value ? value->controller.get() : nullptr;
  const SuperNodeKey key{folderId, kFolderType};
  const SuperTreeNode* node = controller ? controller->nodePtr(key) : nullptr;
  if (!node) return false;
  for (auto parent = node->parentKey(); parent;
       parent = controller->nodePtr(*parent) ? controller->nodePtr(*parent)->parentKey() : std::nullopt) {
    if (const SuperTreeNode* above = controller->nodePtr(*parent); above && !above->isExpanded)
      controller->toggleExpanded(*parent);
  }
  controller->selectNode(key);
  if (const std::optional<SuperTreeNode> selected = controller->getNode(key)) setSelectedNode(*selected);
  return true;
}

// There is one tree state per tenant id.
const platform::AsyncNotifierProviderFamily<DocumentTreeUi, int64_t> documentTreeUiProvider(
    platform::ProviderOptions{.name = "documentTreeUiProvider", .keepAlive = true});

QString documentTreeLoadFailedText(const AppLocalizations& l10n) {
  // The same message in four languages; `localizedText` chooses the one for `l10n`.
  return localizedText(l10n, "Der Dokumentenbaum konnte nicht geladen werden.",
                       "The document tree could not be loaded.",
                       "L’arborescence des documents n’a pas pu être chargée.",
                       "Non è stato possibile caricare l’albero dei documenti.");
}

void reloadDocumentTree(platform::ProviderContainer& container, int64_t tenantId) {
  // The folders are invalidated before the tree, because the tree's build awaits the folders
  // provider for its data.
  container.invalidate(foldersByTenantProvider(tenantId));
  container.invalidate(documentTreeUiProvider(tenantId));
}

const platform::ProviderFamily<std::optional<ResultViewKey>, int64_t> documentSelectedGroupKeyProvider(
    [](platform::Ref& ref, const int64_t& tenantId) -> std::optional<ResultViewKey> {
      const auto tree = ref.watch(documentTreeUiProvider(tenantId));
      const DocumentTreeUiState* value = tree.valueOrNull();
      // Only a selected folder gives a result view key; tenant selections and empty states give
      // nullopt. A missing root-folder id is passed on as 0.
      if (!value || !value->selectedNodeId || value->selectedNodeType != DocumentTreeNodeType::folder)
        return std::nullopt;
      return ResultViewKey::fromDrawer(tenantId, *value->selectedNodeId,
                                       value->selectedRootFolderId.value_or(0), {},
                                       value->selectedNodeTitle.value_or(QString()), ResultNodeType::folder);
    },
    platform::ProviderOptions{.name = "documentSelectedGroupKeyProvider"});

}  // namespace velmora
