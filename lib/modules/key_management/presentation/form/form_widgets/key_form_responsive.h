#pragma once

#include <vector>

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QGridLayout;

namespace velmora {

// One cell of the form grid: a label and its input; a full-width item takes a row of its own.
struct ResponsiveFieldItem {
  QString label;
  QWidget* child = nullptr;
  bool fullWidth = false;
};

// Lays labelled fields out in one to four columns, as many as fit columns of at least 320 with
// gaps of 16. Labels stand above their inputs with one column and beside them otherwise.
class ResponsiveFormGrid : public QWidget {
  Q_OBJECT
 public:
  ResponsiveFormGrid(QList<ResponsiveFieldItem> items, bool endAlignLastRow, QWidget* parent = nullptr);

  static int columnsForWidth(double width);
  // The items of each row (their positions in the list) for `columns` columns.
  static std::vector<std::vector<int>> buildRows(const std::vector<bool>& fullWidth, int columns);

  int columns() const { return columns_; }
  // The grid column an item starts in, and its row; for tests and layout checks.
  QPoint cellOf(QWidget* child) const;
  // Sets the label of the item holding `child` (a language switch).
  void setLabel(QWidget* child, const QString& label);

 // As narrow as one column allows, whatever the columns now: given less, the grid goes down to
  // fewer columns instead of holding its pane wider than it is.
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void relayout(int columns);

  QList<ResponsiveFieldItem> items_;
  bool endAlignLastRow_;
  int columns_ = 0;
  QGridLayout* grid_ = nullptr;
  QList<QPointer<QWidget>> cells_;
  QList<QPoint> positions_;
};

// The side padding of a pane's column, narrowed from kFull down to kNarrow where the pane has no
// room for its content with the full padding beside it: a narrow pane shows its content whole
// instead of scrolling sideways for a few pixels.
struct NarrowingSidePadding {
  static constexpr int kFull = 16;
  static constexpr int kNarrow = 4;
  // What the column's content needs, without its side margins.
  static int contentMinimumWidth(const QBoxLayout& column);
  // The pane's least width: its content with the narrow padding.
  static int minimumWidth(const QBoxLayout& column) { return contentMinimumWidth(column) + 2 * kNarrow; }
  // Sets the column's side margins for a pane `width` wide.
  static void fit(QBoxLayout& column, int width);
};

}  // namespace velmora
