#pragma once

#include <QObject>
#include <QPalette>
#include <QString>
#include <functional>

#include "shared/theme/button_theme.h"
#include "shared/theme/color_schemes.h"
#include "shared/theme/input_theme.h"
#include "shared/theme/typography.h"

class QApplication;
class QWidget;

namespace velmora {

struct AppBarTheme {
  QColor background;
  QColor foreground;
  double elevation = 0;
  bool centerTitle = false;
  bool operator==(const AppBarTheme&) const = default;
};

// One complete theme. Painted widgets read it through `AppThemeManager::current()`; ordinary widgets
// get it through the application palette and the application style (`AppStyle`), which paints text
// fields, button variants and tool tips from it.
struct AppTheme {
  ColorScheme colorScheme;
  AppTextTheme textTheme;
  QColor scaffoldBackground;
  QColor canvasColor;
  InputDecorationTheme inputDecoration;
  ButtonTheme filledButton;
  ButtonTheme outlinedButton;
  ButtonTheme textButton;
  TooltipTheme tooltip;
  AppBarTheme appBar;

  bool isDark() const { return colorScheme.isDark(); }
  Brightness brightness() const { return colorScheme.brightness; }
  bool operator==(const AppTheme&) const = default;
};

AppTheme buildLightTheme();
AppTheme buildDarkTheme();
AppTheme buildTheme(const ColorScheme& scheme);

// The platform's own brightness: its style's standard palette, before the application theme is
// applied. The system theme mode follows it.
bool platformPaletteIsDark();

// The application palette derived from a theme.
QPalette buildPalette(const AppTheme& theme);

// Style sheets for the few kinds of widget the application style leaves to a sheet of their own:
// menus, thin progress bars and multi-line text fields. Set them with `setThemedStyleSheet`.
QString menuStyleSheet(const AppTheme& theme);
QString progressBarStyleSheet(const AppTheme& theme);
QString textAreaStyleSheet(const AppTheme& theme);

// Sets the sheet built from the theme in force on `widget`, and builds and sets it again on every
// theme switch while the widget lives. Only that widget is polished again, not the application.
void setThemedStyleSheet(QWidget* widget, std::function<QString(const AppTheme&)> build);

// Dynamic property names the application style keys on. A QPushButton with property "variant" set to
// one of the values below takes that look; a QToolButton with "variant" = "icon" is a flat icon button.
namespace ButtonVariant {
inline constexpr const char* kProperty = "variant";
inline constexpr const char* kFilled = "filled";
inline constexpr const char* kTonal = "tonal";
inline constexpr const char* kOutlined = "outlined";
inline constexpr const char* kText = "text";
inline constexpr const char* kDangerText = "dangerText";
inline constexpr const char* kIcon = "icon";
// "density" = "compact": smaller padding (text buttons in message cards, compact icon buttons).
inline constexpr const char* kDensityProperty = "density";
inline constexpr const char* kCompact = "compact";
}  // namespace ButtonVariant

// Holds the theme in force and applies it to the application: palette and default font are set
// again on every switch; the application style reads the theme when it paints. A widget with a
// style sheet of its own took its palette (and any "palette(mid)" of its sheet) when it was
// polished, so exactly those widgets are polished again. Lives for the whole process (themes survive no
// reset, but the theme mode does not: the app root sets it again after a reset).
class AppThemeManager : public QObject {
  Q_OBJECT
 public:
  static AppThemeManager& instance();

  // The theme in force (light until something else is applied).
  const AppTheme& current() const { return current_; }

  // Loads the bundled fonts once, then sets style (once), palette and font of `app` (the running
  // QApplication when null) and announces the change.
  void apply(const AppTheme& theme, QApplication* app = nullptr);

 signals:
  void themeChanged();

 private:
  AppThemeManager();
  AppTheme current_;
};

// Short form for painted widgets.
inline const AppTheme& currentTheme() { return AppThemeManager::instance().current(); }

}  // namespace velmora
