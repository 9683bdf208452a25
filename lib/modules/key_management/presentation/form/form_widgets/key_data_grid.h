#pragma once

#include <functional>

#include <QAbstractTableModel>
#include <QTableView>

namespace velmora {

// One column of a key grid: its title and a fixed width (0: shares the rest).
struct KeyGridColumn {
  QString name;
  QString title;
  int width = 0;
};

// The read-only table model of a key grid: the cells come from one function per row and role.
class KeyGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using CellFunction = std::function<QVariant(int row, int column, int role)>;
  explicit KeyGridModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  void setColumns(QList<KeyGridColumn> columns);
  void setRows(int count, CellFunction cell);
  const QList<KeyGridColumn>& columns() const { return columns_; }

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QList<KeyGridColumn> columns_;
  int rows_ = 0;
  CellFunction cell_;
};

// The common look of the key grids: rows 32 high, a header 34 high, horizontal lines, fixed
// columns and the others sharing the rest, every second row on the container colour, keys move
// by row. It is as high as its rows (no scrolling of its own) unless a maximum is set.
class KeyDataGrid : public QTableView {
  Q_OBJECT
 public:
  explicit KeyDataGrid(bool selectableRows, QWidget* parent = nullptr);
  KeyGridModel* gridModel() const { return model_; }
  void setColumns(QList<KeyGridColumn> columns);
  void setRows(int count, KeyGridModel::CellFunction cell);
  // At most this many rows tall (then it scrolls); 0: all rows.
  void setMaximumVisibleRows(int rows);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 signals:
  // A body row was activated by a tap or Enter.
  void rowChosen(int row);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyColours();
  // Fits the columns into the width: where the set widths do not fit, the fixed columns give up
  // width down to what their titles need, so every column stays in view and readable.
  void fitColumns();
  void updateHeight();
  KeyGridModel* model_;
  int maxRows_ = 0;
};

}  // namespace velmora
