#pragma once

#include <QColor>
#include <optional>

#include "shared/theme/typography.h"
#include "shared/extensions/device_class.h"
#include "shared/extensions/ui_region.h"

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
  // Short form: applyTo(widget, textStyle(widget, role, region, color)).
  static void apply(QWidget* widget, UITextRole role, UIRegion region, std::optional<QColor> color = std::nullopt);
};

}  // namespace velmora
