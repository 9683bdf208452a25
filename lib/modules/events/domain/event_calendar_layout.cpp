/*
 * Gives the calendar views their labels and icons, and works out layout numbers from appointments:
 * the hour height of the time grid, how many appointments touch a day, how many overlap, the
 * visible dates and the sizes of the month grid. It also formats week labels and "more" links,
 * picks tile and text colours, and answers small questions about one appointment. Each function
 * stands alone and keeps no state between calls.
 */
#include "modules/events/domain/event_calendar_layout.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QRegularExpression>

#include "core/utils/color_super_utils.h"

namespace velmora {

namespace {

// Lets durations, which are in microseconds, be compared with a whole day.
constexpr int64_t kMicrosPerDay = 86'400'000'000LL;

// Timed means drawn in the hour grid: not all-day and shorter than 24 hours.
bool isTimed(const AppointmentModel& appointment) {
  return !appointment.fullDay && (appointment.end - appointment.start).count() < kMicrosPerDay;
}

int isoWeek(const QDate& date) {
  // QDate::weekNumber gives the ISO 8601 week, so the days at the start of January can belong to
  // the previous year's last week.
  return date.weekNumber();
}

double linear(double channel) {
  // Turns an sRGB channel from 0 to 1 into linear light, which the luminance sum in tileTextColor
  // needs.
  return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

}  // namespace

QString calendarViewTypeLabel(CalendarViewType type, AppLanguage language) {
  switch (type) {
    case CalendarViewType::day:
      return localizedText(language, "Tag", "Day", "Jour", "Giorno");
    case CalendarViewType::week:
      return localizedText(language, "Woche", "Week", "Semaine", "Settimana");
    case CalendarViewType::workWeek:
      return localizedText(language, "Arbeitswoche", "Work week", "Semaine de travail",
                           "Settimana lavorativa");
    case CalendarViewType::month:
      return localizedText(language, "Monat", "Month", "Mois", "Mese");
    case CalendarViewType::agenda:
      break;
  }
  // Agenda reads the same in every language; any value the switch does not return for also ends
  // here.
  return QStringLiteral("Agenda");
}

char32_t calendarViewTypeIcon(CalendarViewType type) {
  switch (type) {
    case CalendarViewType::day:
      return 0xe123;
    case CalendarViewType::week:
      return 0xe125;
    case CalendarViewType::workWeek:
      return 0xe6f2;
    case CalendarViewType::month:
      return 0xf06bb;
    case CalendarViewType::agenda:
      break;
  }
  // Agenda and any value the switch does not return for both get this icon.
  return 0xe385;
}

int EventCalendarLayout::concurrentCount(const std::vector<AppointmentModel>& appointments) {
  std::vector<std::pair<int64_t, int>> events;
  for (const AppointmentModel& appointment : appointments) {
    if (!isTimed(appointment)) continue;
    events.emplace_back(appointment.start.microsecondsSinceEpoch(), +1);
    events.emplace_back(appointment.end.microsecondsSinceEpoch(), -1);
  }
  // At the same instant an end comes before a start: back to back is not at the same time.
  std::sort(events.begin(), events.end());
  // Starting at 1 means no timed appointments still gives one column. Trace for 9–10 and 10–11:
  // the sorted events run 1, 0, 1, 0, so the result is 1.
  int running = 0;
  int most = 1;
  for (const auto& [at, step] : events) {
    running += step;
    most = std::max(most, running);
  }
  return most;
}

EventCalendarLayout EventCalendarLayout::measure(
    const std::vector<AppointmentModel>& appointments, const std::vector<QDate>& visibleDates,
    const std::function<double(const AppointmentModel&)>& neededHeight,
    const std::function<double(const AppointmentModel&)>& neededHeightAtMost) {
  EventCalendarLayout layout;
  // Appointments can only raise the height from the minimum; the clamp below caps it.
  double hourHeight = kMinHourHeight;
  const auto minutesOf = [](const AppointmentModel& appointment) {
    // At least one minute, so a zero-length appointment does not divide by zero.
    return std::max<double>(
        1, std::chrono::duration_cast<std::chrono::minutes>(appointment.end - appointment.start).count());
  };
  if (neededHeight && !neededHeightAtMost) {
    for (const AppointmentModel& appointment : appointments) {
      if (appointment.fullDay) continue;
      // Pixels needed scaled to an hour: a 30-minute appointment needing 60 px asks for 60 × 60 /
      // 30 = 120 px per hour.
      hourHeight = std::max(hourHeight, neededHeight(appointment) * 60 / minutesOf(appointment));
    }
  } else if (neededHeight) {
    // The most any appointment can ask for, the largest first: once the hour height reaches the
    // next one's bound (or the largest height allowed), no later one can raise it.
    std::vector<std::pair<double, const AppointmentModel*>> bounds;
    bounds.reserve(appointments.size());
    for (const AppointmentModel& appointment : appointments) {
      if (appointment.fullDay) continue;
      bounds.emplace_back(neededHeightAtMost(appointment) * 60 / minutesOf(appointment), &appointment);
    }
    std::sort(bounds.begin(), bounds.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [bound, appointment] : bounds) {
      // The bounds are in descending order and no real need exceeds its bound, so once one bound
      // is no higher than the current height, none of the rest can raise it.
      if (bound <= hourHeight || hourHeight >= kMaxHourHeight) break;
      hourHeight = std::max(hourHeight, neededHeight(*appointment) * 60 / minutesOf(*appointment));
    }
  }
  // Keeps the result within 96 to 480 even when one appointment asks for more.
  layout.hourHeight = std::clamp(hourHeight, kMinHourHeight, kMaxHourHeight);
  // Each appointment's days are worked out once, not once per visible date.
  std::vector<std::pair<QDate, QDate>> spans;
  spans.reserve(appointments.size());
  for (const AppointmentModel& appointment : appointments) {
    // An appointment ending exactly at midnight does not touch the next day.
    const ZoneTime lastInstant =
        appointment.end > appointment.start ? appointment.end - Duration(1) : appointment.end;
    // For 22:00 to the next midnight, the last instant is still on the start day, so only that day
    // is counted.
    spans.emplace_back(appointment.start.date(), lastInstant.date());
  }
  for (const QDate& date : visibleDates) {
    int touching = 0;
    for (const auto& [first, last] : spans)
      if (first <= date && date <= last) ++touching;
    layout.maxAppointmentsPerDay = std::max(layout.maxAppointmentsPerDay, touching);
  }
  return layout;
}

std::vector<QDate> visibleDatesOf(CalendarViewType type, const QDate& anchor) {
  std::vector<QDate> dates;
  // Qt numbers Monday as 1, so a Wednesday (3) moves back two days to Monday.
  auto weekStart = [](const QDate& day) { return day.addDays(1 - day.dayOfWeek()); };
  QDate first;
  int count = 7;
  switch (type) {
    case CalendarViewType::month:
      first = weekStart(QDate(anchor.year(), anchor.month(), 1));
      count = 42;
      break;
    case CalendarViewType::day:
      first = anchor;
      count = 1;
      break;
    case CalendarViewType::week:
    case CalendarViewType::workWeek:
    case CalendarViewType::agenda:
      first = weekStart(anchor);
      break;
  }
  dates.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) dates.push_back(first.addDays(i));
  return dates;
}

int monthRows(const QDate& firstVisible, const QDate& anchor) {
  const QDate nextMonth = QDate(anchor.year(), anchor.month(), 1).addMonths(1);
  // Whole weeks from the first visible Monday to the next month's first day, plus one. If that day
  // is 35 days away, the result is 5 + 1 = 6 rows.
  return static_cast<int>(firstVisible.daysTo(nextMonth) / 7) + 1;
}

MonthGridSizes monthGridSizes(int rows, int maxAppointmentsPerDay, double availableHeight, double textScale) {
  MonthGridSizes sizes;
  rows = std::max(rows, 1);
  sizes.appointmentRowHeight = std::max(18.0, 14.4 * textScale) + 6;
  sizes.contentHeight = std::max(std::max(100.0, availableHeight),
                                 rows * (maxAppointmentsPerDay * sizes.appointmentRowHeight + 36) + 40);
  // How many rows fit in one cell, rounded up. With 6 rows, at most 2 per day, 800 px available
  // and scale 1: the row is 24 px, content is 800 px, and ceil(((800 − 40) / 6 − 36) / 24) = 4.
  const double fitting = std::ceil(((sizes.contentHeight - 40) / rows - 36) / sizes.appointmentRowHeight);
  // Never fewer than the busiest day holds, so the tallest cell shows every appointment.
  sizes.appointmentsPerCell = std::max(maxAppointmentsPerDay, static_cast<int>(fitting));
  return sizes;
}

QString moreAppointmentsText(int hidden, AppLanguage language) {
  // Only 1 takes the singular; 0 and larger counts take the plural words.
  if (hidden == 1) return localizedText(language, "+1 weiterer", "+1 more", "+1 autre", "+1 altro");
  return QStringLiteral("+") + QString::number(hidden) +
         localizedText(language, " weitere", " more", " autres", " altri");
}

QString isoWeekLabel(const QDate& date, AppLanguage language) {
  return localizedText(language, "KW ", "CW ", "Sem. ", "Sett. ") + QString::number(isoWeek(date));
}

QString weekHeadingText(const QDate& first, const QDate& last, AppLanguage language) {
  const QString a = isoWeekLabel(first, language);
  const QString b = isoWeekLabel(last, language);
  // Compares only the labels, so two dates in the same week name it once.
  return a == b ? a : a + QStringLiteral(" – ") + b;
}

QColor appointmentColor(const std::optional<QString>& colorHex, const QColor& fallback) {
  static const QRegularExpression kHex(QStringLiteral("^#?(?:[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"));
  // Missing text, or anything but 6 or 8 hex digits after an optional '#', falls back.
  if (!colorHex || !kHex.match(*colorHex).hasMatch()) return fallback;
  return ColorSuperUtils::hexToColor(*colorHex);
}

QColor tileTextColor(const QColor& tile) {
  const double l =
      0.2126 * linear(tile.redF()) + 0.7152 * linear(tile.greenF()) + 0.0722 * linear(tile.blueF());
  // Contrast ratios against black (luminance 0) and white (luminance 1), each with 0.05 added.
  const double withBlack = (l + 0.05) / 0.05;
  const double withWhite = 1.05 / (l + 0.05);
  return withBlack >= withWhite ? QColor(0, 0, 0) : QColor(255, 255, 255);
}

bool isRecurringAppointment(const AppointmentModel& appointment) {
  // A series id of 0 counts as none, just like no id at all.
  return (appointment.recurrencePattern && !appointment.recurrencePattern->isEmpty()) ||
         appointment.recurrenceId.value_or(0) != 0 ||
         (appointment.exception && !appointment.exception->isEmpty());
}

QString multiDayTitle(const QString& subject, int dayIndex, int dayCount, AppLanguage language) {
  return subject + QStringLiteral(" (") + localizedText(language, "Tag ", "Day ", "Jour ", "Giorno ") +
         QString::number(dayIndex) + QStringLiteral(" / ") + QString::number(dayCount) + QLatin1Char(')');
}

int calendarDaysOf(const AppointmentModel& appointment) {
  // Uses the end's date as it is, so an end at midnight counts that day, unlike the spans in
  // measure.
  return static_cast<int>(appointment.start.date().daysTo(appointment.end.date())) + 1;
}

}  // namespace velmora
