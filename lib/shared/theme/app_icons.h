#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <cstdint>
#include <optional>
#include <vector>

class QPainter;

namespace velmora {

enum class IconFont {
  materialIcons,   // Google's Material Icons font
  communityIcons,  // the community Material Design Icons font
};

// One icon: the Material code point the pages name, the bundled font and the glyph drawn for it.
struct IconGlyph {
  std::uint32_t codePoint = 0;
  IconFont font = IconFont::materialIcons;
  std::uint32_t glyph = 0;
  const char* name = "";
};

// The one registry of icons. Pages name icons by their Material code point (0xE16A is "close");
// the registry maps each to a glyph of a bundled icon font.
class AppIcons {
 public:
  static std::optional<IconGlyph> lookup(std::uint32_t codePoint);
  static const std::vector<IconGlyph>& table();

  static QString fontFamily(IconFont font);
  static QFont font(IconFont font, int pixelSize);

  // An icon that draws the glyph at any size. An invalid `color` means the current theme's
  // onSurface colour at the time of painting; the disabled mode draws at 38 % opacity.
  // An unknown code point gives a null icon.
  static QIcon icon(std::uint32_t codePoint, const QColor& color = QColor());
  // The same for a glyph the pages do not name by code point (the window buttons' marks).
  static QIcon icon(const IconGlyph& glyph, const QColor& color = QColor());
  static QPixmap pixmap(std::uint32_t codePoint, int size, const QColor& color, qreal devicePixelRatio = 1.0);
  // Draws the glyph centred in `rect` at `size` logical pixels.
  static void paint(QPainter& painter, const QRectF& rect, std::uint32_t codePoint, const QColor& color,
                    int size);
};

}  // namespace velmora
