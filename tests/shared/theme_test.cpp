/*
 * Pins the theme. It covers the golden role colours of both colour schemes, text style selection
 * by role, region and device class, font scaling, component theme values, and how live widgets
 * repaint when AppThemeManager switches themes. Most tests compare values from buildLightTheme and
 * buildDarkTheme directly. The widget tests instead apply a theme through the singleton manager,
 * grab widgets into images and read pixels at fixed spots. They therefore depend on the current
 * theme and apply the one they need first. fillOf and borderOf read those spots.
 */
#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "shared/theme/app_fonts.h"
#include "shared/theme/app_theme.h"
#include "shared/extensions/text_style_extensions.h"
#include "shared/extensions/text_theme_extensions.h"

using namespace velmora;

namespace {

// Golden role colours of both schemes (generated from the seed #0DA8FF).
struct RoleCase {
  // Each case pairs a name for the trace with a pointer to a ColorScheme member and its expected
  // light and dark RGB values. One loop then checks both schemes through .* for every member.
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
    // The expected values carry no alpha, and QColor::rgb() returns an opaque alpha byte, so
    // 0xff000000 is ORed in before comparing.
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
    // The generated surface must differ from the one in use. Once the used surface is copied over,
    // the whole scheme must compare equal, so every other role matches the generated value.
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
  // A sample of the selection table, not every combination. For example, a label in the sidebar on
  // desktop gets size 8, weight 500 and line height 1.1, while on tablet the same role and region
  // gets 12 with no height.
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
    // An empty expectation means the selected style sets no line height.
    EXPECT_EQ(s.height, c.height);
    // Every sampled case uses the Roboto family, whatever its role, region or device.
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

// Headings are made larger than the font their label has; the label's font is sized in pixels by
// the text styles, and a font sized in pixels has no point size to scale.
TEST(AppFontsTest, ScalingKeepsTheUnitTheFontIsSizedIn) {
  QFont pixels;
  pixels.setPixelSize(14);
  // 14 times 1.3 is 18.2; the result stays a pixel size and comes out as 18.
  const QFont largerPixels = AppFonts::scaled(pixels, 1.3);
  EXPECT_EQ(largerPixels.pixelSize(), 18);

  QFont points;
  points.setPointSizeF(10);
  const QFont largerPoints = AppFonts::scaled(points, 1.15);
  // 10 times 1.15 is 11.5, so point sizes keep their fraction.
  EXPECT_DOUBLE_EQ(largerPoints.pointSizeF(), 11.5);

  QFont tiny;
  tiny.setPixelSize(1);
  // A 1 px font scaled by half must still be at least 1 px.
  EXPECT_GE(AppFonts::scaled(tiny, 0.5).pixelSize(), 1);
}

TEST(AppThemeTest, ComponentThemesFollowTheScheme) {
  const AppTheme dark = buildDarkTheme();
  const ColorScheme& s = dark.colorScheme;
  // The same grey the switch test expects as the dark palette's window colour.
  EXPECT_EQ(dark.scaffoldBackground, QColor(36, 36, 36));
  EXPECT_EQ(dark.inputDecoration.focusedBorder.color, s.primary);
  EXPECT_DOUBLE_EQ(dark.inputDecoration.focusedBorder.width, 1.5);
  // The unfocused border is partly transparent; the switch test blends it over the fill to predict
  // the edge pixel.
  EXPECT_NEAR(dark.inputDecoration.border.color.alphaF(), 0.6, 0.01);
  EXPECT_EQ(dark.inputDecoration.errorBorder.color, s.error);
  EXPECT_EQ(dark.outlinedButton.foreground, s.primary);
  EXPECT_EQ(dark.filledButton.minimumSize, QSizeF(64, 40));
  EXPECT_EQ(dark.tooltip.background, s.surfaceContainerHigh);
  EXPECT_EQ(dark.appBar.background, s.surface);
}

// The colour a few pixels inside the left edge, halfway down: the fill of a rounded box.
QColor fillOf(QWidget* widget) {
  // Each call grabs anew, so the colour reflects the palette in effect at the moment of the call.
  const QImage image = widget->grab().toImage();
  return image.pixelColor(4, image.height() / 2);
}

// The colour of the left edge, halfway down: the border of a box.
QColor borderOf(QWidget* widget) {
  const QImage image = widget->grab().toImage();
  return image.pixelColor(0, image.height() / 2);
}

// A switch sets the palette and keeps the style; widgets already on screen paint the new theme
// without an application style sheet, and a widget's own sheet that names palette colours takes
// the new ones.
TEST(AppThemeTest, SwitchingRecoloursLiveWidgetsWithoutAnApplicationStyleSheet) {
  // The palette and style checks need a QApplication, not just a core application.
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  ASSERT_NE(app, nullptr);
  AppThemeManager::instance().apply(buildLightTheme());
  QWidget page;
  page.setAutoFillBackground(true);
  auto* column = new QVBoxLayout(&page);
  auto* filled = new QPushButton(QStringLiteral("Speichern"), &page);
  // Only the variant property marks this plain QPushButton as filled; the test then expects its
  // fill to be the scheme's primary colour.
  filled->setProperty(ButtonVariant::kProperty, QString::fromLatin1(ButtonVariant::kFilled));
  column->addWidget(filled);
  auto* edit = new QLineEdit(&page);
  column->addWidget(edit);
  auto* own = new QFrame(&page);
  own->setObjectName(QStringLiteral("ownSheet"));
  // palette(mid) is resolved from the current palette, so this frame shows the theme's
  // outlineVariant in both passes.
  own->setStyleSheet(QStringLiteral("#ownSheet { background: palette(mid); }"));
  own->setFixedSize(40, 20);
  column->addWidget(own);
  page.show();
  QCoreApplication::processEvents();
  // The style pointer is kept to check that a theme switch never installs a new style.
  const QStyle* style = app->style();

  int changes = 0;
  // The connection is made after the initial light apply, so only the two applies in the loop are
  // counted.
  auto conn =
      QObject::connect(&AppThemeManager::instance(), &AppThemeManager::themeChanged, [&] { ++changes; });
  for (const bool dark : {true, false}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
    AppThemeManager::instance().apply(theme);
    EXPECT_EQ(currentTheme().isDark(), dark);
    // The window colour is white for light and 36, 36, 36 for dark.
    EXPECT_EQ(app->palette().color(QPalette::Window), dark ? QColor(36, 36, 36) : QColor(Qt::white));
    EXPECT_TRUE(app->styleSheet().isEmpty());
    EXPECT_EQ(app->style(), style);  // the style stays: nothing is polished again

    EXPECT_EQ(fillOf(filled), theme.colorScheme.primary);
    EXPECT_EQ(fillOf(own), theme.colorScheme.outlineVariant);
    EXPECT_EQ(fillOf(edit), theme.inputDecoration.fillColor);
    const QColor border = theme.inputDecoration.border.color;
    const QColor under = theme.inputDecoration.fillColor;
    const double a = border.alphaF();
    const QColor edge = borderOf(edit);
    // The edge pixel is the border colour blended over the fill. With alpha 0.6, each channel is
    // 0.6 times the border plus 0.4 times the fill, with 0.03 allowed for rounding.
    EXPECT_NEAR(edge.redF(), border.redF() * a + under.redF() * (1 - a), 0.03);
    EXPECT_NEAR(edge.greenF(), border.greenF() * a + under.greenF() * (1 - a), 0.03);
    EXPECT_NEAR(edge.blueF(), border.blueF() * a + under.blueF() * (1 - a), 0.03);
  }
  EXPECT_EQ(changes, 2);
  // The lambda captures the local counter by reference and the manager outlives the test, so the
  // connection must be removed.
  QObject::disconnect(conn);
}

// The button variants and text fields keep their shape: padding, minimum size and a border
// that thickens on focus without moving the text.
TEST(AppThemeTest, ButtonVariantsAndTextFieldsKeepTheirMetrics) {
  // Light is applied again so the metrics are measured under a known theme, whatever an earlier
  // test left.
  AppThemeManager::instance().apply(buildLightTheme());
  const AppTheme& theme = currentTheme();
  struct Case {
    const char* variant;
    bool compact;
    QSize minimum;
  };
  // Filled and tonal buttons share the filled minimum size, and a compact filled button has no
  // minimum.
  const QSize filledMinimum = theme.filledButton.minimumSize.toSize();
  for (const Case& c :
       {Case{ButtonVariant::kFilled, false, filledMinimum}, Case{ButtonVariant::kTonal, false, filledMinimum},
        Case{ButtonVariant::kOutlined, false, theme.outlinedButton.minimumSize.toSize()},
        Case{ButtonVariant::kFilled, true, QSize(0, 0)}}) {
    SCOPED_TRACE(std::string(c.variant) + (c.compact ? " compact" : ""));
    QPushButton button(QStringLiteral("Ok"));
    button.setProperty(ButtonVariant::kProperty, QString::fromLatin1(c.variant));
    if (c.compact)
      button.setProperty(ButtonVariant::kDensityProperty, QString::fromLatin1(ButtonVariant::kCompact));
    button.ensurePolished();
    EXPECT_EQ(button.minimumSize(), c.minimum);  // a crowded layout shrinks the button no further
    const QSize hint = button.sizeHint();
    EXPECT_GE(hint.width(), c.minimum.width());
    EXPECT_GE(hint.height(), c.minimum.height());
    if (c.compact) {
      const QSize text = button.fontMetrics().size(Qt::TextShowMnemonic, QStringLiteral("Ok"));
      // A compact button's hint is exactly 16 wider and 8 taller than its text.
      EXPECT_EQ(hint, text + QSize(16, 8));
    }
  }

  // Icon buttons: the icon (compact: at least 32 px), three pixels of slack and the padding.
  struct IconCase {
    int icon;
    bool compact;
    int side;
  };
  // 16 gives 16 + 3 + 12 = 31 and 20 gives 35, so the regular padding totals 12. A compact 20 is
  // raised to 32, and 32 + 3 = 35; a compact 40 gives 43, so compact adds no padding.
  for (const IconCase& c :
       {IconCase{16, false, 31}, IconCase{20, false, 35}, IconCase{20, true, 35}, IconCase{40, true, 43}}) {
    SCOPED_TRACE(std::to_string(c.icon) + (c.compact ? " compact" : ""));
    QToolButton button;
    button.setProperty(ButtonVariant::kProperty, QString::fromLatin1(ButtonVariant::kIcon));
    if (c.compact)
      button.setProperty(ButtonVariant::kDensityProperty, QString::fromLatin1(ButtonVariant::kCompact));
    button.setIconSize(QSize(c.icon, c.icon));
    EXPECT_EQ(button.sizeHint(), QSize(c.side, c.side));
  }

  QLineEdit edit;
  edit.resize(200, edit.sizeHint().height());
  edit.show();
  // The expected height is the font height plus 2, plus the rounded vertical padding and 1 on each
  // side. If the font were 16 high with padding 8, that would be 16 + 2 + 18 = 36.
  const int expected =
      edit.fontMetrics().height() + 2 + 2 * (qRound(theme.inputDecoration.paddingVertical) + 1);
  EXPECT_EQ(edit.sizeHint().height(), expected);
  QStyleOptionFrame option;
  option.initFrom(&edit);
  // Only the focus bit of the option changes between the two queries, so equal rects show that
  // focus alone does not move the contents.
  const QRect unfocused = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
  option.state |= QStyle::State_HasFocus;
  EXPECT_EQ(edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit), unfocused);
}

}  // namespace
