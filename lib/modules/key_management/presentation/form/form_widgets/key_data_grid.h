#pragma once

#include <functional>

#include <QAbstractTableModel>
#include <QFont>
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
  // The font of the column titles.
  static QFont titleFont();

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
// by row. It is as high as its rows up to a maximum and scrolls its rows itself beyond it: every
// row has the same fixed height and nothing is measured by its content, so a grid of a hundred
// thousand rows lays out and paints as quickly as one of ten.
class KeyDataGrid : public QTableView {
  Q_OBJECT
 public:
  explicit KeyDataGrid(bool selectableRows, QWidget* parent = nullptr);
  KeyGridModel* gridModel() const { return model_; }
  void setColumns(QList<KeyGridColumn> columns);
  void setRows(int count, KeyGridModel::CellFunction cell);
  // At most this many rows tall (then it scrolls); 0: kDefaultMaximumRows.
  void setMaximumVisibleRows(int rows);
  int maximumVisibleRows() const;
  // Whether the fixed widths hold whatever the width: the other columns then share what is left,
  // each at least as wide as its title and as its texts of ordinary length (longer ones cut with
  // an ellipsis where the rest does not hold them), and the grid scrolls sideways when they do not
  // fit. Otherwise (the default) the fixed columns give way down to
  // their titles, and where the columns still do not fit with each of the others as wide as its
  // title, the grid scrolls sideways too.
  void setFixedWidthsHold(bool hold);
  static constexpr int kDefaultMaximumRows = 20;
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
  void applyColumnModes();
  void updateHeight();
  // Lays the rows out now instead of on the next turn of the event loop.
  void layOutItemsNow();
  // How wide each column's texts are (of the first kMeasuredRows rows, with the cell's padding);
  // 0 for the fixed columns.
  void measureTexts();
  static constexpr int kMeasuredRows = 200;
  // The widest a text of ordinary length needs, with its cell's padding: a longer one does not
  // widen its column beyond what the grid has room for.
  static constexpr int kOrdinaryTextWidth = 220;
  QList<int> textWidths_;
  KeyGridModel* model_;
  int maxRows_ = 0;
  bool fixedWidthsHold_ = false;
};

}  // namespace velmora
