#include "modules/events/presentation/calendar/event_appointment_tile.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/utils/server_text.h"
#include "modules/events/domain/event_calendar_items.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace {

constexpr char32_t kRepeatIcon = 0xe514;
constexpr int kRepeatIconSize = 12;
// The smallest the 11 px time is drawn at (9 px): smaller still it is left out.
constexpr double kMinTimeScale = 9.0 / 11.0;
// The widest time line a tile's height is measured for.
const QString kMeasuredTime = QStringLiteral("00:00 – 00:00");

QFont tileFont(int pixels, int weight, bool italic = false) {
  QFont font = QApplication::font();
  font.setPixelSize(pixels);
  font.setWeight(static_cast<QFont::Weight>(weight));
  font.setItalic(italic);
  return font;
}

// The height of `text` wrapped at `width` with a line height of 1.2.
double tileWrappedHeight(const QString& text, const QFont& font, double width) {
  if (text.isEmpty()) return 0;
  const QFontMetricsF metrics(font);
  const QRectF box = metrics.boundingRect(QRectF(0, 0, std::max(1.0, width), 1e6),
                                          Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
  const double lines = std::max(1.0, std::round(box.height() / metrics.lineSpacing()));
  return lines * font.pixelSize() * 1.2;
}

// At least tileWrappedHeight at any width. Word wrapping breaks a line only where the text allows
// a break (a long word runs over), and a text of Latin script that the font itself draws has lines
// of the one font's height; one line more covers the rounding of the wrapped height. Other scripts
// and characters the font lacks come from fonts whose lines may be higher: no bound then.
//
// Most titles are written in letters, digits, blanks and a few marks: for those the places where
// a line may break are counted directly, without the text's break analysis, and the font is asked
// once whether it has them all. The count takes in every break the analysis finds (a test compares
// the two over every short text of these characters): never before a blank, a closing bracket,
// a comma, a full stop or a colon, nor after an opening bracket and the blanks that follow it;
// elsewhere only after a character other than a letter or digit, or before an opening bracket.
constexpr QLatin1StringView kPlainMarks("(),.:");

bool isPlainTitleChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u' ' ||
         (u < 0x80 && kPlainMarks.contains(QLatin1Char(static_cast<char>(u))));
}

int plainTitleBreaksAtMost(const QString& text) {
  const auto letterOrDigit = [](QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
  };
  int breaks = 0;
  bool afterOpening = false;  // after an opening bracket and any blanks that follow it
  for (qsizetype at = 1; at < text.size(); ++at) {
    const QChar before = text[at - 1];
    const QChar c = text[at];
    if (before == u'(') afterOpening = true;
    else if (before != u' ') afterOpening = false;
    if (c == u' ' || c == u')' || c == u',' || c == u'.' || c == u':' || afterOpening) continue;
    if (!letterOrDigit(before) || c == u'(') ++breaks;
  }
  return breaks;
}

double tileWrappedHeightAtMost(const QString& text, const QFont& font) {
  if (text.isEmpty()) return 0;
  // The fonts asked for take turns (the time's and the title's): each keeps its raw font, and
  // whether it draws every plain character.
  struct Drawing {
    QFont font;
    QRawFont raw;
    bool drawsPlain;
  };
  thread_local std::vector<Drawing> drawing;
  auto found = std::find_if(drawing.begin(), drawing.end(), [&font](const Drawing& entry) { return entry.font == font; });
  if (found == drawing.end()) {
    if (drawing.size() >= 4) drawing.erase(drawing.begin());
    QRawFont raw = QRawFont::fromFont(font, QFontDatabase::Latin);
    bool drawsPlain = true;
    for (char16_t u = 0x20; u < 0x7f; ++u)
      if (isPlainTitleChar(QChar(u))) drawsPlain = drawsPlain && raw.supportsCharacter(QChar(u));
    drawing.push_back({font, std::move(raw), drawsPlain});
    found = drawing.end() - 1;
  }
  if (found->drawsPlain && std::all_of(text.begin(), text.end(), isPlainTitleChar)) {
    return (plainTitleBreaksAtMost(text) + 2) * font.pixelSize() * 1.2;
  }
  const QRawFont& raw = found->raw;
  for (const char32_t c : text.toUcs4()) {
    const QChar::Script script = QChar::script(c);
    if ((script != QChar::Script_Latin && script != QChar::Script_Common) || !raw.supportsCharacter(c))
      return std::numeric_limits<double>::infinity();
  }
  int breaks = 0;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
  for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size(); at = finder.toNextBoundary()) ++breaks;
  return (breaks + 2) * font.pixelSize() * 1.2;
}

