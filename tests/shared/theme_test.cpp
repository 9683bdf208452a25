#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "shared/theme/app_theme.h"
#include "shared/extensions/text_style_extensions.h"
#include "shared/extensions/text_theme_extensions.h"

using namespace velmora;

namespace {

// Golden role colours of both schemes (generated from the seed #0DA8FF).
struct RoleCase {
  const char* role;
  QColor ColorScheme::*field;
  QRgb light;
  QRgb dark;
};

TEST(AppColorSchemesTest, RoleColoursMatchTheGoldenValues) {
  const RoleCase cases[] = {
      {"primary", &ColorScheme::primary, 0x2e628c, 0x9acbfa},
      {"onPrimary", &ColorScheme::onPrimary, 0xffffff, 0x003352},
      {"primaryContainer", &ColorScheme::primaryContainer, 0xcde5ff, 0x0c4a72},
      {"secondary", &ColorScheme::secondary, 0x51606f, 0xb9c8da},
      {"secondaryContainer", &ColorScheme::secondaryContainer, 0xd5e4f6, 0x3a4857},
      {"tertiary", &ColorScheme::tertiary, 0x67587a, 0xd2bfe7},
      {"error", &ColorScheme::error, 0xba1a1a, 0xffb4ab},
      {"onSurface", &ColorScheme::onSurface, 0x181c20, 0xe0e2e8},
      {"onSurfaceVariant", &ColorScheme::onSurfaceVariant, 0x42474e, 0xc2c7cf},
      {"outline", &ColorScheme::outline, 0x72777f, 0x8c9198},
      {"outlineVariant", &ColorScheme::outlineVariant, 0xc2c7cf, 0x42474e},
      {"surfaceContainerHigh", &ColorScheme::surfaceContainerHigh, 0xe6e8ee, 0x272a2f},
      {"surfaceContainerHighest", &ColorScheme::surfaceContainerHighest, 0xe0e2e8, 0x323539},
      {"inverseSurface", &ColorScheme::inverseSurface, 0x2d3135, 0xe0e2e8},
      // The surface is replaced after generation.
      {"surface", &ColorScheme::surface, 0xffffff, 0x242424},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.role);
    EXPECT_EQ((AppColorSchemes::light().*c.field).rgb(), 0xff000000u | c.light);
    EXPECT_EQ((AppColorSchemes::dark().*c.field).rgb(), 0xff000000u | c.dark);
  }
  EXPECT_FALSE(AppColorSchemes::light().isDark());
  EXPECT_TRUE(AppColorSchemes::dark().isDark());
}

TEST(AppColorSchemesTest, BothSchemesDifferFromTheGeneratedOnesOnlyInSurface) {
  for (auto b : {Brightness::light, Brightness::dark}) {
    ColorScheme generated = AppColorSchemes::generatedFromSeed(b);
    const ColorScheme& used = b == Brightness::light ? AppColorSchemes::light() : AppColorSchemes::dark();
    EXPECT_NE(generated.surface, used.surface);
    generated.surface = used.surface;
    EXPECT_EQ(generated, used);
  }
}

struct StyleCase {
  UITextRole role;
  UIRegion region;
  DeviceClass device;
  double size;
  int weight;
  std::optional<double> height;
};

