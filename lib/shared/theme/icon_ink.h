#pragma once

#include <QColor>

namespace velmora {

// While one lives (on this thread), icons of `AppIcons` without a colour of their own draw in its
// colour instead of the theme's onSurface: the application style sets it to a button's text colour
// while it draws the label of a button with a coloured fill, so the icon stands out from the fill
// as the text does.
class IconInk {
 public:
  explicit IconInk(const QColor& color);
  ~IconInk();
  IconInk(const IconInk&) = delete;
  IconInk& operator=(const IconInk&) = delete;

  // The colour in force; invalid when none is.
  static QColor current();

 private:
  QColor previous_;
};

}  // namespace velmora
