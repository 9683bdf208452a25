/*
 * Maps the code points that pages use for icons to glyphs of bundled icon fonts, and draws them.
 * lookup() scans a fixed table, and icon() wraps a found glyph in a GlyphIconEngine. The engine
 * draws the glyph as text, centred and sized to the shorter side of the rect, and picks its colour
 * each time it paints. IconInk sets a per-thread colour for icons without one while it lives, and
 * restores the previous colour when destroyed, so scopes nest. pixmap() and paint() draw without
 * keeping a QIcon, and paint() uses exactly the colour it is given.
 */
#include "shared/theme/app_icons.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <algorithm>

#include "shared/theme/app_fonts.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/icon_ink.h"

namespace velmora {

namespace {

// Every icon code point the pages use. The pages name icons by the numbering of the platform the
// application was first written for; each is drawn with the glyph of the same meaning in a bundled
// font (the last column is the glyph's name in that font).
const std::vector<IconGlyph> kIcons = {
    {0xE03A, IconFont::materialIcons, 0xE192, "access_time"},
    {0xE043, IconFont::materialIcons, 0xE853, "account_circle"},
    {0xE047, IconFont::materialIcons, 0xE145, "add"},
    {0xE050, IconFont::materialIcons, 0xE146, "add_box"},
    {0xE092, IconFont::materialIcons, 0xE5C4, "arrow_back"},
    {0xE0B9, IconFont::materialIcons, 0xE661, "auto_awesome_motion"},
    {0xE123, IconFont::materialIcons, 0xE936, "calendar_view_day"},
    {0xE125, IconFont::materialIcons, 0xEFE8, "calendar_view_week"},
    {0xE156, IconFont::materialIcons, 0xE5CA, "check"},
    {0xE159, IconFont::materialIcons, 0xE86C, "check_circle"},
    {0xE15A, IconFont::materialIcons, 0xE92D, "check_circle_outline"},
    {0xE15E, IconFont::materialIcons, 0xE5CB, "chevron_left"},
    {0xE15F, IconFont::materialIcons, 0xE5CC, "chevron_right"},
    {0xE160, IconFont::materialIcons, 0xEB41, "child_care"},
    {0xE163, IconFont::materialIcons, 0xEF4A, "circle"},
    {0xE168, IconFont::materialIcons, 0xE14C, "clear"},
    {0xE16A, IconFont::materialIcons, 0xE5CD, "close"},
    {0xE190, IconFont::materialIcons, 0xE14D, "content_copy"},
    {0xE1A2, IconFont::materialIcons, 0xEB42, "child_friendly"},
    {0xE1B6, IconFont::materialIcons, 0xE916, "date_range"},
    {0xE1B9, IconFont::materialIcons, 0xE872, "delete"},
    {0xE1BB, IconFont::materialIcons, 0xE92E, "delete_outline"},
    {0xE1BF, IconFont::materialIcons, 0xE873, "description"},
    {0xE201, IconFont::materialIcons, 0xF090, "download"},
    {0xE207, IconFont::materialIcons, 0xE945, "drag_indicator"},
    {0xE20B, IconFont::materialIcons, 0xE9A2, "drive_file_rename_outline"},
    {0xE21A, IconFont::materialIcons, 0xE3C9, "edit"},
    {0xE222, IconFont::materialIcons, 0xF21A, "elderly"},
    {0xE237, IconFont::materialIcons, 0xE000, "error"},
    {0xE238, IconFont::materialIcons, 0xE001, "error_outline"},
    {0xE23E, IconFont::materialIcons, 0xE878, "event"},
    {0xE280, IconFont::materialIcons, 0xE152, "filter_list"},
    {0xE2A3, IconFont::materialIcons, 0xE2C7, "folder"},
    {0xE2A4, IconFont::materialIcons, 0xE2C8, "folder_open"},
    {0xE2EB, IconFont::materialIcons, 0xF233, "groups"},
    {0xE309, IconFont::materialIcons, 0xE53B, "layers"},
    {0xE314, IconFont::materialIcons, 0xE889, "history"},
    {0xE318, IconFont::materialIcons, 0xE88A, "home"},
    {0xE33D, IconFont::materialIcons, 0xE88F, "info_outline"},
    {0xE353, IconFont::materialIcons, 0xE313, "keyboard_arrow_down"},
    {0xE356, IconFont::materialIcons, 0xE316, "keyboard_arrow_up"},
    {0xE364, IconFont::materialIcons, 0xE892, "label"},
    {0xE366, IconFont::materialIcons, 0xE894, "language"},
    {0xE380, IconFont::materialIcons, 0xE157, "link"},
    {0xE381, IconFont::materialIcons, 0xE16F, "link_off"},
    {0xE385, IconFont::materialIcons, 0xE896, "list"},
    {0xE3B3, IconFont::materialIcons, 0xE9BA, "logout"},
    {0xE3DA, IconFont::materialIcons, 0xEB4F, "meeting_room"},
    {0xE402, IconFont::materialIcons, 0xE5D3, "more_horiz"},
    {0xE44A, IconFont::materialIcons, 0xE89C, "note_add"},
    {0xE45C, IconFont::materialIcons, 0xE89E, "open_in_new"},
    {0xE486, IconFont::materialIcons, 0xE7FB, "people"},
    {0xE488, IconFont::materialIcons, 0xE7FC, "people_outline"},
    {0xE491, IconFont::materialIcons, 0xE7FD, "person"},
    {0xE497, IconFont::materialIcons, 0xE7FF, "person_outline"},
    {0xE49C, IconFont::materialIcons, 0xF106, "person_search"},
    {0xE4F0, IconFont::materialIcons, 0xE871, "dashboard"},
    {0xE50D, IconFont::materialIcons, 0xE8B0, "receipt"},
    {0xE514, IconFont::materialIcons, 0xE5D5, "refresh"},
    {0xE550, IconFont::materialIcons, 0xE161, "save"},
    {0xE567, IconFont::materialIcons, 0xE8B6, "search"},
    {0xE568, IconFont::materialIcons, 0xEA76, "search_off"},
    {0xE630, IconFont::materialIcons, 0xE8E1, "track_changes"},
    {0xE637, IconFont::materialIcons, 0xE62A, "system_update"},
    {0xE662, IconFont::materialIcons, 0xE425, "timer"},
    {0xE66A, IconFont::materialIcons, 0xE8DF, "today"},
    {0xE683, IconFont::materialIcons, 0xE429, "tune"},
    {0xE692, IconFont::materialIcons, 0xE923, "update"},
    {0xE695, IconFont::materialIcons, 0xE9FC, "upload_file"},
    {0xE696, IconFont::materialIcons, 0xF09B, "upload"},
    {0xE6BD, IconFont::materialIcons, 0xE8F4, "visibility"},
    {0xE6BE, IconFont::materialIcons, 0xE8F5, "visibility_off"},
    {0xE6EB, IconFont::materialIcons, 0xE648, "wifi_off"},
    {0xE6F2, IconFont::materialIcons, 0xE8F3, "view_week"},
    {0xE6FF, IconFont::materialIcons, 0xE56B, "zoom_out_map"},
    {0xEE32, IconFont::materialIcons, 0xEA40, "apartment"},
    {0xEE98, IconFont::materialIcons, 0xE898, "lock_open"},
    {0xEF37, IconFont::materialIcons, 0xE574, "category"},
    {0xEF7F, IconFont::materialIcons, 0xE2EC, "copy_all"},
    {0xEF9F, IconFont::materialIcons, 0xE51C, "dark_mode"},
    {0xEFAE, IconFont::materialIcons, 0xEF42, "article"},
    {0xF00D, IconFont::materialIcons, 0xE745, "edit_note"},
    {0xF02F, IconFont::materialIcons, 0xE616, "event_note"},
    {0xF046, IconFont::materialIcons, 0xF1A2, "family_restroom"},
    {0xF0D9, IconFont::materialIcons, 0xE7EF, "group"},
    {0xF0DB, IconFont::materialIcons, 0xE886, "group_work"},
    {0xF120, IconFont::materialIcons, 0xE3F4, "image"},
    {0xF126, IconFont::materialIcons, 0xE156, "inbox"},
    {0xF12D, IconFont::materialIcons, 0xE24D, "insert_drive_file"},
    {0xF134, IconFont::materialIcons, 0xE1A1, "inventory_2"},
    {0xF14C, IconFont::materialIcons, 0xE937, "label_important"},
    {0xF162, IconFont::materialIcons, 0xE518, "light_mode"},
    {0xF198, IconFont::materialIcons, 0xE860, "assignment_return"},
    {0xF1C0, IconFont::materialIcons, 0xF1B5, "sensor_door"},
    {0xF1C2, IconFont::materialIcons, 0xEA19, "menu_book"},
    {0xF1E7, IconFont::materialIcons, 0xE5D4, "more_vert"},
    {0xF279, IconFont::materialIcons, 0xE510, "person_off"},
    {0xF2D4, IconFont::materialIcons, 0xE66B, "space_dashboard"},
    {0xF31D, IconFont::materialIcons, 0xE2C9, "folder_shared"},
    {0xF424, IconFont::materialIcons, 0xEAD7, "phishing"},
    {0xF44A, IconFont::materialIcons, 0xE8B5, "schedule"},
    {0xF48F, IconFont::materialIcons, 0xE949, "vertical_split"},
    {0xF679, IconFont::materialIcons, 0xE2CC, "create_new_folder"},
    {0xF7C5, IconFont::materialIcons, 0xE7F0, "group_add"},
    {0xF0067, IconFont::materialIcons, 0xE7FE, "person_add"},
    {0xF02A0, IconFont::materialIcons, 0xF083, "warning_amber"},
    {0xF04C8, IconFont::materialIcons, 0xEB67, "boy"},
    {0xF04CD, IconFont::materialIcons, 0xE7EE, "domain"},
    {0xF04F9, IconFont::materialIcons, 0xEB69, "elderly_woman"},
    {0xF0513, IconFont::materialIcons, 0xEB68, "girl"},
    {0xF052B, IconFont::materialIcons, 0xE73C, "key"},
    {0xF052C, IconFont::materialIcons, 0xEB84, "key_off"},
    {0xF0536, IconFont::materialIcons, 0xEADE, "lock_reset"},
    {0xF0538, IconFont::materialIcons, 0xE4EB, "man"},
    {0xF05AB, IconFont::materialIcons, 0xE13E, "woman"},
    {0xF05F9, IconFont::materialIcons, 0xEAF3, "file_open"},
    {0xF0624, IconFont::materialIcons, 0xE0DA, "vpn_key"},
    {0xF06BB, IconFont::materialIcons, 0xEBCC, "calendar_month"},
    {0xF072B, IconFont::communityIcons, 0xF0DC9, "file-document-edit-outline"},
};

// Per-thread ink for engines without a colour of their own. It is invalid by default, so they fall
// back to the theme, and an IconInk on one thread does not colour painting on another.
thread_local QColor iconInk;

// fromUcs4 turns a code point above 0xFFFF into a surrogate pair, so glyphs beyond the basic
// plane, such as the community font's, become two UTF-16 units.
QString glyphText(std::uint32_t glyph) {
  const char32_t c = glyph;
  return QString::fromUcs4(&c, 1);
}

// Draws the glyph with text drawing in place of stored images, so one icon serves every size and
// colour.
class GlyphIconEngine : public QIconEngine {
 public:
  // An invalid color means the engine has no colour of its own, and the colour is resolved at each
  // paint.
  GlyphIconEngine(IconGlyph glyph, QColor color) : glyph_(glyph), color_(color) {}

