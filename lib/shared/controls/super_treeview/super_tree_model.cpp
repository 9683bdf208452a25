/*
 * Adapts a SuperTreeviewController's tree to a one-column QAbstractItemModel. Rows come from the
 * controller's shown roots and shown children, and each index carries the controller's Entry
 * pointer as its internal pointer. Controller signals drive model resets and per-node dataChanged,
 * and resetting_ keeps beginResetModel and endResetModel paired. Check changes go back to the
 * controller through setData, which then emits checkToggled. Drag data holds only a node's id and
 * type: mimeData writes them and keyFromMimeData reads them back.
 */
#include "shared/controls/super_treeview/super_tree_model.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

#include "core/utils/server_text.h"

namespace velmora {

SuperTreeModel::SuperTreeModel(SuperTreeviewController* controller, QObject* parent)
    : QAbstractItemModel(parent), controller_(controller) {
  Q_ASSERT(controller);
  // Repeated about-to-change signals open only one reset. The flag lets the matching
  // structureChanged close it, and a structureChanged with no open reset is dropped.
  connect(controller, &SuperTreeviewController::structureAboutToChange, this, [this] {
    if (resetting_) return;
    resetting_ = true;
    beginResetModel();
  });
  connect(controller, &SuperTreeviewController::structureChanged, this, [this] {
    if (!resetting_) return;
    resetting_ = false;
    endResetModel();
  });
  connect(controller, &SuperTreeviewController::nodeChanged, this, [this](const SuperNodeKey& key) {
    // During a reset, views must not get dataChanged for indexes that may be stale. The reset
    // repaints every row anyway.
    if (resetting_) return;
    const QModelIndex index = indexForKey(key);
    if (index.isValid()) emit dataChanged(index, index);
  });
  // Once the controller is gone, controller_ reads null, so after this reset every method returns
  // empty or invalid results.
  connect(controller, &QObject::destroyed, this, [this] {
    beginResetModel();
    endResetModel();
  });
}

void SuperTreeModel::setCheckable(bool checkable) {
  // Checkability changes the flags and CheckStateRole of every row, hence a full reset. Setting
  // the same value does nothing.
  if (checkable_ == checkable) return;
  beginResetModel();
  checkable_ = checkable;
  endResetModel();
}

std::span<SuperTreeModel::Entry* const> SuperTreeModel::rowsUnder(const QModelIndex& parent) const {
  if (!controller_) return {};
  // Top-level rows are the controller's shownRoots_. Under a valid parent, the rows are the shown
  // children of that parent's entry.
  if (!parent.isValid()) return controller_->shownRoots_;
  return controller_->shownChildrenOf(entryOf(parent));
}

const SuperTreeNode* SuperTreeModel::nodeAt(const QModelIndex& index) const {
  // An index from another model carries a pointer that is not an Entry, so it is rejected before
  // entryOf casts it.
  if (!index.isValid() || index.model() != this || !controller_) return nullptr;
  return &controller_->recordOf(entryOf(index));
}

QModelIndex SuperTreeModel::indexForKey(const SuperNodeKey& key) const {
  if (!controller_) return {};
  Entry* entry = controller_->find(key);
  // A key with no entry, or with an entry that is not attached, yields an invalid index, and the
  // constructor's nodeChanged handler then emits nothing.
  if (!entry || !entry->attached) return {};
  return createIndex(entry->row, 0, entry);
}

// Counts parent links up to a root: a root gives 0, a child of a root gives 1, and an invalid
// index gives 0.
int SuperTreeModel::depthOf(const QModelIndex& index) const {
  int depth = 0;
  for (const Entry* entry = index.isValid() ? entryOf(index) : nullptr; entry && entry->parent;
       entry = entry->parent)
    ++depth;
  return depth;
}

QModelIndex SuperTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0 || (parent.isValid() && parent.column() != 0)) return {};
  const auto rows = rowsUnder(parent);
  // A row past the shown list is invalid: for example, row 3 under a parent with three shown
  // children.
  if (row >= static_cast<int>(rows.size())) return {};
  return createIndex(row, 0, rows[static_cast<size_t>(row)]);
}

