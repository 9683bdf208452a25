#include "modules/events/presentation/calendar/event_appointment_tile.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/utils/server_text.h"
#include "modules/events/domain/event_calendar_items.h"
#include "shared/theme/app_icons.h"

namespace velmora {

namespace {

constexpr char32_t kRepeatIcon = 0xe514;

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

// One line of tile text, shaped and laid out once. It is drawn in a rectangle exactly as
// QPainter::drawText draws a single line there (the same layout at the same place, clipped to the
// rectangle when it does not fit), so a repaint no longer shapes and lays out the text again.
class TileTextLine {
 public:
  TileTextLine(const QString& text, const QFont& font, Qt::LayoutDirection direction)
      : text_(text), layout_(text, font) {
    // drawText reworks line breaks, tabs and length variants first: such a text keeps that path.
    plain_ = std::none_of(text.begin(), text.end(), [](QChar c) {
      return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') ||
             c.unicode() == 0x9c || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    });
    if (!plain_ || text.isEmpty()) return;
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
  }

  const QString& text() const { return text_; }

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
    if (base != base_ || direction != direction_ || lines_.size() + blocks_.size() + times_.size() > kLimit) {
      lines_.clear();
      blocks_.clear();
      advances_.clear();
      times_.clear();
      colors_.clear();
      base_ = base;
      direction_ = direction;
      timeFont_ = tileFont(11, QFont::Normal);
      titleFont_ = tileFont(12, QFont::DemiBold);
      timeLineHeight_ = QFontMetricsF(timeFont_).height();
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

  // The text as it is, or elided on the right to `elideWidth` (when not negative).
  const TileTextLine& line(const QString& text, TileFont which, double elideWidth = -1) {
    const Key key{text, elideWidth, 0, which};
    auto found = lines_.find(key);
    if (found == lines_.end()) {
      const QString shown =
          elideWidth < 0 ? text : QFontMetricsF(font(which)).elidedText(text, Qt::ElideRight, elideWidth);
      found = lines_.emplace(key, std::make_unique<TileTextLine>(shown, font(which), direction_)).first;
    }
    return *found->second;
  }

  // The height of a line in the time font.
  double timeLineHeight() const { return timeLineHeight_; }

  // The description's lines as the time grid's tile shows them: wrapped at `width`, at most
  // `count` lines, the last one elided; none for a blank description.
  const std::vector<std::unique_ptr<TileTextLine>>& descriptionLines(const QString& received, double width,
                                                                     int count) {
    const Key key{received, width, count, TileFont::time};
    auto found = blocks_.find(key);
    if (found != blocks_.end()) return found->second;
    std::vector<std::unique_ptr<TileTextLine>> pieces;
    const QString description = shownServerText(received.trimmed());
    if (description.isEmpty()) return blocks_.emplace(key, std::move(pieces)).first->second;
    const QFontMetricsF metrics(timeFont_);
    QTextLayout layout(description, timeFont_);
    layout.beginLayout();
    for (int i = 0; i < count; ++i) {
      QTextLine textLine = layout.createLine();
      if (!textLine.isValid()) break;
      textLine.setLineWidth(width);
      const bool last = i == count - 1;
      const QString piece = description.mid(textLine.textStart(), last ? -1 : textLine.textLength());
      pieces.push_back(std::make_unique<TileTextLine>(
          last ? metrics.elidedText(piece.simplified(), Qt::ElideRight, width) : piece, timeFont_,
          direction_));
    }
    layout.endLayout();
    return blocks_.emplace(key, std::move(pieces)).first->second;
  }

  const QString& timeText(const AppointmentModel& appointment, AppLanguage language) {
    const TimeKey key{appointment.start.microsecondsSinceEpoch(),
                      appointment.end.microsecondsSinceEpoch(),
                      appointment.start.offsetFromUtcSeconds(),
                      appointment.end.offsetFromUtcSeconds(),
                      appointment.fullDay,
                      language};
    auto found = times_.find(key);
    if (found == times_.end())
      found = times_.emplace(key, EventAppointmentTile::timeText(appointment, language)).first;
    return found->second;
  }

  // The tile colour and its ink.
  const std::pair<QColor, QColor>& colors(const std::optional<QString>& colorHex) {
    const QString key = colorHex ? QLatin1Char('#') + *colorHex : QString();
    auto found = colors_.find(key);
    if (found == colors_.end()) {
      const QColor tile = appointmentColor(colorHex);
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
    int64_t start;
    int64_t end;
    int startOffset;
    int endOffset;
    bool fullDay;
    AppLanguage language;
    bool operator==(const TimeKey&) const = default;
  };
  struct TimeKeyHash {
    size_t operator()(const TimeKey& key) const {
      return qHashMulti(0, key.start, key.end, key.startOffset, key.endOffset, key.fullDay,
                        static_cast<int>(key.language));
    }
  };
  struct StringHash {
    size_t operator()(const QString& text) const { return qHash(text); }
  };

  QFont base_;
  Qt::LayoutDirection direction_ = Qt::LeftToRight;
  QFont timeFont_;
  QFont titleFont_;
  double timeLineHeight_ = 0;
  std::unordered_map<Key, std::unique_ptr<TileTextLine>, KeyHash> lines_;
  std::unordered_map<Key, std::vector<std::unique_ptr<TileTextLine>>, KeyHash> blocks_;
  std::unordered_map<Key, double, KeyHash> advances_;
  std::unordered_map<TimeKey, QString, TimeKeyHash> times_;
  std::unordered_map<QString, std::pair<QColor, QColor>, StringHash> colors_;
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
    if (!wholePixels || straightBottom - straightTop < kBandRows) {
      drawDirect(painter, frame, tile);
      return;
    }
    if (images_.size() > kLimit) images_.clear();
    const double x = frame.left() - left;
    const int width = right - left;
    // Only the rows an image shows are drawn into it: the rest of the frame lies outside.
    const QImage& head = image({Part::head, x, frame.top() - top, frame.width(), tile.rgba()},
                               QSize(width, straightTop - top), frame.translated(-left, -top), tile);
    const QImage& band = image({Part::band, x, 0, frame.width(), tile.rgba()}, QSize(width, kBandRows),
                               frame.translated(-left, -straightTop), tile);
    const QImage& foot =
        image({Part::foot, x, frame.bottom() - straightBottom, frame.width(), tile.rgba()},
              QSize(width, bottom - straightBottom), frame.translated(-left, -straightBottom), tile);
    painter.drawImage(QPoint(left, top), head);
    for (int y = straightTop; y < straightBottom; y += kBandRows)
      painter.drawImage(QPoint(left, y), band, QRect(0, 0, width, std::min(kBandRows, straightBottom - y)));
    painter.drawImage(QPoint(left, straightBottom), foot);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.setBrush(Qt::NoBrush);
  }

 private:
  static constexpr int kBandRows = 16;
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
    if (found != images_.end()) return found->second;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    drawDirect(painter, frame, tile);
    painter.end();
    return images_.emplace(key, std::move(image)).first->second;
  }

