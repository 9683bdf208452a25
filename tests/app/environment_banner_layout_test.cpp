// The banner of a non-stable build over the signed-in window: it lies across the top-end corner
// and the title bar keeps the account chip (with its avatar) clear of it.
#include <gtest/gtest.h>

#include <QImage>

#include "app/app.h"
#include "app/environment_banner.h"
#include "app_road_fixture.h"
#include "core/config/env.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "shared/layout/environment_banner_geometry.h"

using namespace velmora;

namespace {

class EnvironmentBannerRoad : public test::AppRoadFixture {
 protected:
  // The banner belongs to the tracks before stable; the build's own track may be stable.
  void SetUp() override {
    AppEnv::overrideTrackForTesting(AppEnvironment::dev);
    AppRoadFixture::SetUp();
    storeTokensOf(QStringLiteral("anna.muster"));
  }
  void TearDown() override {
    AppRoadFixture::TearDown();
    AppEnv::overrideTrackForTesting(std::nullopt);
  }
};

bool nearColour(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 60;
}

}  // namespace

TEST_F(EnvironmentBannerRoad, TheBannerLeavesTheAccountChipVisible) {
  openApp();
  ASSERT_TRUE(pumpUntil([&] { return shellFrameShown(); }, 15000));
  EnvironmentBanner* banner = root_->app()->banner();
  ASSERT_NE(banner, nullptr);
  const auto style = EnvironmentBanner::styleFor(banner->track());
  ASSERT_TRUE(style.has_value()) << "the tests build a track with a banner";
  QWidget* chip = nullptr;
  ASSERT_TRUE(pumpUntil(
      [&] {
        for (QWidget* candidate : window_->findChildren<QWidget*>(QStringLiteral("accountChip")))
          if (candidate->isVisible()) chip = candidate;
        return chip != nullptr;
      },
      5000));

  const QRect chipArea(chip->mapTo(banner, QPoint(0, 0)), chip->size());
  EXPECT_FALSE(EnvironmentBannerGeometry::covers(chipArea, banner->width()));
  // What the user sees: no pixel of the chip carries the band's colour.
  const QImage image = banner->grab().toImage();
  int banded = 0;
  for (int y = chipArea.top(); y <= chipArea.bottom(); ++y)
    for (int x = chipArea.left(); x <= chipArea.right(); ++x)
      if (nearColour(image.pixelColor(x, y), style->color)) ++banded;
  EXPECT_EQ(banded, 0);
  // The band is there, across the corner beyond the chip.
  int bandInCorner = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = banner->width() - 60; x < banner->width(); ++x)
      if (nearColour(image.pixelColor(x, y), style->color)) ++bandInCorner;
  EXPECT_GT(bandInCorner, 100);
}

TEST(EnvironmentBannerGeometry, CoversWhatLiesAcrossTheCornerOnly) {
  const int width = 1280;
  // Where the chip sat with the stable margin: under the band.
  const QRect stablePlace(width - DesktopTitleBar::kSideMargin - 120, 7, 120, 36);
  EXPECT_TRUE(EnvironmentBannerGeometry::covers(stablePlace, width));
  const QRect clearPlace(width - DesktopTitleBar::endMargin(AppEnvironment::dev) - 120, 7, 120, 36);
  EXPECT_FALSE(EnvironmentBannerGeometry::covers(clearPlace, width));
  EXPECT_FALSE(EnvironmentBannerGeometry::covers(QRect(0, 0, 100, 100), width));
  EXPECT_TRUE(EnvironmentBannerGeometry::covers(QRect(40, 10, 20, 20), width, true));
  EXPECT_EQ(DesktopTitleBar::endMargin(AppEnvironment::stable), DesktopTitleBar::kSideMargin);
}