// One line of tile text, shaped and laid out once. It is drawn in a rectangle exactly as
// QPainter::drawText draws a single line there (the same layout at the same place, clipped to the
// rectangle when it does not fit), so a repaint no longer shapes and lays out the text again.
class TileTextLine {
 public:
  TileTextLine(const QString& text, const QFont& font, Qt::LayoutDirection direction)
      : text_(text), layout_(text, font) {
    plain_ = isPlain(text);
    if (!plain_ || text.isEmpty()) {
      const QFontMetricsF metrics(font);
      width_ = text.isEmpty() ? 0 : metrics.horizontalAdvance(text);
      advance_ = width_;
      height_ = text.isEmpty() ? 0 : metrics.height();
      return;
    }
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft);
    layout_.setTextOption(option);
    layout_.setCacheEnabled(true);
    layout_.beginLayout();
    QTextLine line = layout_.createLine();
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    layout_.endLayout();
    height_ = line.ascent() + line.descent();
    width_ = line.naturalTextWidth();
    advance_ = line.horizontalAdvance();
  }

  // drawText reworks line breaks, tabs and length variants first: such a text keeps that path.
  static bool isPlain(const QString& text) {
    return std::none_of(text.begin(), text.end(), [](QChar c) {
      return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') ||
             c.unicode() == 0x9c || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    });
  }

  const QString& text() const { return text_; }
  // The laid-out line's width and height (those of the font's metrics for a reworked text).
  double width() const { return width_; }
  double height() const { return height_; }
  // The sum of the shaped advances, as QFontMetricsF::horizontalAdvance gives it (the width may
  // reach further by the last glyph's overhang).
  double advance() const { return advance_; }

  // Draws the line into `rect`, centred vertically or at its top.
  void draw(QPainter& painter, const QRectF& rect, bool centred) const {
    if (text_.isEmpty()) return;
    const Qt::Alignment flags = Qt::AlignLeft | (centred ? Qt::AlignVCenter : Qt::AlignTop);
    if (!plain_) {
      painter.drawText(rect, static_cast<int>(flags), text_);
      return;
    }
    const double top = rect.y() + (centred ? (rect.height() - height_) / 2 : 0);
    const bool clip = !rect.contains(QRectF(rect.x(), top, width_, height_));
    if (clip) {
      painter.save();
      painter.setClipRect(rect, Qt::IntersectClip);
    }
    layout_.lineAt(0).draw(&painter, QPointF(rect.x(), top));
    if (clip) painter.restore();
  }

 private:
  QString text_;
  QTextLayout layout_;
  bool plain_ = true;
  double height_ = 0;
  double width_ = 0;
  double advance_ = 0;
};

enum class TileFont { time, title };

// The tiles' fonts and laid-out texts, kept while the application font stays: titles, times and
// descriptions repeat from paint to paint and from page to page.
class TileTexts {
 public:
  static TileTexts& instance() {
    thread_local TileTexts texts;
    return texts;
  }

  // Called once per tile before any lookup: entries handed out stay valid until the next call.
  void refresh(Qt::LayoutDirection direction) {
    const QFont base = QApplication::font();
    // A default QFont is the application font: the first refresh sets the fonts up whatever it is.
    if (!base_ || base != *base_ || direction != direction_ || lines_.size() + blocks_.size() + advances_.size() + times_.size() > kLimit) {
      lines_.clear();
      blocks_.clear();
      advances_.clear();
      times_.clear();
      colors_.clear();
      base_ = base;
      direction_ = direction;
      timeFont_ = tileFont(11, QFont::Normal);
      titleFont_ = tileFont(12, QFont::DemiBold);
      // A laid-out line may stand taller than the font's metrics say.
      timeLineHeight_ = std::max(QFontMetricsF(timeFont_).height(),
                                 TileTextLine(QStringLiteral("Ag"), timeFont_, direction).height());
      titleLineHeight_ = std::max(QFontMetricsF(titleFont_).height(),
                                  TileTextLine(QStringLiteral("Ag"), titleFont_, direction).height());
    }
  }

  const QFont& font(TileFont which) const { return which == TileFont::time ? timeFont_ : titleFont_; }

  // The width QFontMetricsF gives the text.
  double advance(const QString& text, TileFont which) {
    const Key key{text, -1, 0, which};
    if (const auto found = advances_.find(key); found != advances_.end()) return found->second;
    const double width = QFontMetricsF(font(which)).horizontalAdvance(text);
    advances_.emplace(key, width);
    return width;
  }

  // The text as it is, or elided on the right to `elideWidth` (when not negative). Eliding gives a
  // plain text that fits back as it is: such a text is laid out once, whatever width it is drawn
  // at (a new title is shaped for its advance and for its line, not a third time to elide it).
  const TileTextLine& line(const QString& text, TileFont which, double elideWidth = -1) {
    const Key key{text, elideWidth, 0, which};
    if (const auto found = lines_.find(key); found != lines_.end()) return *found->second;
    if (elideWidth >= 0 && TileTextLine::isPlain(text) && advance(text, which) <= elideWidth)
      return line(text, which);
    const QString shown =
        elideWidth < 0 ? text : QFontMetricsF(font(which)).elidedText(text, Qt::ElideRight, elideWidth);
    return *lines_.emplace(key, std::make_unique<TileTextLine>(shown, font(which), direction_)).first->second;
  }