  // The state is ignored, so on and off draw alike. Because the colour is chosen anew on each
  // call, a theme change or the ink in force reaches icons made earlier.
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    // No colour of its own: the ink in force, else the theme's onSurface.
    QColor c = color_.isValid() ? color_ : iconInk.isValid() ? iconInk : currentTheme().colorScheme.onSurface;
    // The existing alpha is scaled, so a half-transparent colour becomes 0.5 × 0.38 = 0.19 opaque.
    if (mode == QIcon::Disabled) c.setAlphaF(c.alphaF() * 0.38f);
    // Example: a 24 by 16 rect gives a 16-pixel glyph, centred within the whole rect.
    const int size = std::min(rect.width(), rect.height());
    // save and restore leave the caller's pen, font and render hints as they were.
    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setPen(c);
    // An empty rect gives size 0, which AppIcons::font raises to 1 pixel.
    painter->setFont(AppIcons::font(glyph_.font, size));
    painter->drawText(rect, Qt::AlignCenter, glyphText(glyph_.glyph));
    painter->restore();
  }

  // A plain pixmap request is the scaled request at ratio 1.
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }

  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    // The buffer holds size × scale device pixels, and with the ratio set, painting uses logical
    // coordinates. Example: 24 by 24 at scale 2 gives a 48 by 48 buffer drawn as a 24-pixel icon.
    QPixmap pm(size * scale);
    // Filled transparent first, so only the glyph's pixels end up coloured.
    pm.fill(Qt::transparent);
    pm.setDevicePixelRatio(scale);
    QPainter p(&pm);
    // The rect is in logical pixels, the size asked for, not the scaled one.
    paint(&p, QRect(QPoint(0, 0), size), mode, state);
    return pm;
  }

  // A copy keeps the glyph and the fixed colour; a copy without a colour still follows the ink and
  // the theme when it paints.
  QIconEngine* clone() const override { return new GlyphIconEngine(glyph_, color_); }
  QString key() const override { return QStringLiteral("velmora-glyph"); }

 private:
  IconGlyph glyph_;
  QColor color_;
};

}  // namespace

