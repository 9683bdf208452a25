#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>
#include <QStringList>

#include "modules/documents/models/document_model.h"

#include "platform/state/consumer_binding.h"
#include "shared/controls/super_context_menu/models/super_context_menu_action.h"
#include "shared/controls/super_treeview/models/super_tree_node.h"
#include "shared/controls/super_treeview/tree_drawer.h"

class QMimeData;

namespace velmora {

class AppLocalizations;
class SuperCommandBarController;
class SuperTreeviewController;

enum class DocumentTreeContextMenuAction {
  newFolder = 0,
  renameFolder = 1,
  importFolder = 2,
  exportFolder = 3,
  toggleWebInternal = 4,
  toggleWebPublic = 5,
  manageTemplates = 6,
  permissions = 7,
  shareWithTenants = 8,
  deleteFolder = 9,
};


// The commands of the drawer and of the tree's context menu. Each asks what it needs first (a
// name, a confirmation) and then runs the folder or document command.
class DocumentDrawerCoordinator {
 public:
  static QCoro::Task<void> addFolder(QWidget* context, platform::ProviderContainer* container,
                                     int64_t tenantId, std::optional<SuperTreeNode> selected);
  static QCoro::Task<void> renameFolder(QWidget* context, platform::ProviderContainer* container,
                                        std::optional<SuperTreeNode> selected);
  static QCoro::Task<void> deleteFolder(QWidget* context, platform::ProviderContainer* container,
                                        std::optional<SuperTreeNode> selected);
  // A folder node dropped on another node of the tree.
  static QCoro::Task<void> handleNodeMoved(QWidget* context, platform::ProviderContainer* container,
                                           SuperTreeNode moved, SuperTreeNode target);
  // A document of the list dropped on a folder node.
  static QCoro::Task<void> moveDocumentToFolder(QWidget* context, platform::ProviderContainer* container,
                                                int64_t tenantId, DocumentModel document,
                                                SuperTreeNode target);
  // The confirmation texts, for the dialogs and their tests.
  static QString deleteFolderMessage(const AppLocalizations& l10n, const QString& name);
  static QString moveFolderMessage(const AppLocalizations& l10n, const QString& name,
                                   const SuperTreeNode& target);
};

// The entries of the tree's context menu for a node.
QList<SuperContextMenuAction<DocumentTreeContextMenuAction>> documentTreeContextActions(
    const AppLocalizations& l10n, const SuperTreeNode& node, bool desktopLayout, int64_t activeTenantId);

// The drawer of the documents tab: the tenant's tree of tenants and folders.
class DocumentDrawer : public TreeDrawer {
  Q_OBJECT
 public:
  explicit DocumentDrawer(platform::ProviderContainer* container, QWidget* parent = nullptr);

 private:
  void refresh();
  void registerCallbacks(std::shared_ptr<SuperCommandBarController> controller, int64_t tenantId);
  void externalDrop(const QMimeData* mime, const SuperTreeNode& target);

  platform::ProviderContainer* container_;
  std::shared_ptr<SuperTreeviewController> shownController_;
  std::weak_ptr<SuperCommandBarController> registeredBar_;
  int64_t tenantId_ = 0;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