QModelIndex SuperTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid() || !controller_) return {};
  Entry* parentEntry = entryOf(child)->parent;
  if (!parentEntry) return {};
  // The entry's stored row is used as the parent's row, so it has to match the parent's position
  // among its siblings for views to map it back.
  return createIndex(parentEntry->row, 0, parentEntry);
}

int SuperTreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() && parent.column() != 0) return 0;
  return static_cast<int>(rowsUnder(parent).size());
}

int SuperTreeModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid() && parent.column() != 0) return 0;
  return 1;
}

bool SuperTreeModel::hasChildren(const QModelIndex& parent) const {
  return rowCount(parent) > 0;
}

QVariant SuperTreeModel::data(const QModelIndex& index, int role) const {
  const SuperTreeNode* node = nodeAt(index);
  if (!node) return {};
  switch (role) {
    case Qt::DisplayRole:
      // What a view lays out of a name from the server (type-ahead too): its shown beginning.
      return shownServerText(node->title);
    case Qt::ToolTipRole:
      return serverToolTip(node->title);
    case Qt::CheckStateRole:
      // Without check boxes the role returns nothing, so views draw no box.
      if (!checkable_) return {};
      return node->isChecked ? Qt::Checked : Qt::Unchecked;
    case NodeIdRole:
      return QVariant::fromValue<qint64>(node->id);
    case NodeTypeRole:
      return node->type;
    case SelectedRole:
      return node->isSelected;
    case ExpandedRole:
      return node->isExpanded;
    case HasChildrenRole:
      return node->hasChildren();
    case SelectableRole:
      return node->isSelectable;
    default:
      return {};
  }
}

bool SuperTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const SuperTreeNode* node = nodeAt(index);
  if (!node || role != Qt::CheckStateRole || !checkable_) return false;
  // Any value other than Qt::Checked, including Qt::PartiallyChecked, counts as unchecked.
  const bool checked = value.toInt() == Qt::Checked;
  const SuperNodeKey key = node->key();
  // The controller applies the change. The model emits no dataChanged here itself.
  controller_->toggleCheckedRecursive(key, checked);
  emit checkToggled(key, checked);
  return true;
}

Qt::ItemFlags SuperTreeModel::flags(const QModelIndex& index) const {
  const SuperTreeNode* node = nodeAt(index);
  if (!node) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled;
  if (node->isSelectable) flags |= Qt::ItemIsSelectable;
  if (checkable_) flags |= Qt::ItemIsUserCheckable;
  // When dragging is on, each row is both a drag source and a drop target.
  if (dragEnabled_) flags |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
  return flags;
}

QStringList SuperTreeModel::mimeTypes() const {
  return {QString::fromLatin1(kMimeType)};
}

QMimeData* SuperTreeModel::mimeData(const QModelIndexList& indexes) const {
  // Only the first index is encoded. The payload is the id as qint64 followed by the type as
  // qint32, the order keyFromMimeData reads back.
  const SuperTreeNode* node = indexes.isEmpty() ? nullptr : nodeAt(indexes.first());
  if (!node) return nullptr;
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out << static_cast<qint64>(node->id) << static_cast<qint32>(node->type);
  auto* mime = new QMimeData;
  mime->setData(QString::fromLatin1(kMimeType), bytes);
  return mime;
}

std::optional<SuperNodeKey> SuperTreeModel::keyFromMimeData(const QMimeData* data) {
  if (!data || !data->hasFormat(QString::fromLatin1(kMimeType))) return std::nullopt;
  QDataStream in(data->data(QString::fromLatin1(kMimeType)));
  qint64 id = 0;
  qint32 type = 0;
  in >> id >> type;
  // A short or truncated payload leaves the stream not Ok, so it yields no key rather than a
  // partly read one.
  if (in.status() != QDataStream::Ok) return std::nullopt;
  return SuperNodeKey{id, type};
}

}  // namespace velmora