TEST(TextStylesTest, SelectionByRoleRegionAndDeviceClass) {
  const AppTextTheme t = buildLightTheme().textTheme;
  using R = UIRegion;
  using D = DeviceClass;
  using Role = UITextRole;
  const StyleCase cases[] = {
      // labels
      {Role::label, R::content, D::mobile, 12, 500, {}},
      {Role::label, R::tab, D::desktop, 11, 500, {}},
      {Role::label, R::tab, D::tablet, 11, 500, {}},
      {Role::label, R::tab, D::mobile, 12, 500, {}},
      {Role::label, R::dialog, D::desktop, 12, 500, {}},
      {Role::label, R::dialog, D::mobile, 14, 600, {}},
      {Role::label, R::treeView, D::desktop, 10, 500, 1.15},
      {Role::label, R::resultView, D::mobile, 12, 500, {}},
      {Role::label, R::sidebar, D::desktop, 8, 500, 1.1},
      {Role::label, R::sidebar, D::tablet, 12, 500, {}},
      // bodies
      {Role::body, R::treeView, D::desktop, 11, 400, 1.15},
      {Role::body, R::treeView, D::tablet, 14, 400, {}},
      {Role::body, R::tab, D::desktop, 12, 400, 1.3},
      {Role::body, R::tab, D::tablet, 14, 400, {}},
      {Role::body, R::dialog, D::desktop, 14, 400, {}},
      // titles
      {Role::title, R::treeView, D::desktop, 12, 500, 1.15},
      {Role::title, R::treeView, D::mobile, 14, 400, {}},
      {Role::title, R::contextMenu, D::desktop, 14, 500, {}},
      {Role::title, R::contextMenu, D::tablet, 14, 400, {}},
      {Role::title, R::content, D::desktop, 14, 500, {}},
      {Role::title, R::content, D::tablet, 16, 500, {}},
      {Role::title, R::dialog, D::tablet, 16, 500, {}},
      {Role::title, R::dialog, D::mobile, 22, 400, {}},
      {Role::title, R::snackbar, D::mobile, 16, 500, {}},
      // headlines
      {Role::headline, R::toolbar, D::desktop, 24, 400, {}},
      {Role::headline, R::toolbar, D::tablet, 28, 400, {}},
      {Role::headline, R::content, D::desktop, 28, 400, {}},
      {Role::headline, R::contextMenu, D::mobile, 32, 400, {}},
      // display
      {Role::display, R::contextMenu, D::desktop, 28, 400, {}},
      {Role::display, R::treeView, D::desktop, 24, 400, {}},
      {Role::display, R::content, D::desktop, 36, 400, {}},
      {Role::display, R::content, D::mobile, 45, 400, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "role " << int(c.role) << " region " << int(c.region) << " device "
                                    << int(c.device));
    const TextStyle s = VelmoraTextStylesX::select(t, c.role, c.region, c.device);
    EXPECT_EQ(s.fontSize, c.size);
    EXPECT_EQ(s.weight, c.weight);
    EXPECT_EQ(s.height, c.height);
    EXPECT_EQ(s.family, QStringLiteral("Roboto"));
  }
}

TEST(TextStylesTest, ApplicationTextThemeAdjustsTheTypeScale) {
  for (const AppTheme& theme : {buildLightTheme(), buildDarkTheme()}) {
    const AppTextTheme& t = theme.textTheme;
    EXPECT_EQ(t.labelLarge.weight, 600);
    EXPECT_DOUBLE_EQ(t.labelMedium.letterSpacing, 0.1);
    EXPECT_EQ(t.bodySmall.height, 1.3);
    EXPECT_EQ(t.displayLarge.fontSize, 57);
    EXPECT_EQ(t.bodyLarge.color, theme.colorScheme.onSurface);
    EXPECT_EQ(t.displaySmall.color, theme.colorScheme.onSurface);
  }
  // A caller's colour replaces the style's colour.
  const TextStyle red = VelmoraTextStylesX::textStyle(nullptr, UITextRole::body, UIRegion::content, QColor(Qt::red));
  EXPECT_EQ(red.color, QColor(Qt::red));
}

TEST(AppThemeTest, ComponentThemesFollowTheScheme) {
  const AppTheme dark = buildDarkTheme();
  const ColorScheme& s = dark.colorScheme;
  EXPECT_EQ(dark.scaffoldBackground, QColor(36, 36, 36));
  EXPECT_EQ(dark.inputDecoration.focusedBorder.color, s.primary);
  EXPECT_DOUBLE_EQ(dark.inputDecoration.focusedBorder.width, 1.5);
  EXPECT_NEAR(dark.inputDecoration.border.color.alphaF(), 0.6, 0.01);
  EXPECT_EQ(dark.inputDecoration.errorBorder.color, s.error);
  EXPECT_EQ(dark.outlinedButton.foreground, s.primary);
  EXPECT_EQ(dark.filledButton.minimumSize, QSizeF(64, 40));
  EXPECT_EQ(dark.tooltip.background, s.surfaceContainerHigh);
  EXPECT_EQ(dark.appBar.background, s.surface);
}

TEST(AppThemeTest, SwitchingRegeneratesPaletteAndStyleSheet) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  ASSERT_NE(app, nullptr);
  int changes = 0;
  auto conn = QObject::connect(&AppThemeManager::instance(), &AppThemeManager::themeChanged, [&] { ++changes; });
  AppThemeManager::instance().apply(buildDarkTheme());
  EXPECT_TRUE(currentTheme().isDark());
  EXPECT_EQ(app->palette().color(QPalette::Window), QColor(36, 36, 36));
  EXPECT_TRUE(app->styleSheet().contains(AppColorSchemes::dark().primary.name()));
  QLineEdit edit;
  edit.ensurePolished();
  AppThemeManager::instance().apply(buildLightTheme());
  EXPECT_FALSE(currentTheme().isDark());
  EXPECT_EQ(app->palette().color(QPalette::Window), QColor(Qt::white));
  EXPECT_TRUE(app->styleSheet().contains(AppColorSchemes::light().primary.name()));
  EXPECT_FALSE(app->styleSheet().contains(AppColorSchemes::dark().primary.name()));
  EXPECT_EQ(changes, 2);
  QObject::disconnect(conn);
}

}  // namespace
