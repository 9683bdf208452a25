#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

#include "core/utils/localized_text.h"
#include "modules/events/domain/event_calendar_layout.h"
#include "modules/events/models/appointment_model.h"

class QPainter;

namespace velmora {

// Draws one appointment tile into a view (every view shares it; no widget per tile): the tile
// colour, the time text and the title on one compact line, the repeat icon for a series and, in
// the time grid when there is room, the description below. A time that is wider than its share of
// the line is drawn smaller, never cut and never below 9 px: the start alone takes its place when
// that leaves the title whole or the range would be too small, and a time that is legible nowhere is
// left out (the tooltip has it). A time-grid tile too narrow for the time and the whole title on one
// line but tall enough for more puts the title on lines of its own below the time, broken between
// words.
class EventAppointmentTile {
 public:
  struct Content {
    QString title;      // the subject, or the agenda's "subject (Tag i / n)"
    QString weekLabel;  // the schedule day's week label (agenda only)
  };

  // One line of text as the tile draws it: the text shown (with "…" where it was cut), the box it
  // covers on the view, and the factor it is drawn smaller by (1 at its own size).
  struct PlacedText {
    QString text;
    QRectF box;
    double scale = 1;
  };
  // Where the tile's parts are drawn.
  struct Placement {
    QRectF frame;  // the tile's body
    std::optional<PlacedText> weekLabel;
    std::vector<PlacedText> time;   // one line, or on a narrow tall tile the start and the end apart
    std::vector<PlacedText> title;  // one line on the compact line, or lines of its own below it
    QRectF repeatIcon;              // empty when not a series
    std::vector<PlacedText> description;
  };

  static QString allDayText(AppLanguage language);
  // "Ganztägig", or "19:30 – 21:30".
  static QString timeText(const AppointmentModel& appointment, AppLanguage language);
  // Subject, dates and times, the all-day text and the description, one per line (plain text).
  static QString toolTipText(const AppointmentModel& appointment, AppLanguage language);

  // The height the tile's time line and title need at `width` (for the hour height).
  static double neededHeight(const AppointmentModel& appointment, double width);
  // At least neededHeight at any width, found without laying out the texts: their lines counted
  // as the places where they may break.
  static double neededHeightAtMost(const AppointmentModel& appointment, double width);
  // The compact line's height.
  static double compactLineHeight();

  static Placement place(const QRectF& rect, const AppointmentModel& appointment, CalendarViewType view,
                         AppLanguage language, const Content& content,
                         Qt::LayoutDirection direction = Qt::LeftToRight);

  static void paint(QPainter& painter, const QRectF& rect, const AppointmentModel& appointment,
                    CalendarViewType view, AppLanguage language, const Content& content);

  static QFont timeFont();
  static QFont titleFont();
};

}  // namespace velmora
