#pragma once

#include <QAbstractListModel>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QListView>
#include <QSignalBlocker>

#include <utility>
#include <vector>

namespace velmora {

// A list model over plain rows that compare by value. A new list of the same length repaints the
// rows in place (the view keeps its current row and scroll position); another length resets.
template <class Row>
class KeyRowListModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  void setRows(std::vector<Row> rows) {
    if (rows == rows_) return;
    if (rows.size() == rows_.size()) {
      rows_ = std::move(rows);
      if (!rows_.empty()) emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1));
      return;
    }
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
  }

  const Row* rowAt(int row) const {
    return row >= 0 && row < static_cast<int>(rows_.size()) ? &rows_[static_cast<size_t>(row)] : nullptr;
  }

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }

 private:
  std::vector<Row> rows_;
};

// Makes `row` the list's current and selected row (-1: none) without reporting a selection, so a
// list that follows its state does not select again.
inline void showKeyListRow(QListView* list, int row) {
  const QSignalBlocker block(list->selectionModel());
  if (row >= 0) {
    list->selectionModel()->setCurrentIndex(list->model()->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect);
  } else {
    list->selectionModel()->clearSelection();
    list->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  }
}

// The row a context-menu event on the list is for (the current row for the menu key, else the row
// under the pointer) and the global point to open the menu at.
inline std::pair<QModelIndex, QPoint> keyListMenuTarget(QListView* list, const QContextMenuEvent* event) {
  if (event->reason() == QContextMenuEvent::Keyboard) {
    const QModelIndex index = list->currentIndex();
    return {index, list->viewport()->mapToGlobal(list->visualRect(index).center())};
  }
  return {list->indexAt(list->viewport()->mapFromGlobal(event->globalPos())), event->globalPos()};
}

}  // namespace velmora
