#include "shared/theme/app_theme.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QToolTip>
#include <cmath>

#include "shared/theme/app_fonts.h"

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
  p.setColor(QPalette::Disabled, QPalette::Button, alpha(s.onSurface, 0.12));
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText}) {
    p.setColor(QPalette::Disabled, role, disabledText);
  }
  p.setColor(QPalette::Disabled, QPalette::Highlight, alpha(s.onSurface, 0.12));
  p.setColor(QPalette::Disabled, QPalette::HighlightedText, disabledText);
  return p;
}

QString buildStyleSheet(const AppTheme& theme) {
  const ColorScheme& s = theme.colorScheme;
  const InputDecorationTheme& in = theme.inputDecoration;
  const ButtonTheme& fb = theme.filledButton;
  const ButtonTheme& ob = theme.outlinedButton;
  const ButtonTheme& tb = theme.textButton;
  const TooltipTheme& tt = theme.tooltip;
  const QColor disabledFill = alpha(s.onSurface, 0.12);
  const QColor disabledText = alpha(s.onSurface, 0.38);
  // Qt draws borders in whole pixels: a 1.5 px focus border becomes 2 px, the padding shrinks to match
  // so the text does not move when the field takes focus.
  const int normalBorder = 1;
  const int focusBorder = static_cast<int>(std::ceil(in.focusedBorder.width));
  const int errorBorder = static_cast<int>(std::ceil(in.errorBorder.width));
  auto padFor = [&](int border) {
    return px(in.paddingVertical + normalBorder - border) + QLatin1Char(' ') +
           px(in.paddingHorizontal + normalBorder - border);
  };

  QString q;
  q += QStringLiteral("QToolTip { background-color: %1; color: %2; border: %3 solid %4; border-radius: %5; padding: 4px 8px; }\n")
           .arg(css(tt.background), css(tt.textColor), px(tt.border.width), css(tt.border.color), px(tt.borderRadius));

  // Text fields: dense, filled, outlined.
  q += QStringLiteral(
           "QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QDateEdit, QTimeEdit, QComboBox[editable=\"true\"] {"
           " background-color: %1; color: %2; border: %3 solid %4; border-radius: %5; padding: %6;"
           " selection-background-color: %7; selection-color: %8; }\n")
           .arg(css(in.fillColor), css(s.onSurface), px(normalBorder), css(in.border.color), px(in.borderRadius),
                padFor(normalBorder), css(s.primary), css(s.onPrimary));
  q += QStringLiteral(
           "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus,"
           " QDateEdit:focus, QTimeEdit:focus { border: %1 solid %2; padding: %3; }\n")
           .arg(px(focusBorder), css(in.focusedBorder.color), padFor(focusBorder));
  q += QStringLiteral("QLineEdit[error=\"true\"], QPlainTextEdit[error=\"true\"] { border: %1 solid %2; padding: %3; }\n")
           .arg(px(errorBorder), css(in.errorBorder.color), padFor(errorBorder));
  q += QStringLiteral("QLineEdit:disabled, QPlainTextEdit:disabled { color: %1; border-color: %2; }\n")
           .arg(css(disabledText), css(alpha(s.onSurface, 0.12)));
  q += QStringLiteral("QLineEdit[readOnly=\"true\"] { color: %1; }\n").arg(css(s.onSurface));

  // Buttons by variant.
  auto padding = [](const ButtonTheme& b) {
    return px(b.paddingVertical) + QLatin1Char(' ') + px(b.paddingHorizontal);
  };
  auto minHeight = [](const ButtonTheme& b, int border) {
    return px(std::max(0.0, b.minimumSize.height() - 2 * b.paddingVertical - 2 * border));
  };
  auto minWidth = [](const ButtonTheme& b, int border) {
    return px(std::max(0.0, b.minimumSize.width() - 2 * b.paddingHorizontal - 2 * border));
  };
  q += QStringLiteral(
           "QPushButton[variant=\"filled\"] { background-color: %1; color: %2; border: none; border-radius: %3;"
           " padding: %4; min-height: %5; min-width: %6; }\n"
           "QPushButton[variant=\"filled\"]:hover { background-color: %7; }\n"
           "QPushButton[variant=\"filled\"]:pressed { background-color: %8; }\n"
           "QPushButton[variant=\"filled\"]:disabled { background-color: %9; color: %10; }\n")
           .arg(css(s.primary), css(s.onPrimary), px(fb.borderRadius), padding(fb), minHeight(fb, 0), minWidth(fb, 0),
                css(s.primary.lighter(108)), css(s.primary.darker(110)), css(disabledFill))
           .arg(css(disabledText));
  q += QStringLiteral(
           "QPushButton[variant=\"tonal\"] { background-color: %1; color: %2; border: none; border-radius: %3;"
           " padding: %4; min-height: %5; min-width: %6; }\n"
           "QPushButton[variant=\"tonal\"]:hover { background-color: %7; }\n"
           "QPushButton[variant=\"tonal\"]:disabled { background-color: %8; color: %9; }\n")
           .arg(css(s.secondaryContainer), css(s.onSecondaryContainer), px(fb.borderRadius), padding(fb),
                minHeight(fb, 0), minWidth(fb, 0), css(s.secondaryContainer.darker(106)), css(disabledFill),
                css(disabledText));
  q += QStringLiteral(
           "QPushButton[variant=\"outlined\"] { background-color: transparent; color: %1; border: %2 solid %3;"
           " border-radius: %4; padding: %5; min-height: %6; min-width: %7; }\n"
           "QPushButton[variant=\"outlined\"]:hover { background-color: %8; }\n"
           "QPushButton[variant=\"outlined\"]:disabled { color: %9; border-color: %10; }\n")
           .arg(css(ob.foreground.value_or(s.primary)), px(ob.side ? ob.side->width : 1),
                css(ob.side ? ob.side->color : s.outline), px(ob.borderRadius), padding(ob), minHeight(ob, 1),
                minWidth(ob, 1), css(alpha(s.primary, 0.08)), css(disabledText))
           .arg(css(alpha(s.onSurface, 0.12)));
  const QString textButtonRule = QStringLiteral(
      "QPushButton[variant=\"%1\"] { background-color: transparent; color: %2; border: none; border-radius: %3;"
      " padding: %4; }\n"
      "QPushButton[variant=\"%1\"]:hover { background-color: %5; }\n"
      "QPushButton[variant=\"%1\"]:disabled { color: %6; }\n");
  q += textButtonRule.arg(QStringLiteral("text"), css(tb.foreground.value_or(s.primary)), px(tb.borderRadius),
                          padding(tb), css(alpha(s.primary, 0.08)), css(disabledText));
  q += textButtonRule.arg(QStringLiteral("dangerText"), css(s.error), px(tb.borderRadius), padding(tb),
                          css(alpha(s.error, 0.08)), css(disabledText));
  q += QStringLiteral("QPushButton[density=\"compact\"] { padding: 4px 8px; min-height: 0px; min-width: 0px; }\n");

  // Flat icon buttons.
  q += QStringLiteral(
           "QToolButton[variant=\"icon\"] { background-color: transparent; border: none; border-radius: 16px; padding: 6px; }\n"
           "QToolButton[variant=\"icon\"]:hover { background-color: %1; }\n"
           "QToolButton[variant=\"icon\"]:pressed { background-color: %2; }\n"
           "QToolButton[variant=\"icon\"]:checked { background-color: %3; }\n"
           "QToolButton[variant=\"icon\"][density=\"compact\"] { padding: 0px; min-width: 32px; min-height: 32px; }\n")
           .arg(css(alpha(s.onSurface, 0.08)), css(alpha(s.onSurface, 0.12)), css(s.secondaryContainer));

  // A module's page: the frame around its panels and the panels.
  q += QStringLiteral(
           "velmora--BaseFeatureShellLayout { background: %1; }\n"
           "velmora--BaseFeatureShellLayout QFrame#shellResultPanel,"
           " velmora--BaseFeatureShellLayout QFrame#shellMainPanel,"
           " velmora--BaseFeatureShellLayout QFrame#shellDebugPanel { background: %2; border-radius: 12px; "
           "}\n")
           .arg(theme.isDark() ? QStringLiteral("#3B3B3B") : QStringLiteral("#F3F3F3"),
                theme.isDark() ? QStringLiteral("#242424") : QStringLiteral("#FFFFFF"));
  q += QStringLiteral("QProgressBar { background-color: %1; border: none; border-radius: 2px; max-height: 4px; }\n"
                      "QProgressBar::chunk { background-color: %2; border-radius: 2px; }\n")
           .arg(css(s.surfaceContainerHighest), css(s.primary));
  q += QStringLiteral("QMenu { background-color: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 4px; }\n"
                      "QMenu::item { padding: 6px 16px; border-radius: 6px; }\n"
                      "QMenu::item:selected { background-color: %4; }\n")
           .arg(css(s.surfaceContainer), css(s.onSurface), css(s.outlineVariant), css(alpha(s.onSurface, 0.08)));
  return q;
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
    if (app->style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0) {
      if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app->setStyle(fusion);
    }
    const QPalette palette = buildPalette(theme);
    app->setPalette(palette);
    QToolTip::setPalette(palette);
    // Every widget hears of a new application font and lays itself out again: only when it changes.
    const QFont font = theme.textTheme.bodyMedium.toFont();
    if (QApplication::font() != font) app->setFont(font);
    app->setStyleSheet(buildStyleSheet(theme));
  }
  emit themeChanged();
}

}  // namespace velmora
