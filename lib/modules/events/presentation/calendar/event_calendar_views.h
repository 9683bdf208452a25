#pragma once

#include <optional>
#include <vector>

#include <QAbstractScrollArea>
#include <QDate>
#include <QFont>
#include <QStringList>
#include <QRectF>

#include "core/utils/localized_text.h"
#include "modules/events/domain/event_calendar_items.h"
#include "modules/events/domain/event_calendar_layout.h"
#include "modules/events/presentation/calendar/event_appointment_tile.h"

namespace velmora {

// The week label of a rail box (the dates and ISO week, turned a quarter to run up the box) as it
// is drawn: on one line, or broken between its parts onto two or three where that lets it be drawn
// larger, and scaled down until the whole text fits the box with its padding.
struct WeekRailLabel {
  QStringList lines;
  QFont font;     // the font before scaling
  double scale = 1;
  QSizeF size;    // the lines' extent before scaling, along and across the box
};
WeekRailLabel weekRailLabel(const QSizeF& box, const QDate& first, const QDate& last, AppLanguage language);

// What lies under a point of a calendar view.
struct EventCalendarTapDetails {
  enum class Target { none, calendarCell, appointment, moreLink, allDayPanel, viewHeader, weekRail };
  Target target = Target::none;
  std::optional<QDate> date;
  // A time-grid cell: the start of its slot (an hour).
  std::optional<ZoneTime> dateTime;
  // The appointment under the point (an occurrence of a series carries the occurrence's times).
  std::vector<AppointmentModel> appointments;
};

// What a view shows: the appointments on show, its dates, the selected day and today.
struct EventCalendarContent {
  CalendarAppointments appointments;
  std::vector<QDate> dates;
  QDate anchor;  // the shown day (its month is the month view's month)
  std::optional<QDate> selected;
  QDate today;
  AppLanguage language = AppLanguage::de;
};

// One painted calendar view. The tiles of every view are drawn by the shared tile painter and
// found again by hitTest; mouse and keys come out as the signals below.
class EventCalendarView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  static constexpr double kRailWidth = 28;
  static constexpr double kHeaderHeight = 40;

  explicit EventCalendarView(QWidget* parent = nullptr);

  void setContent(EventCalendarContent content);
  const EventCalendarContent& content() const { return content_; }

  // The details under a point of the viewport.
  virtual EventCalendarTapDetails hitTest(const QPointF& point) const = 0;
  // Where the tile of the appointment (by id) on `day` is drawn, in viewport coordinates; empty
  // when it is not drawn.
  QRectF tileRect(int64_t appointmentId, const QDate& day) const;
  // The title drawn on that tile ("Sitzung (Tag 2 / 3)" in the schedule); empty when not drawn.
  QString tileTitle(int64_t appointmentId, const QDate& day) const;
  // The tiles laid out, as appointment id and day, in the order they are drawn.
  std::vector<std::pair<int64_t, QDate>> shownTiles() const;
  // Where the parts of that tile are drawn, in viewport coordinates; none when it is not drawn.
  std::optional<EventAppointmentTile::Placement> tilePlacement(int64_t appointmentId, const QDate& day) const;
  // The "+N" link of a month day, in viewport coordinates; empty when there is none.
  virtual QRectF moreLinkRect(const QDate&) const { return {}; }
  // The point of a day's empty area (a free slot at `hour` in the time grid).
  virtual QPointF pointOfDay(const QDate& day, int hour) const = 0;

 signals:
  void tapped(const velmora::EventCalendarTapDetails& details);
  void doubleTapped(const velmora::EventCalendarTapDetails& details);
  // Keys: move the selected day, page, open, go back.
  void moveSelection(int days);
  void pageRequested(int direction);
  void openRequested(const velmora::EventCalendarTapDetails& details);
  void backRequested();

 protected:
  struct PlacedTile {
    QRectF rect;  // in content coordinates (see contentOffset)
    // The appointment (a series' record for an occurrence, held by the content's appointments)
    // and the times of this item of it: a page of thousands copies only what it paints or hands out.
    const AppointmentModel* base = nullptr;
    ZoneTime start;
    ZoneTime end;
    QDate day;
    QString title;  // null: the appointment's name as shown (worked out when the tile is drawn)
    QString weekLabel;

    int64_t id() const { return base->id; }
    QString shownTitle() const;
    AppointmentModel appointment() const {
      AppointmentModel shown = *base;
      shown.start = start;
      shown.end = end;
      return shown;
    }
  };

  virtual void relayout() = 0;
  virtual void paintView(QPainter& painter) = 0;
  // Every tile laid out, in the order drawn (a view may place them only when they are asked for).
  virtual const std::vector<PlacedTile>& placedTiles() const { return tiles_; }
  // The view the tiles are drawn for.
  virtual CalendarViewType tileView() const = 0;
  // The vertical offset of the scrolled part of the view.
  double scrollOffset() const;
  // A tile rect drawn in the scrolled part, in viewport coordinates.
  virtual QRectF toViewport(const PlacedTile& tile) const = 0;
  const PlacedTile* tileAt(const QPointF& point) const;
  void paintTiles(QPainter& painter, CalendarViewType view) const;
  int daysPerVerticalStep() const { return verticalStep_; }

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

  EventCalendarContent content_;
  std::vector<PlacedTile> tiles_;
  // The tile Enter opens: the last one clicked on the selected day.
  std::optional<int64_t> currentTileId_;
  int verticalStep_ = 7;
};