// Saves the ink in force before replacing it, so nested IconInk objects undo in reverse order and
// leaving an inner scope gives back the outer scope's colour.
IconInk::IconInk(const QColor& color) : previous_(iconInk) {
  iconInk = color;
}

IconInk::~IconInk() {
  iconInk = previous_;
}

// Invalid while no IconInk lives on this thread.
QColor IconInk::current() {
  return iconInk;
}

// The same table that lookup() searches, in its declared order.
const std::vector<IconGlyph>& AppIcons::table() {
  return kIcons;
}

// A linear scan where the first matching row wins, so a code point listed twice resolves to its
// earlier row.
std::optional<IconGlyph> AppIcons::lookup(std::uint32_t codePoint) {
  const auto it = std::find_if(kIcons.begin(), kIcons.end(),
                               [&](const IconGlyph& g) { return g.codePoint == codePoint; });
  // An unknown code point gives no glyph: icon() turns that into a null QIcon and paint() into no
  // drawing.
  if (it == kIcons.end()) return std::nullopt;
  return *it;
}

// Registers the bundled fonts first, so that the family asked for exists in the font database. The
// community font is registered by its own accessor on first request.
QString AppIcons::fontFamily(IconFont font) {
  // The result is ignored: if a font failed to load, AppFonts returns its fallback family name,
  // and the painter draws with whatever font that name finds.
  AppFonts::ensureLoaded();
  return font == IconFont::communityIcons ? AppFonts::communityIconsFamily()
                                          : AppFonts::materialIconsFamily();
}