  // The height of a line in the time font.
  double timeLineHeight() const { return timeLineHeight_; }
  double lineHeight(TileFont which) const { return which == TileFont::time ? timeLineHeight_ : titleLineHeight_; }

  // A text as the time grid's tile shows it on lines of its own: wrapped at `width`, at most
  // `count` lines, the last one elided. The description (`received` from the server, shown
  // trimmed; none when blank) and the title wrap between words; a word too long for a line is
  // elided on a line of its own.
  const std::vector<const TileTextLine*>& wrappedLines(const QString& received, TileFont which, double width,
                                                       int count) {
    const Key key{received, width, count, which};
    auto found = blocks_.find(key);
    if (found != blocks_.end()) return found->second;
    std::vector<const TileTextLine*> pieces;
    const QString text = which == TileFont::time ? shownServerText(received.trimmed()) : received;
    if (text.isEmpty() || count <= 0) return blocks_.emplace(key, std::move(pieces)).first->second;
    const QFont& shownFont = font(which);
    const QFontMetricsF metrics(shownFont);
    // Both wrap between words only: a word longer than the line is cut with "…" on its own line,
    // never split in two without a hyphen.
    QTextLayout layout(text, shownFont);
    layout.beginLayout();
    for (int i = 0; i < count; ++i) {
      QTextLine textLine = layout.createLine();
      if (!textLine.isValid()) break;
      textLine.setLineWidth(width);
      const bool last = i == count - 1;
      const QString piece = text.mid(textLine.textStart(), last ? -1 : textLine.textLength());
      const QString trimmed = piece.simplified();
      // A line before the last is shown as it stands when `trimmed` fits, else elided; the last is
      // elided when the rest runs over. The lines are those of the single-line texts: a word, a
      // cut word or a "…" that many tiles show is shaped once for all of them.
      const QString whole = which == TileFont::title ? piece.trimmed() : piece;
      if (TileTextLine::isPlain(trimmed)) {
        const bool fits = !last && advance(trimmed, which) <= width;
        pieces.push_back(fits ? &line(whole, which) : &line(trimmed, which, std::max(0.0, width)));
        continue;
      }
      const QString shown = last || metrics.horizontalAdvance(trimmed) > width
                                ? metrics.elidedText(trimmed, Qt::ElideRight, width)
                                : whole;
      pieces.push_back(&line(shown, which));
    }
    layout.endLayout();
    return blocks_.emplace(key, std::move(pieces)).first->second;
  }

  // The text shows the wall-clock hours and minutes alone: a tile on a page not shown before finds
  // the text of any other tile with the same times.
  const QString& timeText(const AppointmentModel& appointment, AppLanguage language) {
    const TimeKey key{appointment.fullDay ? 0 : appointment.start.hour() * 60 + appointment.start.minute(),
                      appointment.fullDay ? 0 : appointment.end.hour() * 60 + appointment.end.minute(),
                      appointment.fullDay, language};
    auto found = times_.find(key);
    if (found == times_.end())
      found = times_.emplace(key, EventAppointmentTile::timeText(appointment, language)).first;
    return found->second;
  }

  // The tile colour and its ink. A tile without a colour of its own is white in the light theme
  // and takes the theme's container colour in the dark one (a white block would glare there).
  const std::pair<QColor, QColor>& colors(const std::optional<QString>& colorHex) {
    const AppTheme& theme = currentTheme();
    const QColor fallback = theme.isDark() ? theme.colorScheme.primaryContainer : QColor(255, 255, 255);
    if (fallback.rgba() != colorsFallback_) {
      colors_.clear();
      colorsFallback_ = fallback.rgba();
    }
    const QString key = colorHex ? QLatin1Char('#') + *colorHex : QString();
    auto found = colors_.find(key);
    if (found == colors_.end()) {
      const QColor tile = appointmentColor(colorHex, fallback);
      found = colors_.emplace(key, std::pair{tile, tileTextColor(tile)}).first;
    }
    return found->second;
  }

 private:
  static constexpr size_t kLimit = 8000;

