#pragma once

#include "shared/controls/super_treeview/controller/super_treeview_controller.h"

#include <QAbstractItemModel>
#include <QPointer>

namespace velmora {

// Presents a tree controller to Qt's item views. The controller stays the owner of the nodes and of
// selection, expansion and check marks; the model only mirrors them. Each index points at the
// controller's entry of the node, so indexes are unique per node.
class SuperTreeModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  enum Role {
    NodeIdRole = Qt::UserRole + 1,
    NodeTypeRole,
    SelectedRole,
    ExpandedRole,
    HasChildrenRole,
    SelectableRole,
  };
  static constexpr const char* kMimeType = "application/x-velmora-tree-node";

  explicit SuperTreeModel(SuperTreeviewController* controller, QObject* parent = nullptr);

  SuperTreeviewController* controller() const { return controller_; }
  void setCheckable(bool checkable);
  bool isCheckable() const { return checkable_; }
  void setDragEnabled(bool enabled) { dragEnabled_ = enabled; }

  const SuperTreeNode* nodeAt(const QModelIndex& index) const;
  QModelIndex indexForKey(const SuperNodeKey& key) const;
  int depthOf(const QModelIndex& index) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
  static std::optional<SuperNodeKey> keyFromMimeData(const QMimeData* data);

 signals:
  // A check box was changed through the model (after the controller applied it).
  void checkToggled(const velmora::SuperNodeKey& key, bool value);

 private:
  using Entry = SuperTreeviewController::Entry;
  static Entry* entryOf(const QModelIndex& index) { return static_cast<Entry*>(index.internalPointer()); }
  std::span<Entry* const> rowsUnder(const QModelIndex& parent) const;

  QPointer<SuperTreeviewController> controller_;
  bool checkable_ = false;
  bool dragEnabled_ = false;
  bool resetting_ = false;
};

}  // namespace velmora
