/*
 * Picks a text style from the current theme's text table by text role, window region and device
 * class, and sets a widget's font and foreground colours from it. select() hands each role to one
 * helper, and each helper maps the region and device class to a theme entry or to one of the
 * smaller derived sizes. apply() and applyThemed() go through a hidden child object of the widget,
 * which runs the selection again on every theme change. A fixed colour given to apply() removes
 * that child, so the widget stops following the theme.
 */
#include "shared/extensions/text_style_extensions.h"

#include <QPalette>
#include <QWidget>

#include "shared/theme/app_theme.h"
#include "shared/extensions/text_theme_extensions.h"

namespace velmora {

namespace {

using R = UIRegion;
using D = DeviceClass;

// "X / Y": desktop and tablet get X, mobile gets Y.
const TextStyle& split(D d, const TextStyle& x, const TextStyle& y) { return d == D::mobile ? y : x; }
// "X / Y (d)": desktop gets X, tablet and mobile get Y.
const TextStyle& splitDesktop(D d, const TextStyle& x, const TextStyle& y) { return d == D::desktop ? x : y; }

// Example: a tab label is labelSmall on desktop and tablet and labelMedium on mobile; a dialog
// label is labelMedium on desktop and tablet and labelLarge on mobile.
TextStyle label(const AppTextTheme& t, R r, D d) {
  switch (r) {
    case R::content:
    case R::search:
    case R::snackbar:
      return t.labelMedium;
    case R::tab:
    case R::titleBar:
    case R::contextMenu:
      return split(d, t.labelSmall, t.labelMedium);
    case R::toolbar:
    case R::dialog:
      return split(d, t.labelMedium, t.labelLarge);
    case R::treeView:
    case R::resultView:
      // Tablet also gets the extra small size here; only mobile goes back to labelMedium.
      return d == D::mobile ? t.labelMedium : VelmoraTextThemeX::labelXs(t);
    case R::sidebar:
      // Only desktop gets the smallest size; tablet and mobile both get labelMedium.
      return d == D::desktop ? VelmoraTextThemeX::labelXxs(t) : t.labelMedium;
  }
  // Reached only for a region value outside the listed enumerators.
  return t.labelMedium;
}

TextStyle body(const AppTextTheme& t, R r, D d) {
  switch (r) {
    case R::treeView:
    case R::resultView:
      // Outside desktop the tree and result views use the regular body size, not bodySmall.
      return d == D::desktop ? VelmoraTextThemeX::bodyXs(t) : t.bodyMedium;
    case R::tab:
      return splitDesktop(d, t.bodySmall, t.bodyMedium);
    default:
      return t.bodyMedium;
  }
}

TextStyle title(const AppTextTheme& t, R r, D d) {
  switch (r) {
    case R::treeView:
    case R::resultView:
      // Outside desktop these views get a body style, not a title style.
      return d == D::desktop ? VelmoraTextThemeX::titleXs(t) : t.bodyMedium;
    case R::contextMenu:
      return splitDesktop(d, t.titleSmall, t.bodyMedium);
    case R::content:
      return splitDesktop(d, t.titleSmall, t.titleMedium);
    case R::toolbar:
    case R::dialog:
      return split(d, t.titleMedium, t.titleLarge);
    default:
      return t.titleMedium;
  }
}

TextStyle headline(const AppTextTheme& t, R r, D d) {
  // Compact regions step one headline size down: a desktop toolbar gets headlineSmall, desktop
  // content gets headlineMedium, tablet content gets headlineLarge.
  const bool compact = r == R::toolbar || r == R::treeView || r == R::sidebar || r == R::titleBar;
  if (compact) return d == D::desktop ? t.headlineSmall : t.headlineMedium;
  return d == D::desktop ? t.headlineMedium : t.headlineLarge;
}

TextStyle display(const AppTextTheme& t, R r, D d) {
  // In these regions a display text is no larger than a headline; a desktop toolbar gets
  // headlineSmall.
  if (r == R::toolbar || r == R::treeView || r == R::contextMenu || r == R::snackbar) return headline(t, r, d);
  return d == D::desktop ? t.displaySmall : t.displayMedium;
}

}  // namespace

TextStyle VelmoraTextStylesX::select(const AppTextTheme& theme, UITextRole role, UIRegion region, DeviceClass device) {
  switch (role) {
    case UITextRole::label:
      return label(theme, region, device);
    case UITextRole::body:
      return body(theme, region, device);
    case UITextRole::title:
      return title(theme, region, device);
    case UITextRole::headline:
      return headline(theme, region, device);
    case UITextRole::display:
      return display(theme, region, device);
  }
  // Fallback for a role value outside the listed enumerators.
  return theme.bodyMedium;
}

TextStyle VelmoraTextStylesX::textStyle(const QWidget* context, UITextRole role, UIRegion region,
                                        std::optional<QColor> color) {
  // DeviceClassX ignores the context and returns desktop, so the desktop column is always taken
  // here.
  TextStyle style = select(currentTheme().textTheme, role, region, DeviceClassX::deviceClass(context));
  // The colour is replaced only in the returned copy; the theme's entry is left unchanged.
  if (color) style.color = *color;
  return style;
}

// A null widget is ignored. Without a colour the palette is left untouched, so a colour set
// earlier stays. With a colour, only the Active and Inactive groups change; the Disabled group
// keeps its own colours.
void VelmoraTextStylesX::applyTo(QWidget* widget, const TextStyle& style) {
  if (!widget) return;
  widget->setFont(style.toFont());
  if (style.color) {
    QPalette pal = widget->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
      pal.setColor(group, QPalette::WindowText, *style.color);
      pal.setColor(group, QPalette::Text, *style.color);
      pal.setColor(group, QPalette::ButtonText, *style.color);
    }
    widget->setPalette(pal);
  }
}