  struct Key {
    QString text;
    double width;
    int count;
    TileFont font;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& key) const {
      return qHashMulti(0, key.text, key.width, key.count, static_cast<int>(key.font));
    }
  };
  struct TimeKey {
    int start;  // minutes of the day on the wall clock
    int end;
    bool fullDay;
    AppLanguage language;
    bool operator==(const TimeKey&) const = default;
  };
  struct TimeKeyHash {
    size_t operator()(const TimeKey& key) const {
      return qHashMulti(0, key.start, key.end, key.fullDay, static_cast<int>(key.language));
    }
  };
  struct StringHash {
    size_t operator()(const QString& text) const { return qHash(text); }
  };

  std::optional<QFont> base_;
  Qt::LayoutDirection direction_ = Qt::LeftToRight;
  QFont timeFont_;
  QFont titleFont_;
  double timeLineHeight_ = 0;
  double titleLineHeight_ = 0;
  std::unordered_map<Key, std::unique_ptr<TileTextLine>, KeyHash> lines_;
  std::unordered_map<Key, std::vector<const TileTextLine*>, KeyHash> blocks_;
  std::unordered_map<Key, double, KeyHash> advances_;
  std::unordered_map<TimeKey, QString, TimeKeyHash> times_;
  std::unordered_map<QString, std::pair<QColor, QColor>, StringHash> colors_;
  QRgb colorsFallback_ = 0;  // the colour of tiles without one that colors_ was filled with
};

// The tile's rounded, antialiased body and edge. A tall tile's edges run down many rows, and the
// raster engine hands such a fill to its worker threads: waking them cost more than the drawing.
// Its top and bottom rows (the corners) and one straight row between them are drawn once into small
// images, and the tile is put together from those (whole pixels apart, the same coverage).
class TileBodies {
 public:
  static TileBodies& instance() {
    thread_local TileBodies bodies;
    return bodies;
  }

  static void drawDirect(QPainter& painter, const QRectF& frame, const QColor& tile) {
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.setBrush(tile);
    painter.drawRoundedRect(frame, 2, 2);
    painter.setBrush(Qt::NoBrush);
  }

  // Expects antialiasing on; leaves the painter's pen and brush as the direct drawing does.
  void draw(QPainter& painter, const QRectF& frame, const QColor& tile) {
    const QTransform& transform = painter.transform();
    const bool wholePixels = transform.type() <= QTransform::TxTranslate &&
                             transform.dx() == std::floor(transform.dx()) &&
                             transform.dy() == std::floor(transform.dy()) && painter.device() &&
                             painter.device()->devicePixelRatio() == 1;
    // The edge reaches a quarter pixel outside the frame and its antialiasing touches the pixel
    // beyond; the corners end two pixels in.
    const int left = static_cast<int>(std::floor(frame.left() - 0.25)) - 1;
    const int right = static_cast<int>(std::ceil(frame.right() + 0.25)) + 1;
    const int top = static_cast<int>(std::floor(frame.top() - 0.25)) - 1;
    const int straightTop = static_cast<int>(std::ceil(frame.top() + 2));
    const int straightBottom = static_cast<int>(std::floor(frame.bottom() - 2));
    const int bottom = static_cast<int>(std::ceil(frame.bottom() + 0.25)) + 1;
    if (!wholePixels || straightBottom - straightTop < kMinBandRows) {
      drawDirect(painter, frame, tile);
      return;
    }
    // Room for this tile's three images; the ones it uses stay until the next tile is drawn.
    while (images_.size() > kLimit - 3) {
      images_.erase(uses_.back());
      uses_.pop_back();
    }
    const double x = frame.left() - left;
    const int width = right - left;
    // Only the rows an image shows are drawn into it: the rest of the frame lies outside.
    const QImage& head = image({Part::head, x, frame.top() - top, frame.width(), tile.rgba()},
                               QSize(width, straightTop - top), frame.translated(-left, -top), tile);
    // A narrow tile's band holds more rows: a tall one is put together from a few pieces.
    const int bandRows = std::clamp(kBandPixels / width, kMinBandRows, kMaxBandRows);
    const QImage& band = image({Part::band, x, 0, frame.width(), tile.rgba()}, QSize(width, bandRows),
                               frame.translated(-left, -straightTop), tile);
    const QImage& foot =
        image({Part::foot, x, frame.bottom() - straightBottom, frame.width(), tile.rgba()},
              QSize(width, bottom - straightBottom), frame.translated(-left, -straightBottom), tile);
    painter.drawImage(QPoint(left, top), head);
    for (int y = straightTop; y < straightBottom; y += bandRows)
      painter.drawImage(QPoint(left, y), band, QRect(0, 0, width, std::min(bandRows, straightBottom - y)));
    painter.drawImage(QPoint(left, straightBottom), foot);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.setBrush(Qt::NoBrush);
  }

 private:
  // A band image holds about this many pixels, and from 16 to 512 rows.
  static constexpr int kBandPixels = 4096;
  static constexpr int kMinBandRows = 16;
  static constexpr int kMaxBandRows = 512;
  // The images kept: those used most recently. A page's tiles share far fewer shapes than this; a
  // step to another page keeps those the pages share and forgets those of pages left long ago.
  static constexpr size_t kLimit = 3000;

