#include "modules/events/presentation/calendar/event_appointment_tile.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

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
  const QColor tile = appointmentColor(appointment.colorHex);
  const QColor ink = tileTextColor(tile);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // A white tile on a white surface needs its edge.
  painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
  painter.setBrush(tile);
  painter.drawRoundedRect(frame, 2, 2);
  painter.setBrush(Qt::NoBrush);
  // A rectangle clips at a fraction of a rounded path's cost; the text keeps inside the padding.
  painter.setClipRect(frame, Qt::IntersectClip);
  const QRectF inner = frame.adjusted(4, 2, -4, -2);
  const double lineHeight = compactLineHeight();
  QRectF line(inner.left(), inner.top(), inner.width(), std::min(lineHeight, inner.height()));
  painter.setPen(ink);
  double x = line.left();
  const double right = line.right();
  if (view == CalendarViewType::agenda && !content.weekLabel.isEmpty()) {
    painter.setFont(timeFont());
    const double w = QFontMetricsF(timeFont()).horizontalAdvance(content.weekLabel);
    painter.drawText(QRectF(x, line.top(), w, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     content.weekLabel);
    x += w + 6;
  }
  const bool recurring = isRecurringAppointment(appointment);
  const double iconWidth = recurring ? 16 : 0;
  // The time never takes more than its share; the title takes what is left.
  const QString time = timeText(appointment, language);
  const QFontMetricsF timeMetrics(timeFont());
  const double timeAdvance = timeMetrics.horizontalAdvance(time);
  const double timeWidth = std::min(timeAdvance, std::max(0.0, (right - x - iconWidth) / 2));
  painter.setFont(timeFont());
  // A time that fits is drawn as it is, without laying it out once more to elide it.
  painter.drawText(QRectF(x, line.top(), timeWidth, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   timeAdvance <= timeWidth ? time : timeMetrics.elidedText(time, Qt::ElideRight, timeWidth));
  x += timeWidth + 4;
  const double titleWidth = std::max(0.0, right - x - iconWidth);
  const QFontMetricsF titleMetrics(titleFont());
  painter.setFont(titleFont());
  painter.drawText(QRectF(x, line.top(), titleWidth, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   titleMetrics.elidedText(content.title, Qt::ElideRight, titleWidth));
  if (recurring)
    AppIcons::paint(painter, QRectF(right - iconWidth, line.top(), iconWidth, line.height()), kRepeatIcon,
                    ink, 12);
  const bool timeGrid =
      view == CalendarViewType::day || view == CalendarViewType::week || view == CalendarViewType::workWeek;
  const QString description = shownServerText(appointment.description.value_or(QString()).trimmed());
  const double h = frame.height();
  if (timeGrid && !description.isEmpty() && 2 * lineHeight + 4 <= h) {
    const double descriptionLine = 13.2;
    const int lines = std::max(0, static_cast<int>(std::floor((h - lineHeight - 2) / descriptionLine)));
    if (lines > 0) {
      QFont font = timeFont();
      painter.setFont(font);
      const QFontMetricsF metrics(font);
      QTextLayout layout(description, font);
      layout.beginLayout();
      double y = line.bottom() + 2;
      for (int i = 0; i < lines; ++i) {
        QTextLine textLine = layout.createLine();
        if (!textLine.isValid()) break;
        textLine.setLineWidth(inner.width());
        const bool last = i == lines - 1;
        const QString piece = description.mid(textLine.textStart(), last ? -1 : textLine.textLength());
        painter.drawText(
            QRectF(inner.left(), y, inner.width(), metrics.height()), Qt::AlignLeft | Qt::AlignTop,
            last ? metrics.elidedText(piece.simplified(), Qt::ElideRight, inner.width()) : piece);
        y += descriptionLine;
      }
      layout.endLayout();
    }
  }
  painter.restore();
}

}  // namespace velmora
