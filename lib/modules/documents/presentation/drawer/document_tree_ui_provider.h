#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "core/results/result_view_key.h"
#include "modules/documents/models/document_folder.h"
#include "modules/documents/models/document_tree_node_type.h"
#include "platform/state/notifier_provider.h"
#include "platform/state/providers.h"
#include "shared/controls/super_treeview/controller/super_treeview_controller.h"

namespace velmora {

// A tenant in the document tree: the active one and those whose shared roots are delivered.
struct TenantInfo {
  int64_t tenantId = 0;
  QString tenantName;
  bool isActive = false;
  bool operator==(const TenantInfo&) const = default;
};

// The document tree of a tenant and what is selected in it.
struct DocumentTreeUiState {
  std::shared_ptr<SuperTreeviewController> controller;
  std::optional<int64_t> selectedNodeId;
  std::optional<int64_t> selectedRootFolderId;
  std::optional<QString> selectedNodeTitle;
  std::optional<DocumentTreeNodeType> selectedNodeType;

  bool operator==(const DocumentTreeUiState&) const = default;
};

class AppLocalizations;

// Folders and tenants as nodes of the tree control.
class DocumentTreeviewMapper {
 public:
  static constexpr char32_t kFolderIcon = 0xE2A3;
  static constexpr char32_t kTenantIcon = 0xF04CD;

  // A folder below the folder of its parent id, or below its tenant's node for a root folder. The
  // node's data holds the folder (see folderOf).
  static SuperTreeNode mapDocumentFolderToTreeNode(const DocumentFolder& folder);
  static SuperTreeNode mapTenantToTreeNode(const TenantInfo& tenant);
  // The tenants of the folders, the active one first, the others in the order of their first
  // folder.
  static std::vector<TenantInfo> uniqueTenants(const std::vector<DocumentFolder>& folders,
                                               int64_t activeTenantId);
  // The tenant nodes, then the folder nodes in list order, read from the list handed over (which
  // the source keeps alive): a folder node's record is made only when the tree asks for it, and
  // refers to its folder in that list instead of holding a copy.
  static std::unique_ptr<SuperTreeNodeSource> buildNodes(
      std::shared_ptr<const std::vector<DocumentFolder>> folders, int64_t activeTenantId);
  // The same over a copy of the folders.
  static std::unique_ptr<SuperTreeNodeSource> buildNodes(const std::vector<DocumentFolder>& folders,
                                                         int64_t activeTenantId);
  // The folder behind a folder node; null for any other node.
  static const DocumentFolder* folderOf(const SuperTreeNode& node);
};

// The tree of the tenant's folders, rebuilt whenever the folder store changes; the selection
// survives a rebuild (the nearest surviving ancestor of a removed node is taken). Kept until
// logout.
class DocumentTreeUi : public platform::AsyncNotifier<DocumentTreeUiState> {
 public:
  explicit DocumentTreeUi(int64_t tenantId) : tenantId_(tenantId) {}
  QCoro::Task<DocumentTreeUiState> build() override;

  void addFolderNode(const DocumentFolder& folder);
  void updateFolderNode(const DocumentFolder& folder);
  void moveFolderNode(const DocumentFolder& folder, std::optional<int64_t> newParentId);
  void deleteFolderNode(const DocumentFolder& folder);
  // Stores the node as the selection; a changed selection clears the tenant's list selection.
  void setSelectedNode(const SuperTreeNode& node);
  // Selects the folder in the tree, opening the way down to it; false when the tree has no such
  // folder.
  bool revealFolder(int64_t folderId);

  // The selection of the tree after a rebuild: the previous selection when it still exists and
  // is not a root, else its nearest ancestor (as the previous tree recorded them) that exists
  // and has a parent; none when there is none.
  static std::optional<SuperNodeKey> keptSelection(const SuperTreeviewController* previous,
                                                   const std::optional<SuperNodeKey>& selected,
                                                   const SuperTreeviewController& next);

 private:
  DocumentTreeUiState stateFromController(std::shared_ptr<SuperTreeviewController> controller) const;
  void publish(const std::shared_ptr<SuperTreeviewController>& controller, bool clearListSelection);
  void clearListSelection();

  int64_t tenantId_;
};

extern const platform::AsyncNotifierProviderFamily<DocumentTreeUi, int64_t> documentTreeUiProvider;

// Loads the tenant's folders again and builds the tree from them (the button of a view whose
// tree could not be loaded).
void reloadDocumentTree(platform::ProviderContainer& container, int64_t tenantId);
// What the tree and the list beside it say while the tree could not be loaded.
QString documentTreeLoadFailedText(const AppLocalizations& l10n);

// The list key of the folder selected in the tenant's tree; none when nothing or a tenant is
// selected.
extern const platform::ProviderFamily<std::optional<ResultViewKey>, int64_t> documentSelectedGroupKeyProvider;

}  // namespace velmora
