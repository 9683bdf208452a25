#pragma once

#include <QTimer>
#include <QWidget>

namespace velmora {

// A thin bar for work of unknown length: a segment in the theme's primary colour slides along a
// pale track of the same colour. It moves only while visible, one step per frame, and a step
// repaints the bar alone: its painting is a few filled rectangles, so a long wait costs the
// interface next to nothing.
class LinearProgressIndicator : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kFrameMs = 40;        // 25 frames a second
  static constexpr int kStepsPerSweep = 40;  // the segment crosses the bar in 1.6 s

  explicit LinearProgressIndicator(int height = 4, QWidget* parent = nullptr);

  // The next frame: the segment one step further, wrapping after a sweep. The frame timer calls it.
  void advance();
  int step() const { return step_; }
  // Whether the frames run (only while the bar is visible).
  bool isAnimating() const { return frames_.isActive(); }
  // The segment's rectangle in the current frame, in the bar's coordinates.
  QRect segmentRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  int step_ = 0;
  QTimer frames_;
};

}  // namespace velmora
