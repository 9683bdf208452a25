#pragma once

#include <QProxyStyle>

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

}  // namespace velmora