QFont AppIcons::font(IconFont which, int pixelSize) {
  QFont f(fontFamily(which));
  // A size below 1 becomes 1, since QFont does not accept a pixel size of 0 or less.
  f.setPixelSize(std::max(1, pixelSize));
  // No merging keeps the painter from taking a glyph missing from the icon font from another font,
  // which would draw an unrelated character.
  f.setStyleStrategy(QFont::NoFontMerging);
  // Without hinting, the outline is not snapped to the pixel grid, so the glyph keeps its drawn
  // shape at small sizes.
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

// Looks the code point up first, so an unknown one gives a null icon. The QIcon takes the new
// engine.
QIcon AppIcons::icon(std::uint32_t codePoint, const QColor& color) {
  const auto glyph = lookup(codePoint);
  if (!glyph) return QIcon();
  return QIcon(new GlyphIconEngine(*glyph, color));
}

// Skips the table, so any glyph can be drawn, including one that no code point names.
QIcon AppIcons::icon(const IconGlyph& glyph, const QColor& color) {
  return QIcon(new GlyphIconEngine(glyph, color));
}

// Builds an icon only to learn whether the code point is known, then renders with an engine on the
// stack at the given device pixel ratio.
QPixmap AppIcons::pixmap(std::uint32_t codePoint, int size, const QColor& color, qreal devicePixelRatio) {
  const QIcon i = icon(codePoint, color);
  if (i.isNull()) return QPixmap();
  // lookup cannot come back empty here, because the null-icon check above has already returned for
  // unknown code points.
  GlyphIconEngine engine(*lookup(codePoint), color);
  return engine.scaledPixmap(QSize(size, size), QIcon::Normal, QIcon::Off, devicePixelRatio);
}

// Unlike the engine, takes the colour as given: neither the ink nor the theme is consulted, and
// there is no disabled fading.
void AppIcons::paint(QPainter& painter, const QRectF& rect, std::uint32_t codePoint, const QColor& color,
                     int size) {
  const auto glyph = lookup(codePoint);
  if (!glyph) return;
  painter.save();
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(color);
  painter.setFont(font(glyph->font, size));
  QRectF box(0, 0, size, size);
  // The box is size by size, centred on rect, so the glyph may spill over a smaller rect. Example:
  // rect (0,0,40,20) with size 24 gives a box from (8,-2) to (32,22).
  box.moveCenter(rect.center());
  painter.drawText(box, Qt::AlignCenter, glyphText(glyph->glyph));
  painter.restore();
}

}  // namespace velmora
