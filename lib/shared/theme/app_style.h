#pragma once

#include <QPointer>
#include <QProxyStyle>
#include <QWidget>

class QStyleOptionSlider;

namespace velmora {

// The application's style: Fusion, with the themed looks of text fields, button variants (the
// "variant" and "density" properties of `ButtonVariant`) and tool tips painted from the theme in
// force. Colours are read when painting, so a theme switch needs a new palette and a repaint, not a
// re-polish of every widget of the application. Where the keyboard is shows as a ring in the
// theme's highlight colour once the keyboard has moved the focus in a window.
class AppStyle : public QProxyStyle {
 public:
  AppStyle();

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                         const QWidget* widget) const override;
  QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
  using QProxyStyle::polish;
  void polish(QWidget* widget) override;

 private:
  void drawScrollBar(const QStyleOptionSlider& bar, QPainter* painter, const QWidget* widget) const;
};

// That ring on a control whose own painting does not show the focus (a scroll area, a flat field
// inside a box of its owner): while `target` has the focus, the style's ring lies over `frame`
// (the target itself unless told otherwise). The ring is a child of the frame, above its other
// children, and lets the mouse through.
class FocusRing : public QWidget {
 public:
  static FocusRing* attach(QWidget* target, QWidget* frame = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  FocusRing(QWidget* target, QWidget* frame);
  void follow();

  QPointer<QWidget> target_;
};

}  // namespace velmora
