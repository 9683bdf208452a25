#include "core/utils/string_super_utils.h"

#include <gtest/gtest.h>

#include "core/utils/color_super_utils.h"

namespace velmora {
namespace {

TEST(StringSuperUtils, Initials) {
  const std::pair<QString, QString> cases[] = {
      {"anna maria meier", "AM"},
      {"x", "X"},
      {"  max  ", "MA"},
      {"   ", "?"},
      {"", "?"},
      {"\tjean\n luc", "JL"},
      {"élodie", "ÉL"},
      {"o'neil smith", "OS"},
      {QString::fromUcs4(U"\U0001D49Cbc"),
       QString::fromUcs4(U"\U0001D49CB")},  // a letter outside the BMP stays whole
      // A name is plain text: markup and signs give no initials, only its letters do.
      {"<<Pfarrei>>", "PF"},
      {"<H1>", "H1"},
      {"<b>Heilig Kreuz</b>", "BK"},
      {"<< St. Martin", "SM"},
      {"«Pfarrei» \"Süd\"", "PS"},
      {"<<>> --", "?"},
      {"&amp; Co", "AC"},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(StringSuperUtils::initials(text), expected) << text.toStdString();
}

TEST(ColorSuperUtils, HexTextAndColours) {
  struct Case {
    const char* hex;
    QRgb expected;
  };
  const Case cases[] = {
      {"#FF0000", 0xFFFF0000},  {"00ff00", 0xFF00FF00},  {"#80112233", 0x80112233},
      {"##123456", 0xFF123456}, {"#0000", 0x00000000},   {"not a colour", 0xFFFFFFFF},
      {"", 0xFFFFFFFF},         {"#GG0000", 0xFFFFFFFF}, {"#FF00000000", 0xFFFFFFFF},
      {"+12345", 0xFFFFFFFF},   {" 123456", 0xFFFFFFFF},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ColorSuperUtils::hexToColor(QString::fromLatin1(c.hex)).rgba(), c.expected) << c.hex;
  }
  EXPECT_EQ(ColorSuperUtils::colorToHex(QColor(255, 0, 0)), "#FFFF0000");
  EXPECT_EQ(ColorSuperUtils::colorToHex(QColor(1, 2, 3, 4)), "#04010203");
  EXPECT_EQ(ColorSuperUtils::colorToHex(ColorSuperUtils::hexToColor("#0a0b0c0d")), "#0A0B0C0D");
}

}  // namespace
}  // namespace velmora