namespace {

// Keeps a widget's text style with the theme: the last recipe applied to it is applied again on
// every theme switch (one per widget, however often its style is set).
class ThemedTextStyle : public QObject {
 public:
  static void follow(QWidget* widget, UITextRole role, UIRegion region,
                     std::function<QColor(const ColorScheme&)> color) {
    // The existing follower is reused, so repeated calls keep one theme connection per widget.
    auto* follower = of(widget);
    if (!follower) follower = new ThemedTextStyle(widget);
    follower->role_ = role;
    follower->region_ = region;
    follower->color_ = std::move(color);
    // Applies at once, not only on the next theme switch.
    follower->reapply();
  }
  // A colour given once takes the widget out of following.
  static void stop(QWidget* widget) { delete of(widget); }

 private:
  static constexpr const char* kName = "velmoraThemedTextStyle";
  // Looks only at direct children with the fixed object name; the cast yields null for a child of
  // another type with that name.
  static ThemedTextStyle* of(QWidget* widget) {
    return dynamic_cast<ThemedTextStyle*>(
        widget->findChild<QObject*>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly));
  }
  // As a child of the widget, the follower is deleted with it, and its theme connection ends then
  // too.
  explicit ThemedTextStyle(QWidget* widget) : QObject(widget), widget_(widget) {
    setObjectName(QString::fromLatin1(kName));
    connect(&AppThemeManager::instance(), &AppThemeManager::themeChanged, this, [this] { reapply(); });
  }
  void reapply() {
    // With no colour function the colour stays empty, and the style keeps the theme's own colour.
    const std::optional<QColor> color =
        color_ ? std::optional<QColor>(color_(currentTheme().colorScheme)) : std::nullopt;
    VelmoraTextStylesX::applyTo(widget_, VelmoraTextStylesX::textStyle(widget_, role_, region_, color));
  }

  QWidget* widget_;
  UITextRole role_ = UITextRole::body;
  UIRegion region_ = UIRegion::content;
  std::function<QColor(const ColorScheme&)> color_;
};

}  // namespace

void VelmoraTextStylesX::apply(QWidget* widget, UITextRole role, UIRegion region, std::optional<QColor> color) {
  if (!widget) return;
  // A fixed colour is applied once, after the follower is removed so a later theme switch cannot
  // overwrite it.
  if (color) {
    ThemedTextStyle::stop(widget);
    applyTo(widget, textStyle(widget, role, region, color));
    return;
  }
  // Without a colour the widget follows the theme, with the style's own colour.
  ThemedTextStyle::follow(widget, role, region, {});
}

void VelmoraTextStylesX::applyThemed(QWidget* widget, UITextRole role, UIRegion region,
                                     std::function<QColor(const ColorScheme&)> color) {
  if (!widget) return;
  ThemedTextStyle::follow(widget, role, region, std::move(color));
}

}  // namespace velmora
