#include <QFontDatabase>
#include <QRawFont>
#include <QSet>
#include <gtest/gtest.h>

#include "shared/theme/app_fonts.h"
#include "shared/theme/app_icons.h"

using namespace velmora;

namespace {

TEST(AppIconsTest, EveryRegisteredIconHasAGlyphInItsBundledFont) {
  ASSERT_TRUE(AppFonts::ensureLoaded());
  QSet<std::uint32_t> seen;
  for (const IconGlyph& g : AppIcons::table()) {
    SCOPED_TRACE(testing::Message() << std::hex << "0x" << g.codePoint << " " << g.name);
    EXPECT_FALSE(seen.contains(g.codePoint)) << "listed twice";
    seen.insert(g.codePoint);
    const QRawFont raw = QRawFont::fromFont(AppIcons::font(g.font, 24));
    ASSERT_TRUE(raw.isValid());
    EXPECT_TRUE(raw.supportsCharacter(static_cast<char32_t>(g.glyph)));
  }
}

TEST(AppIconsTest, IconsThePagesNameAreRegistered) {
  // A sample across both ranges: the shell, messages, dialogs, pickers and modules.
  for (std::uint32_t cp : {0xE16Au, 0xE33Du, 0xE15Au, 0xF02A0u, 0xE238u, 0xE156u, 0xE356u, 0xE353u, 0xE6BDu,
                           0xE6BEu, 0xE047u, 0xE03Au, 0xF0624u, 0xF052Bu, 0xF06BBu, 0xF072Bu, 0xF0536u}) {
    EXPECT_TRUE(AppIcons::lookup(cp).has_value()) << std::hex << cp;
    EXPECT_FALSE(AppIcons::icon(cp).isNull()) << std::hex << cp;
  }
}

TEST(AppIconsTest, UnknownCodePointGivesNoIcon) {
  EXPECT_FALSE(AppIcons::lookup(0x1234).has_value());
  EXPECT_TRUE(AppIcons::icon(0x1234).isNull());
  EXPECT_TRUE(AppIcons::pixmap(0x1234, 16, Qt::black).isNull());
}

TEST(AppIconsTest, PixmapDrawsTheGlyphInTheGivenColour) {
  const QImage img = AppIcons::pixmap(0xE16A, 24, QColor(255, 0, 0)).toImage();
  ASSERT_EQ(img.size(), QSize(24, 24));
  int red = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      if (c.alpha() > 128 && c.red() > 200 && c.green() < 50) ++red;
    }
  EXPECT_GT(red, 20);
}

}  // namespace