  std::unordered_map<Key, QImage, KeyHash> images_;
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
  const double height = tileWrappedHeight(QStringLiteral("00:00 – 00:00"), timeFont(), width) +
                        tileWrappedHeight(shownServerText(appointment.name.trimmed()), titleFont(), width) +
                        8;
  measured.insert(key, height);
  return height;
}

double EventAppointmentTile::compactLineHeight() {
  return 15;
}

void EventAppointmentTile::paint(QPainter& painter, const QRectF& rect, const AppointmentModel& appointment,
                                 CalendarViewType view, AppLanguage language, const Content& content) {
  const QRectF frame = rect.adjusted(0, 1, 0, -1);
  if (frame.width() <= 1 || frame.height() <= 1) return;
  TileTexts& texts = TileTexts::instance();
  texts.refresh(painter.layoutDirection());
  const auto& [tile, ink] = texts.colors(appointment.colorHex);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // A white tile on a white surface needs its edge.
  TileBodies::instance().draw(painter, frame, tile);
  // A rectangle clips at a fraction of a rounded path's cost; the text keeps inside the padding.
  painter.setClipRect(frame, Qt::IntersectClip);
  const QRectF inner = frame.adjusted(4, 2, -4, -2);
  const double lineHeight = compactLineHeight();
  QRectF line(inner.left(), inner.top(), inner.width(), std::min(lineHeight, inner.height()));
  painter.setPen(ink);
  double x = line.left();
  const double right = line.right();
  if (view == CalendarViewType::agenda && !content.weekLabel.isEmpty()) {
    painter.setFont(texts.font(TileFont::time));
    const double w = texts.advance(content.weekLabel, TileFont::time);
    texts.line(content.weekLabel, TileFont::time)
        .draw(painter, QRectF(x, line.top(), w, line.height()), true);
    x += w + 6;
  }
  const bool recurring = isRecurringAppointment(appointment);
  const double iconWidth = recurring ? 16 : 0;
  // The time never takes more than its share; the title takes what is left.
  const QString& time = texts.timeText(appointment, language);
  const double timeAdvance = texts.advance(time, TileFont::time);
  const double timeWidth = std::min(timeAdvance, std::max(0.0, (right - x - iconWidth) / 2));
  painter.setFont(texts.font(TileFont::time));
  // A time that fits is drawn as it is, without laying it out once more to elide it.
  texts.line(time, TileFont::time, timeAdvance <= timeWidth ? -1 : timeWidth)
      .draw(painter, QRectF(x, line.top(), timeWidth, line.height()), true);
  x += timeWidth + 4;
  const double titleWidth = std::max(0.0, right - x - iconWidth);
  painter.setFont(texts.font(TileFont::title));
  texts.line(content.title, TileFont::title, titleWidth)
      .draw(painter, QRectF(x, line.top(), titleWidth, line.height()), true);
  if (recurring)
    AppIcons::paint(painter, QRectF(right - iconWidth, line.top(), iconWidth, line.height()), kRepeatIcon,
                    ink, 12);
  const bool timeGrid =
      view == CalendarViewType::day || view == CalendarViewType::week || view == CalendarViewType::workWeek;
  const double h = frame.height();
  if (timeGrid && appointment.description && 2 * lineHeight + 4 <= h) {
    const double descriptionLine = 13.2;
    const int lines = std::max(0, static_cast<int>(std::floor((h - lineHeight - 2) / descriptionLine)));
    if (lines > 0) {
      painter.setFont(texts.font(TileFont::time));
      double y = line.bottom() + 2;
      for (const auto& piece : texts.descriptionLines(*appointment.description, inner.width(), lines)) {
        piece->draw(painter, QRectF(inner.left(), y, inner.width(), texts.timeLineHeight()), false);
        y += descriptionLine;
      }
    }
  }
  painter.restore();
}

}  // namespace velmora
