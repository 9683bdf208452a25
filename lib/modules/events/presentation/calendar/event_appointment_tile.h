#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include "core/utils/localized_text.h"
#include "modules/events/domain/event_calendar_layout.h"
#include "modules/events/models/appointment_model.h"

class QPainter;

namespace velmora {

// Draws one appointment tile into a view (every view shares it; no widget per tile): the tile
// colour, the time text and the title on one compact line, the repeat icon for a series and, in
// the time grid when there is room, the description below.
class EventAppointmentTile {
 public:
  struct Content {
    QString title;      // the subject, or the agenda's "subject (Tag i / n)"
    QString weekLabel;  // the schedule day's week label (agenda only)
  };

  static QString allDayText(AppLanguage language);
  // "Ganztägig", or "19:30 – 21:30".
  static QString timeText(const AppointmentModel& appointment, AppLanguage language);
  // Subject, dates and times, the all-day text and the description, one per line (plain text).
  static QString toolTipText(const AppointmentModel& appointment, AppLanguage language);

  // The height the tile's time line and title need at `width` (for the hour height).
  static double neededHeight(const AppointmentModel& appointment, double width);
  // The compact line's height.
  static double compactLineHeight();

  static void paint(QPainter& painter, const QRectF& rect, const AppointmentModel& appointment,
                    CalendarViewType view, AppLanguage language, const Content& content);

  static QFont timeFont();
  static QFont titleFont();
};

}  // namespace velmora
