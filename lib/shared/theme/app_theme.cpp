#include "shared/theme/app_theme.h"

#include <QApplication>
#include <QPointer>
#include <QStyle>
#include <QToolTip>
#include <QWidget>
#include <cmath>

#include "shared/theme/app_fonts.h"
#include "shared/theme/app_style.h"

namespace velmora {

AppTheme buildTheme(const ColorScheme& scheme) {
  AppTheme t;
  t.colorScheme = scheme;
  t.textTheme = buildAppTextTheme(material2021TypeScale(), scheme);
  t.scaffoldBackground = scheme.surface;
  t.canvasColor = scheme.surface;
  t.inputDecoration = buildInputDecorationTheme(scheme);
  t.filledButton = buildFilledButtonTheme();
  t.outlinedButton = buildOutlinedButtonTheme(scheme);
  t.textButton = buildTextButtonTheme(scheme);
  t.tooltip = buildTooltipTheme(scheme);
  t.appBar = AppBarTheme{scheme.surface, scheme.onSurface, 0, false};
  return t;
}

AppTheme buildLightTheme() { return buildTheme(AppColorSchemes::light()); }
AppTheme buildDarkTheme() { return buildTheme(AppColorSchemes::dark()); }

namespace {

QColor alpha(QColor c, double opacity) {
  c.setAlphaF(static_cast<float>(c.alphaF() * opacity));
  return c;
}

QString css(const QColor& c) {
  if (c.alpha() == 255) return c.name(QColor::HexRgb);
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(c.red())
      .arg(c.green())
      .arg(c.blue())
      .arg(QString::number(c.alphaF(), 'f', 3));
}

QString px(double v) { return QString::number(static_cast<int>(std::lround(v))) + QStringLiteral("px"); }

}  // namespace

bool platformPaletteIsDark() {
  return QApplication::style()->standardPalette().color(QPalette::Window).lightness() < 128;
}

QPalette buildPalette(const AppTheme& theme) {
  const ColorScheme& s = theme.colorScheme;
  QPalette p;
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(group, QPalette::Window, theme.scaffoldBackground);
    p.setColor(group, QPalette::WindowText, s.onSurface);
    p.setColor(group, QPalette::Base, s.surface);
    p.setColor(group, QPalette::AlternateBase, s.surfaceContainerLow);
    p.setColor(group, QPalette::Text, s.onSurface);
    p.setColor(group, QPalette::PlaceholderText, theme.inputDecoration.hintColor);
    p.setColor(group, QPalette::Button, s.surfaceContainerLow);
    p.setColor(group, QPalette::ButtonText, s.primary);
    p.setColor(group, QPalette::BrightText, s.error);
    p.setColor(group, QPalette::Highlight, s.primary);
    p.setColor(group, QPalette::HighlightedText, s.onPrimary);
    p.setColor(group, QPalette::ToolTipBase, theme.tooltip.background);
    p.setColor(group, QPalette::ToolTipText, theme.tooltip.textColor);
    p.setColor(group, QPalette::Link, s.primary);
    p.setColor(group, QPalette::LinkVisited, s.tertiary);
    p.setColor(group, QPalette::Light, s.surfaceContainerHighest);
    p.setColor(group, QPalette::Midlight, s.surfaceContainerHigh);
    p.setColor(group, QPalette::Mid, s.outlineVariant);
    p.setColor(group, QPalette::Dark, s.outline);
    p.setColor(group, QPalette::Shadow, s.shadow);
  }
  const QColor disabledText = alpha(s.onSurface, 0.38);
  p.setColor(QPalette::Disabled, QPalette::Window, theme.scaffoldBackground);
  p.setColor(QPalette::Disabled, QPalette::Base, s.surface);
  // Opaque: Fusion fills controls such as a disabled combo box with this colour and drops its alpha.
  const QColor disabledFill = QColor::fromRgbF(s.surface.redF() * 0.88 + s.onSurface.redF() * 0.12,
                                               s.surface.greenF() * 0.88 + s.onSurface.greenF() * 0.12,
                                               s.surface.blueF() * 0.88 + s.onSurface.blueF() * 0.12);
  p.setColor(QPalette::Disabled, QPalette::Button, disabledFill);
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText}) {
    p.setColor(QPalette::Disabled, role, disabledText);
  }
  p.setColor(QPalette::Disabled, QPalette::Highlight, alpha(s.onSurface, 0.12));
  p.setColor(QPalette::Disabled, QPalette::HighlightedText, disabledText);
  return p;
}

