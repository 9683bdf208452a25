#pragma once

#include <QAbstractListModel>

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

}  // namespace velmora
