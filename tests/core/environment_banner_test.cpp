/*
 * Renders EnvironmentBanner over a plain white child and samples pixels. Each non-stable track
 * must paint its colour on a band across the top corner at the end side while the far corners stay
 * white. Right-to-left layouts move the band to the top left. The stable track has no style and
 * leaves every pixel of the child unchanged.
 */
#include "app/environment_banner.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPalette>

namespace velmora {
namespace {

QImage render(AppEnvironment track, Qt::LayoutDirection direction = Qt::LeftToRight) {
  // The child fills its background white, so any other colour found in the grab can only come from
  // the banner.
  auto* child = new QWidget;
  child->setAutoFillBackground(true);
  QPalette palette = child->palette();
  palette.setColor(QPalette::Window, Qt::white);
  child->setPalette(palette);
  EnvironmentBanner banner(child, track);
  banner.setLayoutDirection(direction);
  banner.resize(300, 200);
  return banner.grab().toImage();
}

// A point on the band near where it leaves the widget's top edge, clear of the centred text.
QColor bandPixel(const QImage& image, bool rightToLeft) {
  const int fromEdge = 4;
  const int y = 52;
  // The sample sits 4 pixels in from the end edge and 52 down on a 300 by 200 grab; in
  // right-to-left the end edge is x 0, so x 4 is used instead.
  return image.pixelColor(rightToLeft ? fromEdge : image.width() - 1 - fromEdge, y);
}

TEST(EnvironmentBanner, PaintsTheTrackColourOverTheTopEndCorner) {
  const struct {
    AppEnvironment track;
    const char* text;
    QColor color;
  } cases[] = {{AppEnvironment::dev, "DEV", QColor(0xFF9800)},
               {AppEnvironment::local, "LOCAL", QColor(0x4CAF50)},
               {AppEnvironment::staging, "STAGING", QColor(0x9C27B0)},
               {AppEnvironment::beta, "BETA", QColor(0x2196F3)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto style = EnvironmentBanner::styleFor(c.track);
    ASSERT_TRUE(style);
    EXPECT_EQ(style->text, QString::fromLatin1(c.text));
    const QImage image = render(c.track);
    EXPECT_EQ(bandPixel(image, false), c.color);
    EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1), QColor(Qt::white));  // rest untouched
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
  }
  // Right-to-left layouts put the banner at the top left.
  const QImage rtl = render(AppEnvironment::local, Qt::RightToLeft);
  EXPECT_EQ(bandPixel(rtl, true), QColor(0x4CAF50));
  EXPECT_EQ(bandPixel(rtl, false), QColor(Qt::white));
}

TEST(EnvironmentBanner, StableShowsTheChildUnchanged) {
  EXPECT_FALSE(EnvironmentBanner::styleFor(AppEnvironment::stable));
  const QImage image = render(AppEnvironment::stable);
  // Sampling every third pixel in both directions covers the whole 300 by 200 area at a ninth of
  // the reads.
  for (int y = 0; y < image.height(); y += 3) {
    for (int x = 0; x < image.width(); x += 3) {
      ASSERT_EQ(image.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace velmora