// Day, week and work week: the hours of the chosen days, all-day and multi-day appointments in the
// band above, overlapping appointments side by side. The wheel scrolls the hours.
class EventTimeGridView : public EventCalendarView {
  Q_OBJECT
 public:
  static constexpr double kRulerWidth = 70;
  static constexpr int kMorningHour = 7;

  explicit EventTimeGridView(QWidget* parent = nullptr);
  void setViewType(CalendarViewType view);
  CalendarViewType viewType() const { return view_; }
  double hourHeight() const { return layout_.hourHeight; }

  EventCalendarTapDetails hitTest(const QPointF& point) const override;
  QPointF pointOfDay(const QDate& day, int hour) const override;

 protected:
  void relayout() override;
  void paintView(QPainter& painter) override;
  QRectF toViewport(const PlacedTile& tile) const override;
  CalendarViewType tileView() const override { return view_; }

 private:
  double gridTop() const { return kHeaderHeight + bandHeight_; }
  double dayWidth() const;
  int dayIndexAt(double x) const;

  CalendarViewType view_ = CalendarViewType::week;
  std::vector<QDate> days_;
  EventCalendarLayout layout_;
  double bandHeight_ = 0;
  int bandRows_ = 0;
  std::vector<bool> bandTile_;
  // A new range of days opens on the morning.
  std::optional<QDate> shownFirst_;
  bool scrollToMorning_ = true;
};

// The month: six weeks of day cells with their appointments, a "+N" link under a cell that holds
// more than it shows, and the strip of the selected day's appointments below.
class EventMonthView : public EventCalendarView {
  Q_OBJECT
 public:
  static constexpr double kStripHeight = 300;

  explicit EventMonthView(QWidget* parent = nullptr);
  int rows() const { return rows_; }
  int appointmentsPerCell() const { return sizes_.appointmentsPerCell; }

  EventCalendarTapDetails hitTest(const QPointF& point) const override;
  QRectF moreLinkRect(const QDate& day) const override;
  QPointF pointOfDay(const QDate& day, int hour) const override;
  // The week rail's box of a row, in viewport coordinates.
  QRectF weekRailRect(int row) const;

 protected:
  void relayout() override;
  void paintView(QPainter& painter) override;
  QRectF toViewport(const PlacedTile& tile) const override;
  CalendarViewType tileView() const override { return CalendarViewType::month; }

 private:
  QRectF cellRect(int index) const;  // content coordinates
  int cellIndexAt(const QPointF& contentPoint) const;
  double gridHeight() const;
  double stripTop() const { return viewport()->height() - stripHeight(); }
  double stripHeight() const;
  QRectF moreLinkOf(int index) const;  // content coordinates
  const std::vector<PlacedTile>& placedTiles() const override;
  // Where the row-th tile of a cell and the row-th line of the strip lie (content coordinates of
  // the grid, and of the strip from its top).
  QRectF cellTileRect(size_t index, size_t row) const;
  QRectF stripTileRect(size_t row) const;
  size_t tilesOfCell(size_t index) const;

  int rows_ = 6;
  MonthGridSizes sizes_;
  double rowHeight_ = 0;
  std::vector<int> dayCounts_;
  // The page's items in the calendar's order, and each shown day's of them (by index, in order):
  // a cell's tiles are placed from these where they are painted, so a page step pays for the tiles
  // in sight, not for the thousands scrolled away.
  CalendarAppointments::Page page_;
  std::vector<uint32_t> dayItems_;
  std::vector<uint32_t> dayItemsStart_;  // per day, and one past the last
  // The strip's items: those of the day it lists, of the page.
  std::vector<uint32_t> stripItems_;
  CalendarAppointments::PageItem stripItem(size_t row) const;
  CalendarAppointments::PageItem cellItem(size_t index, size_t row) const;
  QDate stripDay_;
  double layoutWidth_ = 0;  // the viewport's width the tiles were laid out for
  // The tiles as a list, made when asked for (hit tests, tool tips, the tests' queries).
  mutable std::vector<PlacedTile> placed_;
  mutable std::vector<bool> stripTile_;
  mutable bool tilesPlaced_ = false;
};

// The schedule: the weeks of the shown month under the month's header, each week with its header
// and every day that holds appointments; an appointment over several days shows on each of them.
class EventAgendaView : public EventCalendarView {
  Q_OBJECT
 public:
  static constexpr double kMonthHeaderHeight = 150;
  static constexpr double kWeekHeaderHeight = 30;
  static constexpr double kDayColumnWidth = 64;
  static constexpr double kDayLabelHeight = 40;

  explicit EventAgendaView(QWidget* parent = nullptr);

  EventCalendarTapDetails hitTest(const QPointF& point) const override;
  QPointF pointOfDay(const QDate& day, int hour) const override;
  // The weekday and day number beside a day's appointments, in viewport coordinates; empty for a
  // day without any.
  QRectF dayLabelRect(const QDate& day) const;

 protected:
  void relayout() override;
  void paintView(QPainter& painter) override;
  QRectF toViewport(const PlacedTile& tile) const override;
  CalendarViewType tileView() const override { return CalendarViewType::agenda; }

 private:
  struct Row {
    enum class Kind { week, day } kind;
    QDate date;
    QDate last;  // a week's Sunday
    double top = 0;
    double height = 0;
  };
  std::vector<Row> rows_;
  double contentHeight_ = 0;
  double itemHeight_ = 24;
};

}  // namespace velmora
