/*
 * Declares a QLayout that wraps its items into runs and reports height-for-width, so a parent can
 * size it by the width it gives. Added items become owned by the layout.
 */
#pragma once

#include <QLayout>
#include <QList>

namespace velmora {

// Lays its items out in rows, wrapping to a new run when a row is full ("wrap").
class FlowLayout : public QLayout {
 public:
  // spacing separates items within a run, runSpacing separates runs; alignment is read only for
  // AlignRight and AlignHCenter, and anything else aligns left.
  explicit FlowLayout(QWidget* parent = nullptr, int spacing = 8, int runSpacing = 4,
                      Qt::Alignment alignment = Qt::AlignLeft);
  ~FlowLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  // Claims no extra space in either direction; items keep their size hints.
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

  int spacingBetween() const { return spacing_; }
  int runSpacing() const { return runSpacing_; }

 private:
  int doLayout(const QRect& rect, bool apply) const;

  QList<QLayoutItem*> items_;
  int spacing_;
  int runSpacing_;
  Qt::Alignment alignment_;
};

}  // namespace velmora
