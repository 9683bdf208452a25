#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QColor>
#include <QDate>
#include <QString>

#include "core/utils/localized_text.h"
#include "modules/events/models/appointment_model.h"

namespace velmora {

// The calendar's views as the command bar offers them (the dropdown's id is the index).
enum class CalendarViewType { day = 0, week = 1, workWeek = 2, month = 3, agenda = 4 };

QString calendarViewTypeLabel(CalendarViewType type, AppLanguage language);
char32_t calendarViewTypeIcon(CalendarViewType type);

// What the time grid and the month grid need to know of the appointments they show.
struct EventCalendarLayout {
  static constexpr double kMinHourHeight = 96;
  static constexpr double kMaxHourHeight = 480;

  int maxAppointmentsPerDay = 0;
  double hourHeight = kMinHourHeight;

  // How many timed appointments (shorter than a day, not all-day) overlap at most; back-to-back
  // ones do not overlap. At least 1.
  static int concurrentCount(const std::vector<AppointmentModel>& appointments);

  // The hour height that gives every timed appointment the height its text needs
  // (`neededHeight`, in pixels; none measured when it is empty), between 96 and 480; and the most
  // appointments touching one of the visible days. `neededHeightAtMost`, when given, is a cheap
  // bound of `neededHeight` (never below it): an appointment whose bound cannot raise the hour
  // height is not measured, so a page of hundreds measures only the few that decide it.
  static EventCalendarLayout measure(const std::vector<AppointmentModel>& appointments,
                                     const std::vector<QDate>& visibleDates,
                                     const std::function<double(const AppointmentModel&)>& neededHeight,
                                     const std::function<double(const AppointmentModel&)>& neededHeightAtMost = {});
};

// The dates a view shows around the anchor day: 42 from the start of the week of the month's first
// day (month), the day itself (day), or 7 from the start of the anchor's week (week, work week,
// agenda).
std::vector<QDate> visibleDatesOf(CalendarViewType type, const QDate& anchor);

// The rows the month grid needs: the weeks from its first visible date up to the first day of the
// following month, plus one.
int monthRows(const QDate& firstVisible, const QDate& anchor);

// The month grid's sizes: the height of one appointment row (by the text scale), the content height
// for the rows and the space available, and how many appointments a cell shows.
struct MonthGridSizes {
  double appointmentRowHeight = 0;
  double contentHeight = 0;
  int appointmentsPerCell = 0;
};
MonthGridSizes monthGridSizes(int rows, int maxAppointmentsPerDay, double availableHeight, double textScale);

// "+1 weiterer", "+3 more" …: the link under a month cell with hidden appointments.
QString moreAppointmentsText(int hidden, AppLanguage language);

// "KW 1", "CW 52", "Sem. 9", "Sett. 9": the ISO week of the date.
QString isoWeekLabel(const QDate& date, AppLanguage language);
// The ISO week labels of the first and the last date, one when they are the same.
QString weekHeadingText(const QDate& first, const QDate& last, AppLanguage language);

// An appointment's colour: "#RRGGBB" or "#AARRGGBB" (the hash optional), anything else `fallback`.
QColor appointmentColor(const std::optional<QString>& colorHex, const QColor& fallback = QColor(255, 255, 255));
// Black or white, whichever contrasts more with the tile colour (a tie goes to black).
QColor tileTextColor(const QColor& tile);

// Part of a series: a rule, a series id or exception dates.
bool isRecurringAppointment(const AppointmentModel& appointment);

// The agenda's title of an appointment over several days: "Sitzung (Tag 2 / 3)".
QString multiDayTitle(const QString& subject, int dayIndex, int dayCount, AppLanguage language);
// How many calendar days an appointment touches (its start day to its end day, both included).
int calendarDaysOf(const AppointmentModel& appointment);

}  // namespace velmora
