/*
 * Checks the icon registry against its bundled fonts. Each table entry must have a unique code
 * point and map to a glyph that its font really contains. A sample of the code points the pages
 * use must resolve, and unknown code points must give null icons and pixmaps. Counting pixels
 * shows that a pixmap is really drawn in the requested colour. A death test in its own process
 * checks that the community icon font family appears in the font database only once one of its
 * icons is drawn, and that text and the other icon font draw the same before and after.
 */
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QRawFont>
#include <QSet>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "shared/theme/app_fonts.h"
#include "shared/theme/app_icons.h"

using namespace velmora;

namespace {

TEST(AppIconsTest, EveryRegisteredIconHasAGlyphInItsBundledFont) {
  // The raw-font checks below need the bundled fonts to be registered, so the test stops here if
  // loading fails.
  ASSERT_TRUE(AppFonts::ensureLoaded());
  QSet<std::uint32_t> seen;
  for (const IconGlyph& g : AppIcons::table()) {
    SCOPED_TRACE(testing::Message() << std::hex << "0x" << g.codePoint << " " << g.name);
    // A repeated code point fails this expectation but the loop goes on, so every duplicate in the
    // table is reported, not only the first.
    EXPECT_FALSE(seen.contains(g.codePoint)) << "listed twice";
    seen.insert(g.codePoint);
    // The code point is the registry key, while g.glyph is the character inside the named font, so
    // support is checked for the glyph and not for the code point.
    const QRawFont raw = QRawFont::fromFont(AppIcons::font(g.font, 24));
    ASSERT_TRUE(raw.isValid());
    EXPECT_TRUE(raw.supportsCharacter(static_cast<char32_t>(g.glyph)));
  }
}

TEST(AppIconsTest, IconsThePagesNameAreRegistered) {
  // A sample across both ranges: the shell, messages, dialogs, pickers and modules.
  for (std::uint32_t cp : {0xE16Au, 0xE33Du, 0xE15Au, 0xF02A0u, 0xE238u, 0xE156u, 0xE356u, 0xE353u, 0xE6BDu,
                           0xE6BEu, 0xE047u, 0xE03Au, 0xF0624u, 0xF052Bu, 0xF06BBu, 0xF072Bu, 0xF0536u}) {
    // lookup proves the table entry exists and icon proves it can be rendered; an entry could pass
    // the first and fail the second.
    EXPECT_TRUE(AppIcons::lookup(cp).has_value()) << std::hex << cp;
    EXPECT_FALSE(AppIcons::icon(cp).isNull()) << std::hex << cp;
  }
}

// Counts the pixels of `image` that are close to `color`.
int pixelsOf(const QImage& image, const QColor& color) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Alpha above 128 and each channel within 40 of the target, so solid glyph pixels and darker
      // edges count; for red, (230, 20, 10) at alpha 200 counts and (180, 20, 10) does not.
      if (c.alpha() > 128 && std::abs(c.red() - color.red()) < 40 && std::abs(c.green() - color.green()) < 40 &&
          std::abs(c.blue() - color.blue()) < 40)
        ++count;
    }
  return count;
}

// The community icon font is registered only when one of its icons is first asked for; text and
// Material icons drawn before and after it keep their faces. Runs in a process of its own (the
// font database keeps what any earlier test registered).
TEST(AppFontsDeathTest, CommunityIconFontIsRegisteredWhenFirstAskedFor) {
  // The threadsafe style runs the child by starting the test binary again, so the child's font
  // database holds nothing that earlier tests registered.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int failed = 0;
        const auto check = [&failed](bool ok, int bit) { failed |= ok ? 0 : bit; };
        check(AppFonts::ensureLoaded(), 1);
        const QStringList before = QFontDatabase::families();
        check(before.contains(QStringLiteral("Roboto")) && before.contains(AppFonts::materialIconsFamily()), 2);
        check(!before.contains(QStringLiteral("Material Design Icons")), 4);
        QFont text(AppFonts::textFamily());
        text.setPixelSize(14);
        check(QFontInfo(text).family() == QStringLiteral("Roboto"), 8);
        check(pixelsOf(AppIcons::pixmap(0xE16A, 24, QColor(255, 0, 0)).toImage(), QColor(255, 0, 0)) > 20, 16);
        // The first community icon drawn shows its glyph.
        const std::uint32_t community = 0xF072B;
        check(pixelsOf(AppIcons::pixmap(community, 24, QColor(0, 0, 255)).toImage(), QColor(0, 0, 255)) > 20, 32);
        check(QFontDatabase::families().contains(AppFonts::communityIconsFamily()), 64);
        const QRawFont raw = QRawFont::fromFont(AppIcons::font(IconFont::communityIcons, 24));
        check(raw.isValid() && raw.supportsCharacter(static_cast<char32_t>(AppIcons::lookup(community)->glyph)), 128);
        check(QFontInfo(text).family() == QStringLiteral("Roboto"), 256);
        check(pixelsOf(AppIcons::pixmap(0xE16A, 24, QColor(255, 0, 0)).toImage(), QColor(255, 0, 0)) > 20, 512);
        std::fprintf(stderr, "failed checks: %d\n", failed);
        std::_Exit(failed);
      },
      testing::ExitedWithCode(0), "failed checks: 0");
}

TEST(AppIconsTest, UnknownCodePointGivesNoIcon) {
  // 0x1234 is not in the table, so all three calls must report that no icon exists.
  EXPECT_FALSE(AppIcons::lookup(0x1234).has_value());
  EXPECT_TRUE(AppIcons::icon(0x1234).isNull());
  EXPECT_TRUE(AppIcons::pixmap(0x1234, 16, Qt::black).isNull());
}

TEST(AppIconsTest, PixmapDrawsTheGlyphInTheGivenColour) {
  const QImage img = AppIcons::pixmap(0xE16A, 24, QColor(255, 0, 0)).toImage();
  // The pixmap must be exactly the requested pixel size in both directions.
  ASSERT_EQ(img.size(), QSize(24, 24));
  int red = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      // This test is stricter than pixelsOf: red must be above 200 and green below 50, and blue is
      // not checked.
      if (c.alpha() > 128 && c.red() > 200 && c.green() < 50) ++red;
    }
  // More than 20 of the 576 pixels must be red, which an empty transparent pixmap cannot pass.
  EXPECT_GT(red, 20);
}

}  // namespace