  enum class Part { head, band, foot };
  struct Key {
    Part part;
    double x;  // the frame's left edge from the image's
    double y;  // head: the frame's top from the image's; foot: its bottom
    double width;
    QRgb color;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& key) const {
      return qHashMulti(0, static_cast<int>(key.part), key.x, key.y, key.width, key.color);
    }
  };

  const QImage& image(const Key& key, const QSize& size, const QRectF& frame, const QColor& tile) {
    auto found = images_.find(key);
    if (found != images_.end()) {
      uses_.splice(uses_.begin(), uses_, found->second.use);
      return found->second.image;
    }
    // A band is drawn for its first rows and those are repeated down the rest.
    const int drawnRows = key.part == Part::band ? std::min(size.height(), kMinBandRows) : size.height();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (drawnRows < size.height()) painter.setClipRect(QRect(0, 0, size.width(), drawnRows));
    drawDirect(painter, frame, tile);
    painter.end();
    const auto rowBytes = static_cast<size_t>(image.bytesPerLine());
    for (int y = drawnRows; y < size.height(); ++y)
      std::memcpy(image.scanLine(y), image.constScanLine(y % drawnRows), rowBytes);
    uses_.push_front(key);
    return images_.emplace(key, Entry{std::move(image), uses_.begin()}).first->second.image;
  }

  struct Entry {
    QImage image;
    std::list<Key>::iterator use;  // its place in uses_
  };
  std::unordered_map<Key, Entry, KeyHash> images_;
  std::list<Key> uses_;  // the keys of images_, the most recently used first
};

}  // namespace

QFont EventAppointmentTile::timeFont() {
  return tileFont(11, QFont::Normal);
}

QFont EventAppointmentTile::titleFont() {
  return tileFont(12, QFont::DemiBold);
}

QString EventAppointmentTile::allDayText(AppLanguage language) {
  switch (language) {
    case AppLanguage::en:
      return QStringLiteral("All day");
    case AppLanguage::fr:
      return QStringLiteral("Toute la journée");
    case AppLanguage::it:
      return QStringLiteral("Tutto il giorno");
    case AppLanguage::de:
      break;
  }
  return QString::fromUtf8("Ganztägig");
}

QString EventAppointmentTile::timeText(const AppointmentModel& appointment, AppLanguage language) {
  if (appointment.fullDay) return allDayText(language);
  return formatEventTime(appointment.start, language) + QStringLiteral(" – ") +
         formatEventTime(appointment.end, language);
}

QString EventAppointmentTile::toolTipText(const AppointmentModel& appointment, AppLanguage language) {
  QStringList lines;
  lines << shownServerText(appointment.name);
  const QString ymd = QStringLiteral("yMd");
  lines << formatEventDate(appointment.start.date(), ymd, language) + QLatin1Char(' ') +
               formatEventTime(appointment.start, language) + QStringLiteral(" – ") +
               formatEventDate(appointment.end.date(), ymd, language) + QLatin1Char(' ') +
               formatEventTime(appointment.end, language);
  if (appointment.fullDay) lines << allDayText(language);
  const QString description = appointment.description.value_or(QString()).trimmed();
  if (!description.isEmpty()) lines << shownServerText(description);
  return lines.join(QLatin1Char('\n'));
}

double EventAppointmentTile::neededHeight(const AppointmentModel& appointment, double width) {
  // Titles repeat (a series, the same meeting every week): measured once per title and width.
  thread_local QHash<QPair<QString, int>, double> measured;
  const QPair<QString, int> key(appointment.name, static_cast<int>(width));
  if (const auto found = measured.constFind(key); found != measured.constEnd()) return *found;
  if (measured.size() > 20000) measured.clear();
  const double height = tileWrappedHeight(kMeasuredTime, timeFont(), width) +
                        tileWrappedHeight(shownServerText(appointment.name.trimmed()), titleFont(), width) +
                        8;
  measured.insert(key, height);
  return height;
}

double EventAppointmentTile::neededHeightAtMost(const AppointmentModel& appointment, double) {
  // The time line is the same for every tile: bounded once per time font.
  thread_local std::optional<std::pair<QFont, double>> timeBound;
  const QFont time = timeFont();
  if (!timeBound || timeBound->first != time) timeBound.emplace(time, tileWrappedHeightAtMost(kMeasuredTime, time));
  return timeBound->second + tileWrappedHeightAtMost(shownServerText(appointment.name.trimmed()), titleFont()) + 8;
}

double EventAppointmentTile::compactLineHeight() {
  return 15;
}

