#pragma once

#include <QWidget>

#include "shared/theme/typography.h"

namespace velmora {

// Text in a given style, wrapped to at most `maxLines` lines, the last one ending in an ellipsis
// when the text does not fit. Colour: the style's colour, else the palette's window text. A style
// in the theme's own text colour keeps to the theme's text colour across a theme switch.
class ElidedLabel : public QWidget {
  Q_OBJECT
 public:
  explicit ElidedLabel(const QString& text = {}, int maxLines = 1, QWidget* parent = nullptr);

  void setText(const QString& text);
  QString text() const { return text_; }
  void setMaxLines(int lines);
  int maxLines() const { return maxLines_; }
  void setTextStyle(const TextStyle& style);
  const TextStyle& textStyle() const { return style_; }
  void setColor(const QColor& color);

  // The lines as drawn at the current width (the last one elided when needed).
  QStringList visibleLines() const;
  QStringList visibleLines(int width) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double lineHeight() const;

  QString text_;
  int maxLines_ = 1;
  TextStyle style_;
  bool themeInk_ = false;  // the style's colour is the theme's text colour
  QColor color_;
};

}  // namespace velmora
