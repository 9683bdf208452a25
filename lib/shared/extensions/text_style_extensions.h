#pragma once

#include <QColor>
#include <functional>
#include <optional>

#include "shared/extensions/device_class.h"
#include "shared/extensions/ui_region.h"
#include "shared/theme/color_schemes.h"
#include "shared/theme/typography.h"

class QWidget;

namespace velmora {

struct VelmoraTextStylesX {
  // The style for a role in a region for the context's device class, from the current theme.
  static TextStyle textStyle(const QWidget* context, UITextRole role, UIRegion region,
                             std::optional<QColor> color = std::nullopt);

  // The selection itself, for any text theme and device class.
  static TextStyle select(const AppTextTheme& theme, UITextRole role, UIRegion region, DeviceClass device);

  // Sets font and text colour of a widget (its foreground palette roles) to the style.
  static void applyTo(QWidget* widget, const TextStyle& style);
  // Short form: applyTo(widget, textStyle(widget, role, region, color)). Without a colour of its own
  // the text takes the theme's and follows a theme switch; a given colour stays as it is.
  static void apply(QWidget* widget, UITextRole role, UIRegion region, std::optional<QColor> color = std::nullopt);
  // As apply(), with the colour taken from the theme in force, now and after every theme switch.
  static void applyThemed(QWidget* widget, UITextRole role, UIRegion region,
                          std::function<QColor(const ColorScheme&)> color);
};

}  // namespace velmora
