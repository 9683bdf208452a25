/*
 * Paints a Fusion-based style whose colours and metrics come from the current theme, read at each
 * paint rather than at polish time. Small helpers compute a look (`PushLook`, `IconButtonLook`,
 * `FieldLook`) from a widget's class, its "variant" and "density" properties and the option state.
 * The same look then feeds `polish` (minimum size), `sizeFromContents` (size hint),
 * `subElementRect` (text area) and the draw overrides, so a widget's size and its painting agree.
 * Elements without a themed look fall through to the Fusion base. `FocusRing` is a child widget
 * that filters focus and resize events of its target and frame, and paints the style's focus
 * primitive over the frame.
 */
#include "shared/theme/app_style.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QStyleOptionFocusRect>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <optional>

#include "shared/theme/app_theme.h"
#include "shared/theme/icon_ink.h"

namespace velmora {

namespace {

// Rounds half away from zero, so 1.5 becomes 2 and 2.4 becomes 2.
int roundedPx(double v) {
  return static_cast<int>(std::lround(v));
}

QColor fadedBy(QColor c, double opacity) {
  c.setAlphaF(static_cast<float>(c.alphaF() * opacity));
  return c;
}

// A null widget never matches, and neither does a widget whose property string differs from the
// variant name.
bool hasVariant(const QWidget* widget, const char* variant) {
  return widget && widget->property(ButtonVariant::kProperty).toString() == QLatin1String(variant);
}

bool isCompact(const QWidget* widget) {
  return widget && widget->property(ButtonVariant::kDensityProperty).toString() ==
                       QLatin1String(ButtonVariant::kCompact);
}

// How a push button of one variant looks in one state.
struct PushLook {
  QColor background;
  QColor foreground;
  QColor border;
  // Painted inside the button's rectangle, and also added to each side of the size hint and the
  // minimum size.
  int borderWidth = 0;
  int radius = 0;
  int paddingHorizontal = 0;
  int paddingVertical = 0;
  QSize minimumContents{0, 0};  // without padding and border
  // The colour of icons without one of their own: the text colour on a coloured fill (the
  // theme's onSurface would fade into a light fill), none where the button has no fill.
  QColor iconInk;
};

// Returns no look for a widget that is not a QPushButton, has no variant, or has a variant not
// handled below; such buttons keep Fusion's painting and size. Hover and press count only while
// the button is enabled.
std::optional<PushLook> pushLook(const QWidget* widget, QStyle::State state) {
  if (!qobject_cast<const QPushButton*>(widget)) return std::nullopt;
  const QString variant = widget->property(ButtonVariant::kProperty).toString();
  if (variant.isEmpty()) return std::nullopt;
  const AppTheme& theme = currentTheme();
  const ColorScheme& s = theme.colorScheme;
  const bool enabled = state & QStyle::State_Enabled;
  const bool hover = enabled && (state & QStyle::State_MouseOver);
  const bool pressed = enabled && (state & QStyle::State_Sunken);
  // Disabled buttons use onSurface at 12% for fills and borders and at 38% for text, whatever the
  // variant.
  const QColor disabledFill = fadedBy(s.onSurface, 0.12);
  const QColor disabledText = fadedBy(s.onSurface, 0.38);
  // The theme's minimum size covers the whole button, so padding and border are subtracted on both
  // sides, clamped at zero. For example, a minimum width of 64 with horizontal padding 24 and a
  // border of 1 leaves 64 − 48 − 2 = 14 px for the contents.
  auto shape = [](PushLook& look, const ButtonTheme& b, int border, bool withMinimum) {
    look.radius = roundedPx(b.borderRadius);
    look.paddingHorizontal = roundedPx(b.paddingHorizontal);
    look.paddingVertical = roundedPx(b.paddingVertical);
    look.borderWidth = border;
    if (withMinimum) {
      look.minimumContents =
          QSize(roundedPx(std::max(0.0, b.minimumSize.width() - 2 * b.paddingHorizontal - 2 * border)),
                roundedPx(std::max(0.0, b.minimumSize.height() - 2 * b.paddingVertical - 2 * border)));
    }
  };
  PushLook look;
  if (variant == QLatin1String(ButtonVariant::kFilled)) {
    shape(look, theme.filledButton, 0, true);
    // Press takes precedence over hover: `darker(110)` divides the value by 1.1, and
    // `lighter(108)` multiplies it by 1.08.
    look.background = pressed ? s.primary.darker(110) : hover ? s.primary.lighter(108) : s.primary;
    look.foreground = s.onPrimary;
    look.iconInk = s.onPrimary;
    if (!enabled) {
      look.background = disabledFill;
      look.foreground = disabledText;
      // A disabled filled button keeps only a faint fill, so no icon ink is set.
      look.iconInk = QColor();
    }
  } else if (variant == QLatin1String(ButtonVariant::kTonal)) {
    shape(look, theme.filledButton, 0, true);
    // Tonal buttons shade on hover only; pressing does not change their fill.
    look.background = hover ? s.secondaryContainer.darker(106) : s.secondaryContainer;
    look.foreground = s.onSecondaryContainer;
    look.iconInk = s.onSecondaryContainer;
    if (!enabled) {
      look.background = disabledFill;
      look.foreground = disabledText;
      look.iconInk = QColor();
    }
  } else if (variant == QLatin1String(ButtonVariant::kOutlined)) {
    const ButtonTheme& ob = theme.outlinedButton;
    // Without a side in the theme, the border is 1 px, and the minimum is computed with that
    // width.
    shape(look, ob, roundedPx(ob.side ? ob.side->width : 1), true);
    look.border = ob.side ? ob.side->color : s.outline;
    // An outlined button has no fill, so `iconInk` stays invalid; its focus ring therefore keeps
    // the highlight colour.
    look.background = hover ? fadedBy(s.primary, 0.08) : QColor(Qt::transparent);
    look.foreground = ob.foreground.value_or(s.primary);
    if (!enabled) {
      look.foreground = disabledText;
      look.border = disabledFill;
    }
  } else if (variant == QLatin1String(ButtonVariant::kText) ||
             variant == QLatin1String(ButtonVariant::kDangerText)) {
    const bool danger = variant == QLatin1String(ButtonVariant::kDangerText);
    // Text buttons take no minimum, so `minimumContents` stays 0×0 and `polish` sets none.
    shape(look, theme.textButton, 0, false);
    const QColor accent = danger ? s.error : s.primary;
    look.background = hover ? fadedBy(accent, 0.08) : QColor(Qt::transparent);
    // The danger variant always uses the error colour and ignores the text button theme's
    // foreground.
    look.foreground = danger ? s.error : theme.textButton.foreground.value_or(s.primary);
    if (!enabled) look.foreground = disabledText;
  } else {
    return std::nullopt;
  }
  // Compact density is applied last and overrides the variant's padding and minimum, but keeps its
  // border, radius and colours.
  if (isCompact(widget)) {
    look.paddingVertical = 4;
    look.paddingHorizontal = 8;
    look.minimumContents = QSize(0, 0);
  }
  return look;
}

// A flat icon button: a rounded highlight while hovered, pressed or checked.
struct IconButtonLook {
  // The gap between the highlight's edge and the icon on every side.
  int padding = 6;
  QSize minimum{0, 0};
};

// Only a QToolButton with the icon variant gets this look. Compact density removes the padding and
// sets a 32×32 minimum.
std::optional<IconButtonLook> iconButtonLook(const QWidget* widget) {
  if (!qobject_cast<const QToolButton*>(widget) || !hasVariant(widget, ButtonVariant::kIcon))
    return std::nullopt;
  IconButtonLook look;
  if (isCompact(widget)) {
    look.padding = 0;
    look.minimum = QSize(32, 32);
  }
  return look;
}

// A text field's frame in one state: the border width changes with focus and errors, the padding
// shrinks to match so the text stays where it is.
struct FieldLook {
  QColor fill;
  QColor border;
  // One pixel unless focus or an error asks for more.
  int borderWidth = 1;
  int radius = 0;
  int insetHorizontal = 0;  // border and padding
  int insetVertical = 0;
};

// A framed line edit. The editors inside spin boxes, date and time edits and combo boxes have no
// frame of their own: their owner draws it, so they get no second box inside it.
bool isTextField(const QWidget* widget) {
  const auto* edit = qobject_cast<const QLineEdit*>(widget);
  return edit != nullptr && edit->hasFrame();
}

FieldLook fieldLook(const QWidget* widget, QStyle::State state) {
  const AppTheme& theme = currentTheme();
  const InputDecorationTheme& in = theme.inputDecoration;
  FieldLook look;
  look.fill = in.fillColor;
  look.border = in.border.color;
  look.radius = roundedPx(in.borderRadius);
  // The extra 1 is the normal border. The insets are the same in every state, so a thicker focus
  // or error border eats into the padding instead of moving the text. For example, padding 12
  // gives an inset of 13; a 2 px focus border then leaves 11 px of padding.
  look.insetHorizontal = roundedPx(in.paddingHorizontal) + 1;
  look.insetVertical = roundedPx(in.paddingVertical) + 1;
  if (state & QStyle::State_HasFocus) {
    // Rounded up to whole pixels: a width of 1.5 becomes 2.
    look.borderWidth = static_cast<int>(std::ceil(in.focusedBorder.width));
    look.border = in.focusedBorder.color;
  }
  // Checked after focus, so an error border wins even while the field is focused.
  if (widget && widget->property("error").toBool()) {
    look.borderWidth = static_cast<int>(std::ceil(in.errorBorder.width));
    look.border = in.errorBorder.color;
  }
  // Disabled changes only the border colour; the width chosen above stays.
  if (!(state & QStyle::State_Enabled)) look.border = fadedBy(theme.colorScheme.onSurface, 0.12);
  return look;
}

// Shared by every focus ring this style draws, whether on buttons, tabs, fields or `FocusRing`.
constexpr int kFocusRingWidth = 2;
constexpr int kFocusRingRadius = 4;

// A rounded box the way style sheets draw one: the border inside the rectangle.
void paintBox(QPainter* painter, const QRect& rect, const QColor& fill, const QColor& border, int borderWidth,
              int radius) {
  // Save and restore keep the antialiasing hint, pen and brush from reaching the caller's later
  // painting.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, true);
  const QRectF outer(rect);
  // An invalid or fully transparent colour skips that part, which lets callers ask for a
  // border-only or fill-only box.
  if (fill.isValid() && fill.alpha() > 0) {
    QPainterPath path;
    path.addRoundedRect(outer, radius, radius);
    painter->fillPath(path, fill);
  }
  if (borderWidth > 0 && border.isValid() && border.alpha() > 0) {
    // A pen is stroked centred on its path, so the outline is inset by half its width to stay
    // inside the rectangle. The radius shrinks by the same amount so the border follows the fill's
    // curve. For example, width 2 and radius 8 draw at an inset of 1 with radius 7.
    const double half = borderWidth / 2.0;
    const double inner = std::max(0.0, radius - half);
    painter->setPen(QPen(border, borderWidth));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(outer.adjusted(half, half, -half, -half), inner, inner);
  }
  painter->restore();
}

}  // namespace

// QProxyStyle takes ownership of the Fusion style passed here.
AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void AppStyle::polish(QWidget* widget) {
  QProxyStyle::polish(widget);
  if (!widget) return;
  // Qt's tool tip label gets 4 px side margins, alongside the 4 px frame width in `pixelMetric`.
  if (widget->inherits("QTipLabel")) widget->setContentsMargins(4, 0, 4, 0);
  // A variant's minimum size is the widget's own minimum, as a style sheet's min-width and
  // min-height are: a crowded layout may shrink the button down to it, not below.
  if (const auto look = pushLook(widget, State_Enabled)) {
    // The look is asked for in the enabled state. Text buttons and compact buttons have an empty
    // minimum here, so their widget minimum is left alone.
    if (!look->minimumContents.isEmpty()) {
      widget->setMinimumSize(look->minimumContents + QSize(2 * (look->paddingHorizontal + look->borderWidth),
                                                           2 * (look->paddingVertical + look->borderWidth)));
    }
  } else if (const auto icon = iconButtonLook(widget); icon && !icon->minimum.isEmpty()) {
    // Only compact icon buttons have a non-empty minimum.
    widget->setMinimumSize(icon->minimum);
  }
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
  switch (element) {
    // For framed line edits, the panel paints fill and border in one box; the frame primitive
    // below is suppressed so no second border appears.
    case PE_PanelLineEdit:
      if (isTextField(widget)) {
        const FieldLook look = fieldLook(widget, option->state);
        paintBox(painter, option->rect, look.fill, look.border, look.borderWidth, look.radius);
        return;
      }
      break;
    case PE_FrameLineEdit:
      if (isTextField(widget)) return;  // the panel draws the border
      break;
    case PE_FrameFocusRect:
      // Where the keyboard is: a ring in the highlight colour, strong enough to see on every
      // surface of the theme (the base style's ring is nearly transparent). As with the base
      // style, only once the keyboard has moved the focus in the window.
      if (option->state & State_KeyboardFocusChange) {
        // The Active group's highlight is used, so the ring keeps its strength in an inactive
        // window.
        const QColor ring = option->palette.color(QPalette::Active, QPalette::Highlight);
        paintBox(painter, option->rect, QColor(), ring, kFocusRingWidth, kFocusRingRadius);
      }
      // Without a keyboard focus change nothing is drawn, and the base style's ring is never drawn
      // either.
      return;
    case PE_IndicatorCheckBox: {
      // A box that stands out from every surface of the theme (the base style's edge is a shade
      // of the window colour, nearly invisible in the dark theme): the muted text colour's edge
      // when off, filled with the primary colour and a tick when on.
      const ColorScheme& scheme = currentTheme().colorScheme;
      const bool on = option->state & State_On;
      const bool partial = option->state & State_NoChange;
      const bool enabled = option->state & State_Enabled;
      // A square on the shorter side, minus 2, centred in the rectangle: a 16×16 indicator gives a
      // 14 px box at offset 1.
      const double side = std::min(option->rect.width(), option->rect.height()) - 2.0;
      const QRectF box(option->rect.x() + (option->rect.width() - side) / 2.0,
                       option->rect.y() + (option->rect.height() - side) / 2.0, side, side);
      // A partial check is filled like a checked one and differs only by its dash.
      QColor edge = on || partial ? scheme.primary : scheme.onSurfaceVariant;
      QColor ink = scheme.onPrimary;
      if (!enabled) {
        edge.setAlphaF(0.38f);
        ink.setAlphaF(0.38f);
      }
      painter->save();
      painter->setRenderHint(QPainter::Antialiasing, true);
      if (on || partial) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(edge);
        painter->drawRoundedRect(box, 2, 2);
        // The stroke scales with the box and is at least 1.5 px: a 14 px box gets 1.75 px.
        painter->setPen(QPen(ink, std::max(1.5, side / 8.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        if (partial) {
          painter->drawLine(QPointF(box.left() + side * 0.25, box.center().y()),
                            QPointF(box.right() - side * 0.25, box.center().y()));
        } else {
          // The tick's three points are fractions of the side, so it scales with the box.
          const QPointF tick[] = {{box.left() + side * 0.22, box.top() + side * 0.52},
                                  {box.left() + side * 0.42, box.top() + side * 0.72},
                                  {box.left() + side * 0.78, box.top() + side * 0.30}};
          painter->drawPolyline(tick, 3);
        }
      } else {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(edge, 2));
        // The 2 px pen is centred on the path; shrinking the box by 1 keeps the stroke inside it.
        painter->drawRoundedRect(box.adjusted(1, 1, -1, -1), 2, 2);
      }
      painter->restore();
      return;
    }
    case PE_PanelTipLabel: {
      const TooltipTheme& tip = currentTheme().tooltip;
      // The square fill covers the whole rectangle, and the rounded border is drawn over it with a
      // width of at least 1 px.
      painter->fillRect(option->rect, tip.background);
      paintBox(painter, option->rect, QColor(), tip.border.color, std::max(1, roundedPx(tip.border.width)),
               roundedPx(tip.borderRadius));
      return;
    }
    default:
      break;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void AppStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const {
  if (element == CE_TabBarTabLabel && (option->state & State_HasFocus)) {
    // The base style draws the focused tab's ring itself, bypassing this style: the label without
    // it, then the ring.
    if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
      QStyleOptionTab label(*tab);
      label.state &= ~State_HasFocus;
      QProxyStyle::drawControl(element, &label, painter, widget);
      QStyleOptionFocusRect focus;
      // Copies the shared option fields (state, palette, rect, direction) into the focus option.
      focus.QStyleOption::operator=(*option);
      focus.rect = option->rect.adjusted(2, 2, -2, -2);
      // Goes through this style's own `drawPrimitive`, so the tab ring also appears only after a
      // keyboard focus change.
      drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
      return;
    }
  }
  if (element == CE_PushButton) {
    if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
      if (const auto look = pushLook(widget, option->state)) {
        // The box is painted first; the label then draws inside the border.
        paintBox(painter, option->rect, look->background, look->border, look->borderWidth, look->radius);
        QStyleOptionButton label(*button);
        const int inset = look->borderWidth;
        label.rect = option->rect.adjusted(inset, inset, -inset, -inset);
        // All three groups are set so the base label uses the look's text colour whatever group it
        // reads.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
          label.palette.setColor(group, QPalette::ButtonText, look->foreground);
        {
          // The ink object lives only for the block, so it covers just the label's drawing.
          const IconInk ink(look->iconInk);
          QProxyStyle::drawControl(CE_PushButtonLabel, &label, painter, widget);
        }
        if (option->state & State_HasFocus) {
          QStyleOptionFocusRect focus;
          focus.QStyleOption::operator=(*option);
          // One pixel inside the border, so the ring sits within the button's box.
          focus.rect = option->rect.adjusted(inset + 1, inset + 1, -inset - 1, -inset - 1);
          // On a coloured fill the ring takes the text's colour: the highlight may be the fill.
          if (look->iconInk.isValid()) focus.palette.setColor(QPalette::Highlight, look->foreground);
          // Also through this style, so it is drawn only after a keyboard focus change.
          drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
        }
        return;
      }
    }
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                  QPainter* painter, const QWidget* widget) const {
  if (control == CC_ScrollBar) {
    if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
      drawScrollBar(*bar, painter, widget);
      return;
    }
  }
  if (control == CC_ToolButton) {
    if (const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
      if (const auto look = iconButtonLook(widget)) {
        const ColorScheme& s = currentTheme().colorScheme;
        const bool enabled = option->state & State_Enabled;
        QColor background;
        // Later checks override earlier ones: pressed beats hover, and checked beats both, even
        // when the button is disabled.
        if (enabled && (option->state & State_MouseOver)) background = fadedBy(s.onSurface, 0.08);
        if (enabled && (option->state & State_Sunken)) background = fadedBy(s.onSurface, 0.12);
        if (option->state & State_On) background = s.secondaryContainer;
        // Drawn only when a state asked for a highlight; a resting icon button paints no
        // background.
        if (background.isValid()) paintBox(painter, option->rect, background, QColor(), 0, 16);
        QStyleOptionToolButton label(*tool);
        label.rect = option->rect.adjusted(look->padding, look->padding, -look->padding, -look->padding);
        // The label is drawn as unpressed and flat; the highlight above already shows the press.
        label.state &= ~(State_Sunken | State_AutoRaise);
        QProxyStyle::drawControl(CE_ToolButtonLabel, &label, painter, widget);
        if (option->state & State_HasFocus) {
          QStyleOptionFocusRect focus;
          focus.QStyleOption::operator=(*option);
          // The ring covers the whole button rectangle, with no inset.
          drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
        }
        // Buttons with a split menu or a delayed popup get no arrow here.
        if ((tool->features & QStyleOptionToolButton::HasMenu) &&
            !(tool->features & QStyleOptionToolButton::MenuButtonPopup) &&
            !(tool->features & QStyleOptionToolButton::PopupDelay)) {
          // An instant-popup menu shows the small arrow in the bottom right corner.
          const int size = QProxyStyle::pixelMetric(PM_MenuButtonIndicator, option, widget);
          QStyleOptionToolButton arrow(*tool);
          // `QRect::right()` and `bottom()` are inclusive, hence the +1. For example, a rect
          // spanning x 0–31 with size 6 puts the arrow at x 26.
          arrow.rect = QRect(option->rect.right() - size + 1, option->rect.bottom() - size + 1, size, size);
          // Called on the base class, so this style's own primitive overrides do not apply to the
          // arrow.
          QProxyStyle::drawPrimitive(PE_IndicatorArrowDown, &arrow, painter, widget);
        }
        return;
      }
    }
  }
  QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QSize AppStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                                 const QWidget* widget) const {
  switch (type) {
    case CT_PushButton:
      if (const auto look = pushLook(widget, option->state)) {
        // Example: contents 14×20 with padding 24×10 and no border give 14+48 by 20+20, a 62×40
        // hint, raised first to the minimum contents if they are larger.
        const QSize contents = contentsSize.expandedTo(look->minimumContents);
        return contents + QSize(2 * (look->paddingHorizontal + look->borderWidth),
                                2 * (look->paddingVertical + look->borderWidth));
      }
      break;
    case CT_ToolButton:
      if (const auto look = iconButtonLook(widget)) {
        // The icon (at least the minimum), three pixels of slack as buttons with a box of their own
        // have always had, and the padding.
        return contentsSize.expandedTo(look->minimum) + QSize(3 + 2 * look->padding, 3 + 2 * look->padding);
      }
      break;
    case CT_LineEdit:
      if (isTextField(widget)) {
        const FieldLook look = fieldLook(widget, option->state);
        // The insets do not depend on state, so the size hint stays the same when focus or an
        // error changes the border.
        return contentsSize + QSize(2 * look.insetHorizontal, 2 * look.insetVertical);
      }
      break;
    default:
      break;
  }
  return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
}

QRect AppStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const {
  if (element == SE_LineEditContents && isTextField(widget)) {
    const FieldLook look = fieldLook(widget, option->state);
    // `visualRect` maps the rectangle for right-to-left layouts; the insets themselves are
    // symmetric.
    return visualRect(option->direction, option->rect,
                      option->rect.adjusted(look.insetHorizontal, look.insetVertical, -look.insetHorizontal,
                                            -look.insetVertical));
  }
  return QProxyStyle::subElementRect(element, option, widget);
}

// Scroll bars in the theme's colours: the track in the container colour, the handle in the outline
// colour (at least 3:1 against the track in both themes), stronger under the pointer or the press.
void AppStyle::drawScrollBar(const QStyleOptionSlider& bar, QPainter* painter, const QWidget* widget) const {
  const ColorScheme& s = currentTheme().colorScheme;
  const bool horizontal = bar.orientation == Qt::Horizontal;
  const bool enabled = bar.state & State_Enabled;
  const QColor ink = enabled ? s.onSurfaceVariant : fadedBy(s.onSurface, 0.38);
  painter->save();
  // The whole bar is filled with the track colour, including the arrow ends.
  painter->fillRect(bar.rect, s.surfaceContainer);
  const struct {
    SubControl part;
    PrimitiveElement arrow;
  } ends[] = {{SC_ScrollBarSubLine, horizontal ? PE_IndicatorArrowLeft : PE_IndicatorArrowUp},
              {SC_ScrollBarAddLine, horizontal ? PE_IndicatorArrowRight : PE_IndicatorArrowDown}};
  for (const auto& end : ends) {
    if (!(bar.subControls & end.part)) continue;
    QStyleOption arrow(bar);
    // Geometry is taken through `proxy()`, so any style layered on top of this one also decides
    // where the parts lie.
    arrow.rect = proxy()->subControlRect(CC_ScrollBar, &bar, end.part, widget);
    // An end part with no room is skipped entirely.
    if (arrow.rect.isEmpty()) continue;
    // The pressed tint appears only on the end button that is active while the bar is sunken.
    if (enabled && (bar.activeSubControls & end.part) && (bar.state & State_Sunken))
      painter->fillRect(arrow.rect, fadedBy(s.onSurface, 0.12));
    // Several roles are set so the arrow takes the ink whichever role the base primitive reads.
    for (auto role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
      arrow.palette.setColor(role, ink);
    proxy()->drawPrimitive(end.arrow, &arrow, painter, widget);
  }
  // No handle is drawn when the range is empty, as in minimum equal to maximum.
  if ((bar.subControls & SC_ScrollBarSlider) && bar.maximum > bar.minimum) {
    QRect handle = proxy()->subControlRect(CC_ScrollBar, &bar, SC_ScrollBarSlider, widget);
    // The handle is inset 3 px across the bar and 1 px along it, so it floats inside the track.
    handle = horizontal ? handle.adjusted(1, 3, -1, -3) : handle.adjusted(3, 1, -3, -1);
    const bool hot = enabled && (bar.activeSubControls & SC_ScrollBarSlider) &&
                     (bar.state & (State_MouseOver | State_Sunken));
    const QColor fill = !enabled ? fadedBy(s.onSurface, 0.38) : hot ? s.onSurfaceVariant : s.outline;
    // A radius of half the short side gives a pill shape; a zero-sized handle is skipped.
    if (handle.width() > 0 && handle.height() > 0)
      paintBox(painter, handle, fill, QColor(), 0, std::min(handle.width(), handle.height()) / 2);
  }
  painter->restore();
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  switch (metric) {
    case PM_ToolTipLabelFrameWidth:
      // The tool tip's frame width, which pairs with the margins set in `polish`.
      return 4;
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
      // Themed buttons do not shift their label when pressed. The option can be null, in which
      // case an empty state is used.
      if (pushLook(widget, option ? option->state : QStyle::State()) || iconButtonLook(widget)) return 0;
      break;
    default:
      break;
  }
  return QProxyStyle::pixelMetric(metric, option, widget);
}

// Returns null for a null target. The ring becomes a child of the frame, which owns and deletes
// it.
FocusRing* FocusRing::attach(QWidget* target, QWidget* frame) {
  if (!target) return nullptr;
  return new FocusRing(target, frame ? frame : target);
}

FocusRing::FocusRing(QWidget* target, QWidget* frame) : QWidget(frame), target_(target) {
  setObjectName(QStringLiteral("focusRing"));
  // Mouse events pass through to the frame's widgets underneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  // Stays hidden until `follow` sees the target holding focus.
  hide();
  // Focus changes come from the target and resizes from the frame; both are watched when they
  // differ.
  target->installEventFilter(this);
  if (frame != target) frame->installEventFilter(this);
  // Syncs at once, in case the target already has focus.
  follow();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
  (void)watched;
  switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Resize:
      follow();
      break;
    default:
      break;
  }
  // Returns false so the watched widgets still receive every event.
  return false;
}

void FocusRing::follow() {
  // `target_` is a QPointer, so once the target is destroyed the ring hides instead of touching
  // it.
  const bool shows = target_ && target_->hasFocus();
  if (shows) {
    // Covers the frame's whole rectangle and is raised above its other children, so the ring is
    // not hidden beneath them.
    setGeometry(parentWidget()->rect());
    raise();
  }
  setVisible(shows);
  update();
}

void FocusRing::paintEvent(QPaintEvent*) {
  // Checked again here, because a paint can arrive after focus has already left the target.
  if (!target_ || !target_->hasFocus()) return;
  QPainter painter(this);
  QStyleOptionFocusRect option;
  // `initFrom` copies the target's state, including the keyboard focus change flag that the
  // style's focus primitive requires.
  option.initFrom(target_);
  option.rect = rect();
  // Uses the ring's own style with the target as the widget, so the ring matches the one drawn on
  // other controls.
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, target_);
}

}  // namespace velmora
