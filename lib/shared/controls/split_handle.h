#pragma once

#include <QWidget>

namespace velmora {

// The grip drawn on a splitter: a fully rounded 2 x 32 pill (32 x 2 when horizontal) in the outline
// colour at 95 % opacity, centred in its parent.
class SplitHandle : public QWidget {
  Q_OBJECT
 public:
  explicit SplitHandle(Qt::Orientation axis, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Qt::Orientation axis_;
};

}  // namespace velmora