namespace {

// A line of tile text and where it goes: drawn in `box` (centred vertically or at its top),
// scaled down by `scale` about the box's top left.
struct DrawnText {
  const TileTextLine* line = nullptr;
  TileFont font = TileFont::time;
  QRectF box;
  double scale = 1;
  bool centred = true;
};

struct TileLayout {
  QRectF frame;
  std::optional<DrawnText> weekLabel;
  std::vector<DrawnText> time;
  std::vector<DrawnText> title;
  QRectF icon;
  std::vector<DrawnText> description;
};

bool isTimeGrid(CalendarViewType view) {
  return view == CalendarViewType::day || view == CalendarViewType::week || view == CalendarViewType::workWeek;
}

// The tile's frame and the repeat icon of a series, without its texts.
TileLayout layOutTileBody(const QRectF& rect, const AppointmentModel& appointment) {
  TileLayout layout;
  layout.frame = rect.adjusted(0, 1, 0, -1);
  const QRectF inner = layout.frame.adjusted(4, 2, -4, -2);
  const double lineHeight = std::min(EventAppointmentTile::compactLineHeight(), inner.height());
  if (isRecurringAppointment(appointment)) layout.icon = QRectF(inner.right() - 16, inner.top(), 16, lineHeight);
  return layout;
}

// Whether any text of the tile can be drawn. Every text but the agenda's week label keeps inside
// the padding: a tile narrower than its padding (many side by side) shows no text, and is not
// given any (its texts would be shaped and wrapped for nothing).
bool tileShowsText(const QRectF& rect, CalendarViewType view, const EventAppointmentTile::Content& content) {
  const QRectF inner = rect.adjusted(0, 1, 0, -1).adjusted(4, 2, -4, -2);
  return inner.width() > 0 || (view == CalendarViewType::agenda && !content.weekLabel.isEmpty());
}

// Expects `texts` refreshed for the painter's direction; the lines it points to stay valid until
// the next refresh.
TileLayout layOutTile(TileTexts& texts, const QRectF& rect, const AppointmentModel& appointment,
                      CalendarViewType view, AppLanguage language,
                      const EventAppointmentTile::Content& content) {
  TileLayout layout = layOutTileBody(rect, appointment);
  const QRectF& frame = layout.frame;
  const QRectF inner = frame.adjusted(4, 2, -4, -2);
  const double lineHeight = EventAppointmentTile::compactLineHeight();
  const QRectF line(inner.left(), inner.top(), inner.width(), std::min(lineHeight, inner.height()));
  double x = line.left();
  const double right = line.right();
  if (view == CalendarViewType::agenda && !content.weekLabel.isEmpty()) {
    const double w = texts.advance(content.weekLabel, TileFont::time);
    layout.weekLabel = DrawnText{&texts.line(content.weekLabel, TileFont::time), TileFont::time,
                                 QRectF(x, line.top(), w, line.height())};
    x += w + 6;
  }
  const bool recurring = isRecurringAppointment(appointment);
  const double iconWidth = recurring ? 16 : 0;
  // The time never takes more than its share: a longer one is drawn smaller, whole, but never below
  // a legible size. When the title would be cut beside the whole range, the start alone leaves it
  // more; a time that fits nowhere legibly is left out (the tooltip keeps it).
  const QString& time = texts.timeText(appointment, language);
  const qsizetype dash = time.indexOf(QStringLiteral(" – "));
  const QString start = dash > 0 ? time.left(dash) : QString();
  const double available = std::max(0.0, right - x - iconWidth);
  const double share = available / 2;
  const double titleAdvance = texts.advance(content.title, TileFont::title);
  const auto fitsWhole = [&](const QString& shown) {
    return !shown.isEmpty() && texts.advance(shown, TileFont::time) + 4 + titleAdvance <= available;
  };
  QString compactTime;
  bool besideWhole = true;  // the time and the whole title fit the line side by side
  if (fitsWhole(time) || (content.title.isEmpty() && !time.isEmpty())) {
    compactTime = time;
  } else if (fitsWhole(start)) {
    compactTime = start;
  } else {
    // The title is cut either way: the start alone leaves it the most room.
    besideWhole = false;
    for (const QString& candidate : {start, time}) {
      if (!candidate.isEmpty() && texts.advance(candidate, TileFont::time) * kMinTimeScale <= share) {
        compactTime = candidate;
        break;
      }
    }
  }
  double timeScale = 1;
  if (!compactTime.isEmpty()) {
    const double timeAdvance = texts.advance(compactTime, TileFont::time);
    const double limit = besideWhole ? available : share;
    timeScale = timeAdvance > limit ? limit / timeAdvance : 1.0;
    if (timeScale < kMinTimeScale) {
      compactTime.clear();
    } else {
      layout.time = {DrawnText{&texts.line(compactTime, TileFont::time), TileFont::time,
                               QRectF(x, line.top(), timeAdvance * timeScale, line.height()), timeScale}};
      x += timeAdvance * timeScale + 4;
    }
  }
  // Lines below one another keep at least their font's height apart.
  const double titleStep = std::max(12 * 1.2, texts.lineHeight(TileFont::title));
  const double descriptionStep = std::max(13.2, texts.lineHeight(TileFont::time));
  const double titleWidth = std::max(0.0, right - x - iconWidth);
  const double h = frame.height();
  const bool roomForMore = isTimeGrid(view) && 2 * lineHeight + 4 <= h;
  const bool lineHoldsAll = compactTime == time && timeScale >= 1 && titleAdvance <= titleWidth;
  // A tile too narrow for the time and the whole title but tall enough: the time alone on the
  // first line, the title below on as many lines as it needs and the tile holds.
  const bool ownLines = roomForMore && !lineHoldsAll && !content.title.isEmpty();
  const double lineWidth = std::max(0.0, inner.width() - iconWidth);
  const double timeStep = std::max(lineHeight, texts.lineHeight(TileFont::time));
  // On lines of its own: the whole range on one line, else its start and end on two lines when that
  // leaves the title a line, else the start alone; each at a legible size or not at all.
  QStringList timeParts;
  if (ownLines) {
    const auto legible = [&](const QString& part) {
      return !part.isEmpty() && texts.advance(part, TileFont::time) * kMinTimeScale <= lineWidth;
    };
    const bool roomForTwo = inner.bottom() - (line.top() + 2 * timeStep + 2) >= titleStep;
    if (texts.advance(time, TileFont::time) <= lineWidth || (dash <= 0 && legible(time)))
      timeParts = {time};
    else if (dash > 0 && roomForTwo && legible(time.left(dash + 2)) && legible(time.mid(dash + 3)))
      timeParts = {time.left(dash + 2), time.mid(dash + 3)};
    else if (legible(start))
      timeParts = {start};
    else if (legible(time))
      timeParts = {time};
  }
  const bool timeApart = timeParts.size() > 1;
  const double timeBottom = line.top() + (timeApart ? 2 * timeStep : timeParts.isEmpty() ? -2 : lineHeight);
  const int titleLines =
      ownLines ? static_cast<int>(std::floor((inner.bottom() - (timeBottom + 2)) / titleStep)) : 0;
  double below = line.bottom() + 2;
  if (titleLines > 0) {
    layout.time.clear();
    double y = line.top();
    for (const QString& part : timeParts) {
      const double advance = texts.advance(part, TileFont::time);
      const double scale = advance > lineWidth ? lineWidth / advance : 1.0;
      const TileTextLine& shown = texts.line(part, TileFont::time);
      const double height = timeApart ? std::max(timeStep, shown.height()) : lineHeight;
      layout.time.push_back(
          DrawnText{&shown, TileFont::time, QRectF(inner.left(), y, advance * scale, height), scale});
      y += height;
    }
    below = timeParts.isEmpty() ? line.top() : std::max(timeBottom, y) + 2;
    for (const auto& piece : texts.wrappedLines(content.title, TileFont::title, inner.width(), titleLines)) {
      const double height = std::max(titleStep, piece->height());
      if (below + height > inner.bottom() + 2 && !layout.title.empty()) break;
      layout.title.push_back(DrawnText{piece, TileFont::title, QRectF(inner.left(), below, inner.width(), height)});
      below += height;
    }
    below += 2;
  } else {
    layout.title.push_back(DrawnText{&texts.line(content.title, TileFont::title, titleWidth), TileFont::title,
                                     QRectF(x, line.top(), titleWidth, line.height())});
  }
  if (roomForMore && appointment.description) {
    // No line is begun that the tile would cut off.
    const int fitting =
        static_cast<int>(std::floor((frame.bottom() - below - texts.timeLineHeight()) / descriptionStep)) + 1;
    const int lines = std::max(
        0, titleLines > 0 ? fitting
                          : std::min(fitting, static_cast<int>(std::floor((h - lineHeight - 2) / descriptionStep))));
    for (const auto& piece : texts.wrappedLines(*appointment.description, TileFont::time, inner.width(), lines)) {
      const double height = std::max(texts.timeLineHeight(), piece->height());
      layout.description.push_back(
          DrawnText{piece, TileFont::time, QRectF(inner.left(), below, inner.width(), height), 1.0, false});
      below += std::max(descriptionStep, height);
    }
  }
  return layout;
}

// Where the repeat icon's ink can reach from the top left of the box AppIcons::paint centres it in,
// a pixel further all round: found once per icon font by drawing the icon at fractions of a pixel.
QRectF repeatIconInk() {
  thread_local std::optional<std::pair<QFont, QRectF>> known;
  const std::optional<IconGlyph> glyph = AppIcons::lookup(kRepeatIcon);
  if (!glyph) return {};
  const QFont font = AppIcons::font(glyph->font, kRepeatIconSize);
  if (known && known->first == font) return known->second;
  constexpr int kMargin = 2 * kRepeatIconSize;
  const int side = 2 * kMargin + kRepeatIconSize;
  QRectF ink;
  for (const double fraction : {0.0, 0.25, 0.5, 0.75}) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QPointF corner(kMargin + fraction, kMargin + fraction);
    {
      QPainter painter(&image);
      AppIcons::paint(painter, QRectF(corner, QSizeF(kRepeatIconSize, kRepeatIconSize)), kRepeatIcon, Qt::black,
                      kRepeatIconSize);
    }
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        // An icon drawn to the image's edge could reach further: it counts as reaching anywhere.
        if (qAlpha(image.pixel(x, y)) == 0) continue;
        if (x == 0 || y == 0 || x == side - 1 || y == side - 1) ink = QRectF(-1e6, -1e6, 2e6, 2e6);
        ink |= QRectF(QPointF(x, y) - corner, QSizeF(1, 1));
      }
    }
  }
  if (!ink.isEmpty()) ink.adjust(-1, -1, 1, 1);
  known.emplace(font, ink);
  return ink;
}

