#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include <QDate>
#include <QString>

#include "core/utils/localized_text.h"
#include "core/utils/zone_time.h"
#include "modules/events/models/appointment_model.h"

namespace velmora {

// One appointment as a view draws it: a single appointment, or one occurrence of a series (its
// start and end moved to the occurrence, everything else the series' own).
struct CalendarItem {
  AppointmentModel appointment;
  // Whole days (all-day or lasting a day or more): drawn in the all-day band of the time grid.
  bool spansDays = false;
};

// The appointments and series occurrences reaching into [first, last + 1 day), sorted by start
// (then longer first, then id). Series are expanded by their full iCalendar rule, their exception
// days left out.
std::vector<CalendarItem> calendarItemsBetween(const std::vector<AppointmentModel>& appointments,
                                               const QDate& first, const QDate& last);

// The appointments whose own start and end reach into [first, last + 1 day) (a series only by its
// first occurrence): what the sizes of a view are measured from.
std::vector<AppointmentModel> appointmentsTouching(const std::vector<AppointmentModel>& appointments,
                                                   const QDate& first, const QDate& last);

// The appointments a calendar shows, put in order once for all the pages asked of them: a page
// finds its appointments by their start instead of going through every appointment, so paging costs
// what the page holds. Copies share the order; it is made when the appointments change.
class CalendarAppointments {
 public:
  CalendarAppointments();
  // Implicit: a list of appointments is put in order where a calendar is given one.
  CalendarAppointments(std::vector<AppointmentModel> appointments);  // NOLINT(google-explicit-constructor)
  CalendarAppointments(std::initializer_list<AppointmentModel> appointments)
      : CalendarAppointments(std::vector<AppointmentModel>(appointments)) {}

  // All of them, in the order given.
  const std::vector<AppointmentModel>& all() const;

  // What calendarItemsBetween and appointmentsTouching give over all of them.
  std::vector<CalendarItem> itemsBetween(const QDate& first, const QDate& last) const;
  std::vector<AppointmentModel> touching(const QDate& first, const QDate& last) const;

  // An item of itemsBetween without its copy of the appointment: a page of thousands copies only
  // the few it draws. The appointment lives as long as these appointments (or a copy of them).
  struct PageItem {
    const AppointmentModel* appointment = nullptr;  // the series' record for an occurrence
    ZoneTime start;
    ZoneTime end;
    bool spansDays = false;
    // The appointment with the item's times.
    AppointmentModel model() const;
  };
  // The items of itemsBetween, in the same order.
  std::vector<PageItem> pageItems(const QDate& first, const QDate& last) const;

  // The same items as references of a few bytes: a page of thousands of which a view draws only
  // some neither copies their times nor reads their appointments until it draws them.
  struct PageRef {
    int64_t start;  // microseconds since the epoch
    int64_t end;
    uint32_t position;  // of the appointment in `all`
    bool occurrence;    // an occurrence of a series (its own times), not the appointment's
  };
  struct Page {
    std::vector<PageRef> refs;  // in the calendar's order
    const std::vector<AppointmentModel>* all = nullptr;
    // The item with its times as zone times, made only for what is drawn or handed out.
    PageItem item(const PageRef& ref) const;
  };
  Page page(const QDate& first, const QDate& last) const;

  // The most of touching(first, last) that touch one of the days from first to last (an end at
  // midnight does not touch the day it begins).
  int mostOnADay(const QDate& first, const QDate& last) const;

 private:
  struct Order;
  // Positions (in `all`) of the appointments whose own start and end reach into [from, to), in
  // the order of `all` when `sorted`.
  std::vector<uint32_t> reaching(const ZoneTime& from, const ZoneTime& to, bool withSeries,
                                 bool sorted = true) const;

  std::shared_ptr<const Order> order_;
};

// Whether the item touches the day (an end at the day's midnight does not); the second form takes
// the day's bounds, found once for many items.
bool touchesDay(const AppointmentModel& appointment, const QDate& day);
bool reachesInto(const AppointmentModel& appointment, const ZoneTime& from, const ZoneTime& to);

// Timed items of one day side by side: each gets its column and the number of columns of the
// group of items overlapping it (directly or through others). Back-to-back items share a column.
struct ColumnPlacement {
  int column = 0;
  int columns = 1;
};
std::vector<ColumnPlacement> placeSideBySide(const std::vector<std::pair<int64_t, int64_t>>& intervals);

// Dates and times of the calendar in the language's locale: an ICU skeleton gives the locale's
// pattern ("MMMd" → "15. Jan." / "Jan 15"); `fallback` when ICU has none.
QString eventLocaleName(AppLanguage language);
QString eventSkeletonPattern(const QString& skeleton, AppLanguage language, const QString& fallback);
QString formatEventDate(const QDate& date, const QString& skeleton, AppLanguage language);
// A time of day on the 24-hour clock ("19:30").
QString formatEventTime(const ZoneTime& time, AppLanguage language);

// The week rail's text: "12. Jan. – 18. Jan. (KW 3)"; one date when both are the same day.
QString weekRailText(const QDate& first, const QDate& last, AppLanguage language);

}  // namespace velmora