namespace {

// A text field's rules for the given selectors: filled, outlined, rounded; a thicker border in the
// focus colour when focused, in the error colour with property "error" set. Qt draws borders in
// whole pixels: a 1.5 px focus border becomes 2 px, the padding shrinks to match so the text does
// not move when the field takes focus.
QString textFieldRules(const AppTheme& theme, const QString& type) {
  const ColorScheme& s = theme.colorScheme;
  const InputDecorationTheme& in = theme.inputDecoration;
  const int normalBorder = 1;
  const int focusBorder = static_cast<int>(std::ceil(in.focusedBorder.width));
  const int errorBorder = static_cast<int>(std::ceil(in.errorBorder.width));
  auto padFor = [&](int border) {
    return px(in.paddingVertical + normalBorder - border) + QLatin1Char(' ') +
           px(in.paddingHorizontal + normalBorder - border);
  };
  QString q;
  q += QStringLiteral(
           "%9 { background-color: %1; color: %2; border: %3 solid %4; border-radius: %5; padding: %6;"
           " selection-background-color: %7; selection-color: %8; }\n")
           .arg(css(in.fillColor), css(s.onSurface), px(normalBorder), css(in.border.color),
                px(in.borderRadius), padFor(normalBorder), css(s.primary), css(s.onPrimary), type);
  q += QStringLiteral("%4:focus { border: %1 solid %2; padding: %3; }\n")
           .arg(px(focusBorder), css(in.focusedBorder.color), padFor(focusBorder), type);
  q += QStringLiteral("%4[error=\"true\"] { border: %1 solid %2; padding: %3; }\n")
           .arg(px(errorBorder), css(in.errorBorder.color), padFor(errorBorder), type);
  q += QStringLiteral("%3:disabled { color: %1; border-color: %2; }\n")
           .arg(css(alpha(s.onSurface, 0.38)), css(alpha(s.onSurface, 0.12)), type);
  return q;
}

}  // namespace

QString menuStyleSheet(const AppTheme& theme) {
  const ColorScheme& s = theme.colorScheme;
  return QStringLiteral(
             "QMenu { background-color: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: "
             "4px; }\n"
             "QMenu::item { padding: 6px 16px; border-radius: 6px; }\n"
             "QMenu::item:selected { background-color: %4; }\n")
      .arg(css(s.surfaceContainer), css(s.onSurface), css(s.outlineVariant), css(alpha(s.onSurface, 0.08)));
}

QString progressBarStyleSheet(const AppTheme& theme) {
  const ColorScheme& s = theme.colorScheme;
  return QStringLiteral(
             "QProgressBar { background-color: %1; border: none; border-radius: 2px; max-height: 4px; }\n"
             "QProgressBar::chunk { background-color: %2; border-radius: 2px; }\n")
      .arg(css(s.surfaceContainerHighest), css(s.primary));
}

QString textAreaStyleSheet(const AppTheme& theme) {
  return textFieldRules(theme, QStringLiteral("QPlainTextEdit"));
}

void setThemedStyleSheet(QWidget* widget, std::function<QString(const AppTheme&)> build) {
  if (!widget || !build) return;
  widget->setStyleSheet(build(currentTheme()));
  QPointer<QWidget> guard(widget);
  QObject::connect(&AppThemeManager::instance(), &AppThemeManager::themeChanged, widget,
                   [guard, build = std::move(build)] {
                     if (guard) guard->setStyleSheet(build(currentTheme()));
                   });
}

AppThemeManager::AppThemeManager() : current_(buildLightTheme()) {}

AppThemeManager& AppThemeManager::instance() {
  static AppThemeManager* manager = new AppThemeManager();  // process-wide, never destroyed
  return *manager;
}

void AppThemeManager::apply(const AppTheme& theme, QApplication* app) {
  AppFonts::ensureLoaded();
  if (!app) app = qobject_cast<QApplication*>(QCoreApplication::instance());
  current_ = theme;
  if (app) {
    // Set once: the style reads the theme when it paints, so a switch never polishes every widget.
    if (!dynamic_cast<AppStyle*>(app->style())) app->setStyle(new AppStyle);
    const QPalette palette = buildPalette(theme);
    app->setPalette(palette);
    QToolTip::setPalette(palette);
    // Every widget hears of a new application font and lays itself out again: only when it changes.
    const QFont font = theme.textTheme.bodyMedium.toFont();
    if (QApplication::font() != font) app->setFont(font);
    // A widget with a sheet of its own keeps the palette it was polished with, and its sheet's
    // "palette(...)" colours: only those widgets are polished again.
    for (QWidget* widget : QApplication::allWidgets()) {
      const QString sheet = widget->styleSheet();
      if (!sheet.isEmpty()) widget->setStyleSheet(sheet);
    }
  }
  emit themeChanged();
  // The new palette also reaches the windows by a posted event, which would come only after the
  // window showed the switch and so repaint it all a second time: it is delivered now. Only after
  // what follows the switch (pages that build their parts anew, widgets that take the new fonts)
  // has asked for its layouts and repaints: delivering posted events of one kind makes every event
  // posted afterwards wait behind the window's pending frame, whatever its priority, so a layout
  // asked for later would be done only after the frame and move what it drew.
  if (app) QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationPaletteChange);
}

}  // namespace velmora