// Whether the repeat icon drawn in `rect` can show in the tile's frame (a tile narrower than its
// padding places it beside itself). Only where the painter moves without scaling.
bool repeatIconReaches(const QPainter& painter, const QRectF& rect, const QRectF& frame) {
  if (painter.transform().type() > QTransform::TxTranslate || !painter.device() ||
      painter.device()->devicePixelRatio() != 1)
    return true;
  QRectF box(0, 0, kRepeatIconSize, kRepeatIconSize);
  box.moveCenter(rect.center());
  const QRectF ink = repeatIconInk();
  return !ink.isEmpty() && ink.translated(box.topLeft()).intersects(frame);
}

void drawTileText(QPainter& painter, const TileTexts& texts, const DrawnText& text) {
  if (!text.line || text.scale <= 0 || text.box.width() <= 0) return;
  painter.setFont(texts.font(text.font));
  if (text.scale >= 1) {
    text.line->draw(painter, text.box, text.centred);
    return;
  }
  painter.save();
  painter.translate(text.box.topLeft());
  painter.scale(text.scale, text.scale);
  text.line->draw(painter, QRectF(0, 0, text.box.width() / text.scale, text.box.height() / text.scale),
                  text.centred);
  painter.restore();
}

EventAppointmentTile::PlacedText placedText(const DrawnText& text) {
  EventAppointmentTile::PlacedText placed;
  if (!text.line) return placed;
  placed.text = text.line->text();
  placed.scale = text.scale;
  const double width = std::min(text.box.width(), text.line->width() * text.scale);
  const double height = text.line->height() * text.scale;
  const double top = text.centred ? text.box.top() + (text.box.height() - height) / 2 : text.box.top();
  placed.box = QRectF(text.box.left(), top, width, height);
  return placed;
}

}  // namespace

