#pragma once

#include <QWidget>

#include <functional>

namespace velmora {

class SplitHandle;

// A 10 px strip along a vertical axis (a column edge; 10 px high along a horizontal axis) that
// reports, while dragged, the position the pointer asks for: the position at the start of the drag
// plus the movement since.
class PerfectSplitter : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kThickness = 10;

  // startPosition: asked at the press, e.g. the current width of the panel before the edge.
  PerfectSplitter(Qt::Orientation axis, std::function<double()> startPosition,
                  std::function<void(double)> onPositionChanged, QWidget* parent = nullptr);

  bool isDragging() const { return dragging_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  double along(const QPointF& global) const;
  Qt::Orientation axis_;
  std::function<double()> startPosition_;
  std::function<void(double)> onPositionChanged_;
  SplitHandle* handle_;
  bool dragging_ = false;
  double startValue_ = 0;
  double pressAt_ = 0;
};

}  // namespace velmora
