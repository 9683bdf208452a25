#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

namespace velmora {

// A picture in a pan-and-zoom viewer: it starts fitted and centred; the wheel zooms around the
// pointer, a drag with the left button pans, and the keys + and - zoom around the centre, 0 fits
// it again, the arrows pan. The zoom stays between a tenth of the fitted size and twenty times
// the picture's own size.
class ZoomableImageView : public QWidget {
  Q_OBJECT
 public:
  explicit ZoomableImageView(QWidget* parent = nullptr);

  void setImage(const QImage& image);
  const QImage& image() const { return image_; }

  // Pixels of the widget per pixel of the picture.
  qreal scale() const { return scale_; }
  // Where the picture's top-left corner lies in the widget.
  QPointF offset() const { return offset_; }
  bool isFitted() const { return fitted_; }

  void zoomBy(qreal factor, QPointF anchor);
  void fit();

  QSize sizeHint() const override { return {320, 240}; }

 signals:
  void viewChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  qreal fitScale() const;
  void panBy(QPointF delta);

  QImage image_;
  qreal scale_ = 1.0;
  QPointF offset_;
  bool fitted_ = true;
  bool dragging_ = false;
  QPointF dragStart_;
};

}  // namespace velmora