EventAppointmentTile::Placement EventAppointmentTile::place(const QRectF& rect, const AppointmentModel& appointment,
                                                            CalendarViewType view, AppLanguage language,
                                                            const Content& content, Qt::LayoutDirection direction) {
  TileTexts& texts = TileTexts::instance();
  texts.refresh(direction);
  const TileLayout layout = layOutTile(texts, rect, appointment, view, language, content);
  Placement placement;
  placement.frame = layout.frame;
  if (layout.weekLabel) placement.weekLabel = placedText(*layout.weekLabel);
  for (const DrawnText& line : layout.time) placement.time.push_back(placedText(line));
  for (const DrawnText& line : layout.title) placement.title.push_back(placedText(line));
  placement.repeatIcon = layout.icon;
  for (const DrawnText& line : layout.description) placement.description.push_back(placedText(line));
  return placement;
}

void EventAppointmentTile::paint(QPainter& painter, const QRectF& rect, const AppointmentModel& appointment,
                                 CalendarViewType view, AppLanguage language, const Content& content) {
  const QRectF frame = rect.adjusted(0, 1, 0, -1);
  if (frame.width() <= 1 || frame.height() <= 1) return;
  TileTexts& texts = TileTexts::instance();
  texts.refresh(painter.layoutDirection());
  const auto [tile, ink] = texts.colors(appointment.colorHex);
  const TileLayout layout = tileShowsText(rect, view, content)
                                ? layOutTile(texts, rect, appointment, view, language, content)
                                : layOutTileBody(rect, appointment);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // A white tile on a white surface needs its edge.
  TileBodies::instance().draw(painter, frame, tile);
  // A rectangle clips at a fraction of a rounded path's cost; the text keeps inside the padding.
  painter.setClipRect(frame, Qt::IntersectClip);
  painter.setPen(ink);
  if (layout.weekLabel) drawTileText(painter, texts, *layout.weekLabel);
  for (const DrawnText& line : layout.time) drawTileText(painter, texts, line);
  for (const DrawnText& line : layout.title) drawTileText(painter, texts, line);
  if (!layout.icon.isEmpty() && repeatIconReaches(painter, layout.icon, frame))
    AppIcons::paint(painter, layout.icon, kRepeatIcon, ink, kRepeatIconSize);
  for (const DrawnText& line : layout.description) drawTileText(painter, texts, line);
  painter.restore();
}

}  // namespace velmora
