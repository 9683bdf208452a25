/*
 * Lays out, paints and hit-tests three calendar views that share one scroll-area base: an hour
 * grid for one day or several days, a month grid with a strip for one day below it, and a schedule
 * list of the anchor month's weeks. Each view's relayout turns content_ into PlacedTile records
 * whose rects are in the view's own coordinates. toViewport maps them onto the widget, adding the
 * scroll offset where the part scrolls. Painting, tileAt, tooltips, Enter and the test accessors
 * all read tiles through placedTiles and toViewport. Mouse and key input emit signals (tapped,
 * moveSelection, openRequested and others) and do not change the content themselves; setContent
 * and resizes trigger a relayout.
 */
#include "modules/events/presentation/calendar/event_calendar_views.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/utils/app_time.h"
#include "core/utils/icu_date_format.h"
#include "core/utils/server_text.h"
#include "modules/events/presentation/calendar/event_appointment_tile.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace {

// Whether an item of a page touches [from, to) (see reachesInto).
bool pageItemReaches(const CalendarAppointments::PageItem& item, const ZoneTime& from, const ZoneTime& to) {
  // An item touches the range when it starts before `to` and either ends after `from` or has zero
  // length and starts at or after `from`. An item ending exactly at midnight therefore does not
  // reach the next day, while a 10:00–10:00 item still counts for its own day.
  return item.start < to && (item.end > from || (item.end == item.start && item.start >= from));
}

const ColorScheme& calendarScheme() {
  return currentTheme().colorScheme;
}

QColor calendarHairline() {
  // A translucent white line on a dark surface and a translucent black line on a light one, so
  // hairlines show on either scheme.
  return calendarScheme().isDark() ? QColor(255, 255, 255, 38) : QColor(0, 0, 0, 31);
}

QFont calendarFont(int pixels, int weight = QFont::Normal, bool italic = false) {
  // Starts from the application font, so the family follows the app, and sets the size in pixels
  // to match the pixel geometry of the views.
  QFont font = QApplication::font();
  font.setPixelSize(pixels);
  font.setWeight(static_cast<QFont::Weight>(weight));
  font.setItalic(italic);
  return font;
}

// The week rail: the week's dates and ISO week turned a quarter, scaled down to fit.
void paintWeekRail(QPainter& painter, const QRectF& box, const QDate& first, const QDate& last,
                   AppLanguage language) {
  // save/restore keeps the translate, rotate and scale below from leaking into the caller's later
  // drawing.
  painter.save();
  painter.setPen(QPen(calendarHairline(), 0.5));
  painter.drawRect(box.adjusted(0.25, 0.25, -0.25, -0.25));
  const WeekRailLabel label = weekRailLabel(box.size(), first, last, language);
  painter.setFont(label.font);
  painter.setPen(calendarScheme().onSurfaceVariant);
  painter.translate(box.center());
  // After moving the origin to the box centre and turning by -90°, text runs bottom to top, and
  // the box's height becomes the text's width.
  painter.rotate(-90);
  painter.scale(label.scale, label.scale);
  const double lineHeight = QFontMetricsF(label.font).lineSpacing();
  // The lines are stacked around the origin in unscaled units; the scale set above shrinks the
  // whole block as a unit.
  double y = -label.size.height() / 2;
  for (const QString& line : label.lines) {
    painter.drawText(QRectF(-label.size.width() / 2, y, label.size.width(), lineHeight), Qt::AlignCenter, line);
    y += lineHeight;
  }
  painter.restore();
}

QString dayHeading(const QDate& day, AppLanguage language) {
  return formatEventDate(day, QStringLiteral("EEE"), language);
}

}  // namespace

WeekRailLabel weekRailLabel(const QSizeF& box, const QDate& first, const QDate& last, AppLanguage language) {
  // The candidates, in order: the single line from weekRailText, then for a range "from – to" over
  // the week, or "from –", "to" and the week on three lines. A single day instead gets its date
  // over the week.
  const QString week = QStringLiteral("(") + isoWeekLabel(first, language) + QLatin1Char(')');
  const QString from = formatEventDate(first, QStringLiteral("MMMd"), language);
  std::vector<QStringList> choices = {{weekRailText(first, last, language)}};
  if (first != last) {
    const QString to = formatEventDate(last, QStringLiteral("MMMd"), language);
    choices.push_back({from + QStringLiteral(" – ") + to, week});
    choices.push_back({from + QStringLiteral(" –"), to, week});
  } else {
    choices.push_back({from, week});
  }
  WeekRailLabel best;
  best.font = calendarFont(12);
  // Sits below any scale the loop can compute, so the first candidate is always taken.
  best.scale = -1;
  const QFontMetricsF metrics(best.font);
  // Along the box: its length less 6 at either end; across: its breadth.
  const double along = std::max(1.0, box.height() - 12);
  const double across = std::max(1.0, box.width() - 2);
  for (const QStringList& lines : choices) {
    double width = 0;
    for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
    const QSizeF size(width, lines.size() * metrics.lineSpacing());
    const double scale = std::min({1.0, along / size.width(), across / size.height()});
    // More lines only when they let the label be drawn larger.
    if (scale > best.scale + 1e-9) {
      best.lines = lines;
      best.scale = scale;
      best.size = size;
    }
  }
  return best;
}

// ---------------------------------------------------------------- the shared view

EventCalendarView::EventCalendarView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setFrameShape(QFrame::NoFrame);
  // The views fit their width exactly, so only vertical scrolling is offered.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setMouseTracking(true);
  viewport()->setCursor(Qt::PointingHandCursor);
  // paintEvent covers the whole viewport with the surface: no background to clear first.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  // Colours are read from the current theme at paint time, so a repaint is enough on a theme
  // change. The viewport is the connection's context, so the connection ends with it.
  connect(&AppThemeManager::instance(), &AppThemeManager::themeChanged, viewport(),
          [this] { viewport()->update(); });
}

void EventCalendarView::setContent(EventCalendarContent content) {
  // The content is replaced before relayout because relayout reads only content_ and the viewport
  // size.
  content_ = std::move(content);
  relayout();
  viewport()->update();
}

QString EventCalendarView::PlacedTile::shownTitle() const {
  // A null title means the view set none, so the appointment's own name is shown. The schedule
  // view sets titles for items that span several days.
  return title.isNull() ? shownServerText(base->name) : title;
}

double EventCalendarView::scrollOffset() const {
  // Each relayout sets the scroll bar's range in pixels, so its value is the vertical offset in
  // pixels.
  return verticalScrollBar()->value();
}

QRectF EventCalendarView::tileRect(int64_t appointmentId, const QDate& day) const {
  // Returns the first tile with this id on this day, in viewport coordinates. The result is an
  // empty rect when no tile matches, or when the month view has clipped the tile away.
  for (const PlacedTile& tile : placedTiles())
    if (tile.id() == appointmentId && tile.day == day) return toViewport(tile);
  return {};
}

QString EventCalendarView::tileTitle(int64_t appointmentId, const QDate& day) const {
  for (const PlacedTile& tile : placedTiles())
    if (tile.id() == appointmentId && tile.day == day) return tile.shownTitle();
  return {};
}

// Lists the tiles in placedTiles order, which is the order they are painted in.
std::vector<std::pair<int64_t, QDate>> EventCalendarView::shownTiles() const {
  std::vector<std::pair<int64_t, QDate>> shown;
  for (const PlacedTile& tile : placedTiles()) shown.emplace_back(tile.id(), tile.day);
  return shown;
}

std::optional<EventAppointmentTile::Placement> EventCalendarView::tilePlacement(int64_t appointmentId,
                                                                              const QDate& day) const {
  for (const PlacedTile& tile : placedTiles()) {
    if (tile.id() != appointmentId || tile.day != day) continue;
    const QRectF rect = toViewport(tile);
    // A tile scrolled or clipped out of sight has no placement.
    if (rect.isEmpty()) return std::nullopt;
    return EventAppointmentTile::place(rect, tile.appointment(), tileView(), content_.language,
                                       {.title = tile.shownTitle(), .weekLabel = tile.weekLabel}, layoutDirection());
  }
  return std::nullopt;
}

const EventCalendarView::PlacedTile* EventCalendarView::tileAt(const QPointF& point) const {
  // The last drawn lies on top.
  const std::vector<PlacedTile>& tiles = placedTiles();
  // Walks the tiles backwards, so among overlapping tiles the one painted last, and so on top, is
  // hit.
  for (auto it = tiles.rbegin(); it != tiles.rend(); ++it)
    if (toViewport(*it).contains(point)) return &*it;
  return nullptr;
}

void EventCalendarView::paintTiles(QPainter& painter, CalendarViewType view) const {
  const QRectF visible = viewport()->rect();
  for (const PlacedTile& tile : placedTiles()) {
    const QRectF rect = toViewport(tile);
    // Tiles outside the viewport are not painted.
    if (!rect.intersects(visible)) continue;
    EventAppointmentTile::paint(painter, rect, tile.appointment(), view, content_.language,
                                {.title = tile.shownTitle(), .weekLabel = tile.weekLabel});
    // The ring marks the tile that Enter would open: the current tile id on the selected day, and
    // only while the view has focus.
    if (hasFocus() && currentTileId_ == tile.id() && content_.selected == tile.day) {
      painter.save();
      painter.setPen(QPen(calendarScheme().primary, 2));
      painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), 3, 3);
      painter.restore();
    }
  }
}

void EventCalendarView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  // Fills the whole viewport first, as WA_OpaquePaintEvent requires.
  painter.fillRect(viewport()->rect(), calendarScheme().surface);
  paintView(painter);
}

void EventCalendarView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Tile rects and day widths depend on the viewport size, so every resize lays the view out
  // again.
  relayout();
}

void EventCalendarView::mousePressEvent(QMouseEvent* event) {
  // Buttons other than the left one go to the scroll area's default handling.
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  setFocus(Qt::MouseFocusReason);
  const EventCalendarTapDetails details = hitTest(event->position());
  // A tap on a tile makes its appointment the current one for Enter and the focus ring. A tap on
  // an empty cell keeps the previous current id.
  if (details.target == EventCalendarTapDetails::Target::appointment && !details.appointments.empty())
    currentTileId_ = details.appointments.front().id;
  // tapped is emitted for every left press, including one that hit nothing and so has default
  // details.
  emit tapped(details);
  viewport()->update();
}

void EventCalendarView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseDoubleClickEvent(event);
  const EventCalendarTapDetails details = hitTest(event->position());
  // A double click on a day selects it as a click does (a tile opens once, on its click).
  if (details.target != EventCalendarTapDetails::Target::appointment) {
    setFocus(Qt::MouseFocusReason);
    emit tapped(details);
  }
  emit doubleTapped(details);
}

void EventCalendarView::keyPressEvent(QKeyEvent* event) {
  // Key combinations with Ctrl, Alt or Meta are left to the scroll area.
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
    return QAbstractScrollArea::keyPressEvent(event);
  switch (event->key()) {
    case Qt::Key_Left:
      // Left and Right move the selection by one day; Up and Down move it by verticalStep_ days.
      emit moveSelection(-1);
      return;
    case Qt::Key_Right:
      emit moveSelection(+1);
      return;
    case Qt::Key_Up:
      emit moveSelection(-verticalStep_);
      return;
    case Qt::Key_Down:
      emit moveSelection(+verticalStep_);
      return;
    case Qt::Key_PageUp:
      emit pageRequested(-1);
      return;
    case Qt::Key_PageDown:
      emit pageRequested(+1);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      EventCalendarTapDetails details;
      // Enter opens for the selected day, or for the anchor when no day is selected.
      details.date = content_.selected.value_or(content_.anchor);
      details.target = EventCalendarTapDetails::Target::calendarCell;
      const PlacedTile* chosen = nullptr;
      for (const PlacedTile& tile : placedTiles()) {
        if (tile.day != details.date) continue;
        // Keeps the first tile of that day in painting order unless the current tile appears,
        // which then wins and ends the search. A day without tiles falls back to opening the
        // calendar cell.
        if (!chosen || tile.id() == currentTileId_) chosen = &tile;
        if (tile.id() == currentTileId_) break;
      }
      if (chosen) {
        details.target = EventCalendarTapDetails::Target::appointment;
        details.appointments = {chosen->appointment()};
      }
      emit openRequested(details);
      return;
    }
    case Qt::Key_Escape:
      emit backRequested();
      // The ignored event goes on to the parent as well as emitting backRequested.
      event->ignore();
      return;
    default:
      break;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

bool EventCalendarView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    // The tile's rect is passed as the tooltip's area, so the tooltip hides once the mouse leaves
    // the tile.
    if (const PlacedTile* tile = tileAt(help->pos())) {
      QToolTip::showText(
          help->globalPos(),
          serverToolTip(EventAppointmentTile::toolTipText(tile->appointment(), content_.language)), viewport(),
          toViewport(*tile).toAlignedRect());
    } else {
      QToolTip::hideText();
      event->ignore();
    }
    // Returns true in both cases so the base class does not handle the tooltip event as well.
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void EventCalendarView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  // The focus ring and the selection colours depend on hasFocus, so a focus change needs a
  // repaint.
  viewport()->update();
}

void EventCalendarView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

// ---------------------------------------------------------------- time grid

EventTimeGridView::EventTimeGridView(QWidget* parent) : EventCalendarView(parent) {
  setObjectName(QStringLiteral("eventTimeGridView"));
  // One wheel or arrow step scrolls 24 px.
  verticalScrollBar()->setSingleStep(24);
}

void EventTimeGridView::setViewType(CalendarViewType view) {
  // Nothing is laid out here. The next relayout reads view_ to drop weekends in the work-week
  // view, and Up and Down move by a whole week in every view but the day view.
  view_ = view;
  verticalStep_ = view == CalendarViewType::day ? 1 : 7;
}

double EventTimeGridView::dayWidth() const {
  // The width left after the rail and the hour ruler is shared equally by the shown days. The day
  // count is taken as at least 1 and the result kept at 1 px or more, so an empty or very narrow
  // view never divides by zero.
  const double n = std::max<size_t>(1, days_.size());
  return std::max(1.0, (viewport()->width() - kRailWidth - kRulerWidth) / n);
}

int EventTimeGridView::dayIndexAt(double x) const {
  const double left = kRailWidth + kRulerWidth;
  // Returns -1 for points on the rail or the ruler, and for points past the last day column.
  if (x < left || days_.empty()) return -1;
  const int index = static_cast<int>((x - left) / dayWidth());
  return index < static_cast<int>(days_.size()) ? index : -1;
}

void EventTimeGridView::relayout() {
  days_.clear();
  for (const QDate& day : content_.dates) {
    if (view_ == CalendarViewType::workWeek && day.dayOfWeek() > 5) continue;
    days_.push_back(day);
  }
  tiles_.clear();
  bandTile_.clear();
  bandRows_ = 0;
  if (days_.empty()) return;
  // Only a new first day, such as paging to another week, scrolls back to the morning; a resize or
  // refreshed content keeps the scroll position.
  if (shownFirst_ != days_.front()) {
    shownFirst_ = days_.front();
    scrollToMorning_ = true;
  }
  const QDate first = days_.front();
  const QDate last = days_.back();
  const std::vector<AppointmentModel> visible = content_.appointments.touching(first, last);
  const int n = static_cast<int>(days_.size());
  // c is the largest number of appointments that run at once. Heights are measured at the width
  // one of them would get with n × c columns sharing the grid. Example: 700 px for 7 days with c =
  // 2 gives each tile 50 px.
  const int c = std::max(1, EventCalendarLayout::concurrentCount(visible));
  const double w = viewport()->width() - kRailWidth;
  const double tileWidth = std::max(1.0, (w - kRulerWidth) / (n * c));
  // The hour height comes from the measure step, given how tall each appointment's tile needs to
  // be at that width. Only hourHeight is read below.
  layout_ = EventCalendarLayout::measure(
      visible, days_,
      [tileWidth](const AppointmentModel& appointment) {
        return EventAppointmentTile::neededHeight(appointment, tileWidth);
      },
      [tileWidth](const AppointmentModel& appointment) {
        return EventAppointmentTile::neededHeightAtMost(appointment, tileWidth);
      });

  const std::vector<CalendarAppointments::PageItem> items = content_.appointments.pageItems(first, last);
  // The band: whole-day items, each in the first row free across its days.
  std::vector<std::vector<bool>> taken;
  const double rowHeight = 24;
  std::vector<ZoneTime> bounds;
  // Holds n + 1 wall-clock midnights, so day i runs from bounds[i] to bounds[i + 1], even on a day
  // with a clock change.
  for (const QDate& day : days_) bounds.push_back(AppTime::fromWallClock(day));
  bounds.push_back(AppTime::fromWallClock(days_.back().addDays(1)));
  const auto touches = [&bounds](const CalendarAppointments::PageItem& item, int i) {
    return pageItemReaches(item, bounds[static_cast<size_t>(i)], bounds[static_cast<size_t>(i) + 1]);
  };
  for (const CalendarAppointments::PageItem& item : items) {
    if (!item.spansDays) continue;
    int from = -1;
    int to = -1;
    // Finds the first and last shown day the item touches; the band tile covers everything from
    // one to the other.
    for (int i = 0; i < n; ++i) {
      if (!touches(item, i)) continue;
      if (from < 0) from = i;
      to = i;
    }
    // An item that touches no shown day is skipped, for example one that falls only on a weekend
    // in the work-week view.
    if (from < 0) continue;
    size_t row = 0;
    // First fit: the item takes the lowest row that is free on all its days. Example: A on days
    // 0–2 takes row 0. B on day 1 finds row 0 taken and opens row 1. C on days 3–4 goes back into
    // row 0.
    for (; row < taken.size(); ++row) {
      bool free = true;
      for (int i = from; i <= to; ++i) free = free && !taken[row][static_cast<size_t>(i)];
      if (free) break;
    }
    if (row == taken.size()) taken.emplace_back(static_cast<size_t>(n), false);
    for (int i = from; i <= to; ++i) taken[row][static_cast<size_t>(i)] = true;
    // Band rects are already in viewport coordinates because the band does not scroll. Each is
    // inset 1 px on either side, and the rows start 2 px below the header.
    const QRectF rect(kRailWidth + kRulerWidth + from * dayWidth() + 1, kHeaderHeight + 2 + row * rowHeight,
                      (to - from + 1) * dayWidth() - 2, rowHeight);
    tiles_.push_back({rect,
                      item.appointment,
                      item.start,
                      item.end,
                      days_[static_cast<size_t>(from)],
                      {},
                      {}});
    // bandTile_ runs parallel to tiles_ and marks the tiles that toViewport leaves unscrolled.
    bandTile_.push_back(true);
  }
  bandRows_ = static_cast<int>(taken.size());
  // The band keeps one row's height even with no whole-day items, plus 4 px of padding.
  bandHeight_ = std::max(1, bandRows_) * rowHeight + 4;

  // The hours: each day's timed items side by side where they overlap.
  const double hour = layout_.hourHeight;
  for (int i = 0; i < n; ++i) {
    const QDate day = days_[static_cast<size_t>(i)];
    const ZoneTime dayStart = bounds[static_cast<size_t>(i)];
    const ZoneTime dayEnd = bounds[static_cast<size_t>(i) + 1];
    std::vector<const CalendarAppointments::PageItem*> ofDay;
    std::vector<std::pair<int64_t, int64_t>> intervals;
    for (const CalendarAppointments::PageItem& item : items) {
      if (item.spansDays || !touches(item, i)) continue;
      // Timed items are clipped to this day, so one that crosses midnight shows in each day it
      // touches.
      const int64_t from = std::max(item.start, dayStart).microsecondsSinceEpoch();
      const int64_t to = std::min(item.end, dayEnd).microsecondsSinceEpoch();
      ofDay.push_back(&item);
      // Each interval lasts at least 15 minutes (15 × 60,000,000 µs), so a zero-length appointment
      // still takes up room when items are placed side by side.
      intervals.emplace_back(from, std::max<int64_t>(to, from + int64_t{15} * 60000000));
    }
    const std::vector<ColumnPlacement> placed = placeSideBySide(intervals);
    const double columnLeft = kRailWidth + kRulerWidth + i * dayWidth();
    for (size_t k = 0; k < ofDay.size(); ++k) {
      // The offset from midnight in microseconds is divided by 3.6e9 µs per hour, then scaled by
      // the hour height. Example: 9:30 with 48 px per hour gives 9.5 × 48 = 456.
      const double top = (intervals[k].first - dayStart.microsecondsSinceEpoch()) / 3.6e9 * hour;
      // A tile is at least 18 px tall, however short its interval.
      const double height = std::max(18.0, (intervals[k].second - intervals[k].first) / 3.6e9 * hour);
      // The items of an overlapping group share the day's width less 4 px. Each tile leaves a 1 px
      // gap on its right.
      const double width = (dayWidth() - 4) / placed[k].columns;
      const QRectF rect(columnLeft + 1 + placed[k].column * width, top, width - 1, height);
      const CalendarAppointments::PageItem& item = *ofDay[k];
      tiles_.push_back({rect, item.appointment, item.start, item.end, day, {}, {}});
      bandTile_.push_back(false);
    }
  }
  const double gridHeight = 24 * hour;
  const double visibleHeight = std::max(0.0, viewport()->height() - gridTop());
  QScrollBar* bar = verticalScrollBar();
  // The grid is 24 hours tall, and the scroll range is the part that does not fit below the header
  // and the band.
  bar->setRange(0, static_cast<int>(std::max(0.0, gridHeight - visibleHeight)));
  bar->setPageStep(static_cast<int>(visibleHeight));
  // With no visible height the flag stays set, so a later relayout still makes the jump to the
  // morning.
  if (scrollToMorning_ && visibleHeight > 0) {
    bar->setValue(static_cast<int>(kMorningHour * hour));
    scrollToMorning_ = false;
  }
}

QRectF EventTimeGridView::toViewport(const PlacedTile& tile) const {
  // The index comes from the tile's address in tiles_, so the tile must be an element of tiles_.
  // Band tiles stay fixed; hour tiles move below gridTop and scroll with the bar.
  const auto index = static_cast<size_t>(&tile - tiles_.data());
  if (index < bandTile_.size() && bandTile_[index]) return tile.rect;
  return tile.rect.translated(0, gridTop() - scrollOffset());
}

EventCalendarTapDetails EventTimeGridView::hitTest(const QPointF& point) const {
  EventCalendarTapDetails details;
  // The checks go in order: rail, day column, header, tile, band, then hour cell. A point beside
  // the day columns returns default details.
  if (point.x() < kRailWidth) {
    details.target = EventCalendarTapDetails::Target::weekRail;
    return details;
  }
  const int index = dayIndexAt(point.x());
  if (index < 0) return details;
  details.date = days_[static_cast<size_t>(index)];
  if (point.y() < kHeaderHeight) {
    details.target = EventCalendarTapDetails::Target::viewHeader;
    return details;
  }
  if (const PlacedTile* tile = tileAt(point)) {
    details.target = EventCalendarTapDetails::Target::appointment;
    details.appointments = {tile->appointment()};
    return details;
  }
  // A point above the hour grid that hit no tile lies in the band's free space.
  if (point.y() < gridTop()) {
    details.target = EventCalendarTapDetails::Target::allDayPanel;
    return details;
  }
  const double y = point.y() - gridTop() + scrollOffset();
  // The hour is clamped to 0–23 so a point at the very bottom stays in the last hour. Example: y =
  // 500 with 48 px per hour gives hour 10.
  const int hourOfDay = std::clamp(static_cast<int>(y / layout_.hourHeight), 0, 23);
  details.target = EventCalendarTapDetails::Target::calendarCell;
  details.dateTime = AppTime::fromWallClock(*details.date, QTime(hourOfDay, 0));
  // A cell with appointments carries them (a free slot is only a cell without).
  const ZoneTime slotStart = *details.dateTime;
  const ZoneTime slotEnd = slotStart + std::chrono::hours(1);
  // The cell lists the timed tiles of that day that overlap its hour. Whole-day appointments are
  // left out, because they sit in the band.
  for (const PlacedTile& tile : tiles_)
    if (tile.day == *details.date && tile.start < slotEnd && tile.end > slotStart && !tile.base->fullDay)
      details.appointments.push_back(tile.appointment());
  return details;
}

QPointF EventTimeGridView::pointOfDay(const QDate& day, int hour) const {
  const auto found = std::find(days_.begin(), days_.end(), day);
  // (-1, -1) is returned for a day that is not shown.
  if (found == days_.end()) return {-1, -1};
  // The centre of the day's column and of the given hour's row, in viewport coordinates.
  const double x = kRailWidth + kRulerWidth + (found - days_.begin() + 0.5) * dayWidth();
  return {x, gridTop() + (hour + 0.5) * layout_.hourHeight - scrollOffset()};
}

void EventTimeGridView::paintView(QPainter& painter) {
  const double width = viewport()->width();
  const double height = viewport()->height();
  const double hour = layout_.hourHeight;
  const double left = kRailWidth + kRulerWidth;
  const double offset = scrollOffset();
  const QColor line = calendarHairline();
  painter.save();
  // Hours (scrolled) first; the headers and the band are drawn over them.
  painter.setClipRect(QRectF(0, gridTop(), width, height - gridTop()));
  for (size_t i = 0; i < days_.size(); ++i) {
    // Qt numbers weekdays from 1 for Monday, so 6 and 7 are the weekend, which is shaded.
    if (days_[i].dayOfWeek() > 5)
      painter.fillRect(QRectF(left + i * dayWidth(), gridTop(), dayWidth(), height),
                       calendarScheme().surfaceContainerLow);
    if (days_[i] == content_.today) {
      QColor tint = calendarScheme().primary;
      tint.setAlphaF(0.06);
      painter.fillRect(QRectF(left + i * dayWidth(), gridTop(), dayWidth(), height), tint);
    }
  }
  painter.setFont(calendarFont(11));
  for (int h = 0; h < 24; ++h) {
    const double y = gridTop() + h * hour - offset;
    // Hour rows wholly above the grid or below the viewport are skipped.
    if (y > height || y + hour < gridTop()) continue;
    painter.setPen(QPen(line, 0.5));
    painter.drawLine(QPointF(left - 6, y), QPointF(width, y));
    painter.setPen(calendarScheme().onSurfaceVariant);
    painter.drawText(
        QRectF(kRailWidth, y + 2, kRulerWidth - 10, 16), Qt::AlignRight | Qt::AlignTop,
        formatEventTime(AppTime::fromWallClock(content_.anchor, QTime(h, 0)), content_.language));
  }
  painter.setPen(QPen(line, 0.5));
  for (size_t i = 0; i <= days_.size(); ++i) {
    const double x = left + i * dayWidth();
    painter.drawLine(QPointF(x, gridTop()), QPointF(x, height));
  }
  painter.setClipping(false);
  // Tiles of the hours, clipped below the band; those of the band after.
  painter.setClipRect(QRectF(0, gridTop(), width, height - gridTop()));
  for (size_t i = 0; i < tiles_.size(); ++i) {
    if (bandTile_[i]) continue;
    const QRectF rect = toViewport(tiles_[i]);
    if (!rect.intersects(viewport()->rect())) continue;
    EventAppointmentTile::paint(painter, rect, tiles_[i].appointment(), view_, content_.language,
                                {.title = tiles_[i].shownTitle(), .weekLabel = {}});
  }
  painter.setClipping(false);
  // Header: weekday and day number; today in the accent colour, the selected day underlined.
  painter.fillRect(QRectF(0, 0, width, gridTop()), calendarScheme().surface);
  for (size_t i = 0; i < days_.size(); ++i) {
    const QRectF cell(left + i * dayWidth(), 0, dayWidth(), kHeaderHeight);
    const bool today = days_[i] == content_.today;
    painter.setPen(today ? calendarScheme().primary : calendarScheme().onSurfaceVariant);
    painter.setFont(calendarFont(11));
    painter.drawText(cell.adjusted(6, 2, -4, -20), Qt::AlignLeft | Qt::AlignVCenter,
                     dayHeading(days_[i], content_.language));
    painter.setFont(calendarFont(16, today ? QFont::Bold : QFont::Normal));
    painter.setPen(today ? calendarScheme().primary : calendarScheme().onSurface);
    painter.drawText(cell.adjusted(6, 18, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::number(days_[i].day()));
    if (content_.selected == days_[i]) {
      painter.fillRect(QRectF(cell.left() + 2, cell.bottom() - 3, cell.width() - 4, 3),
                       hasFocus() ? calendarScheme().primary : calendarScheme().outline);
      if (hasFocus()) {
        painter.setPen(QPen(calendarScheme().primary, 1, Qt::DotLine));
        painter.drawRect(cell.adjusted(1, 1, -1, -1));
      }
    }
  }
  painter.setPen(QPen(line, 0.5));
  painter.drawLine(QPointF(left, kHeaderHeight), QPointF(width, kHeaderHeight));
  painter.drawLine(QPointF(kRailWidth, gridTop()), QPointF(width, gridTop()));
  // Band tiles are painted without a clip, after the header, so nothing covers them.
  for (size_t i = 0; i < tiles_.size(); ++i) {
    if (!bandTile_[i]) continue;
    EventAppointmentTile::paint(painter, tiles_[i].rect, tiles_[i].appointment(), view_, content_.language,
                                {.title = tiles_[i].shownTitle(), .weekLabel = {}});
  }
  // The focus ring of the tile Enter opens.
  for (const PlacedTile& tile : tiles_) {
    // Every tile of the current appointment on the selected day gets the ring, in the band or in
    // the hours.
    if (!hasFocus() || currentTileId_ != tile.id() || content_.selected != tile.day) continue;
    painter.setPen(QPen(calendarScheme().primary, 2));
    painter.drawRoundedRect(toViewport(tile).adjusted(1, 1, -1, -1), 3, 3);
  }
  if (!days_.empty())
    paintWeekRail(painter, QRectF(0, kHeaderHeight, kRailWidth, height - kHeaderHeight), days_.front(),
                  days_.back(), content_.language);
  painter.restore();
}

// ---------------------------------------------------------------- month

EventMonthView::EventMonthView(QWidget* parent) : EventCalendarView(parent) {
  setObjectName(QStringLiteral("eventMonthView"));
  // Up and Down move the selection by one week row.
  verticalStep_ = 7;
}

double EventMonthView::stripHeight() const {
  // The strip of the selected day; it gives way to the grid in a low window.
  return std::min(kStripHeight, std::max(0.0, viewport()->height() * 0.3));
}

double EventMonthView::gridHeight() const {
  return viewport()->height() - stripHeight();
}

QRectF EventMonthView::cellRect(int index) const {
  // A cell in content coordinates (not scrolled), based on the current viewport width.
  const double cellWidth = (viewport()->width() - kRailWidth) / 7.0;
  const int row = index / 7;
  const int column = index % 7;
  return {kRailWidth + column * cellWidth, kHeaderHeight + row * rowHeight_, cellWidth, rowHeight_};
}

QRectF EventMonthView::weekRailRect(int row) const {
  // The rail rect for a row, moved by the scroll offset so it follows that row.
  return {0, kHeaderHeight + row * rowHeight_ - scrollOffset(), kRailWidth, rowHeight_};
}

QRectF EventMonthView::moreLinkOf(int index) const {
  const QRectF cell = cellRect(index);
  // The link is a pill in the cell's bottom right corner, in content coordinates, and is empty
  // when every item fits. Example: 5 items with 3 per cell shows the text for 2 hidden items.
  const int hidden = dayCounts_[static_cast<size_t>(index)] - sizes_.appointmentsPerCell;
  if (hidden <= 0) return {};
  const QString text = moreAppointmentsText(hidden, content_.language);
  const double width = QFontMetricsF(calendarFont(10, QFont::Normal, true)).horizontalAdvance(text) + 8;
  return {cell.right() - 4 - width, cell.bottom() - 2 - 16, width, 16};
}

void EventMonthView::relayout() {
  // Clears every derived structure, including the lazily placed tiles, before anything is rebuilt.
  placed_.clear();
  stripTile_.clear();
  tilesPlaced_ = false;
  dayCounts_.clear();
  page_ = {};
  dayItems_.clear();
  dayItemsStart_.clear();
  stripItems_.clear();
  stripDay_ = {};
  layoutWidth_ = viewport()->width();
  if (content_.dates.empty()) return;
  // rows_ stays between 1 and 6, and content_.dates must hold at least rows_ × 7 days for the
  // page's last day read just below.
  rows_ = std::clamp(monthRows(content_.dates.front(), content_.anchor), 1, 6);
  const QDate first = content_.dates.front();
  const QDate last = content_.dates[static_cast<size_t>(rows_ * 7 - 1)];
  // The row heights come from the busiest day of the page, so the content can grow taller than the
  // grid and scroll.
  sizes_ = monthGridSizes(rows_, content_.appointments.mostOnADay(first, last), gridHeight(), 1.0);
  rowHeight_ = (sizes_.contentHeight - kHeaderHeight) / rows_;

  // The month's items in order, not copied: each day keeps where its items are, its cell places
  // only the tiles in sight when it is painted.
  page_ = content_.appointments.page(first, last);
  const auto dayCount = static_cast<size_t>(rows_ * 7);
  dayCounts_.assign(dayCount, 0);
  std::vector<int64_t> bounds;
  bounds.reserve(dayCount + 1);
  // dayCount + 1 wall-clock midnights, in microseconds, bound the page's days.
  for (size_t i = 0; i <= dayCount; ++i) bounds.push_back(AppTime::fromWallClock(first.addDays(static_cast<qint64>(i))).microsecondsSinceEpoch());
  // The days an item touches follow one another, from the first day it starts before the end of.
  // The items come by their start, so that day only moves on from one item to the next.
  std::vector<uint32_t> firstDays(page_.refs.size());
  {
    size_t day = 0;
    int64_t previous = INT64_MIN;
    for (size_t index = 0; index < page_.refs.size(); ++index) {
      const int64_t start = page_.refs[index].start;
      // If an item starts before the previous one, the search starts again from day 0, so it still
      // finds its first day. Items starting after the page end with day = dayCount and place
      // nothing.
      if (start < previous) day = 0;
      previous = start;
      while (day < dayCount && bounds[day + 1] <= start) ++day;
      firstDays[index] = static_cast<uint32_t>(day);
    }
  }
  // The same rule as pageItemReaches, applied to microsecond bounds.
  const auto reachesDay = [&bounds](const CalendarAppointments::PageRef& item, size_t i) {
    return item.start < bounds[i + 1] &&
           (item.end > bounds[i] || (item.end == item.start && item.start >= bounds[i]));
  };
  for (size_t index = 0; index < page_.refs.size(); ++index)
    for (size_t i = firstDays[index]; i < dayCount && reachesDay(page_.refs[index], i); ++i) ++dayCounts_[i];
  dayItemsStart_.assign(dayCount + 1, 0);
  // Prefix sums turn the counts into start offsets. Example: counts 2, 0, 3 give starts 0, 2, 2,
  // 5.
  for (size_t i = 0; i < dayCount; ++i)
    dayItemsStart_[i + 1] = dayItemsStart_[i] + static_cast<uint32_t>(dayCounts_[i]);
  dayItems_.resize(dayItemsStart_.back());
  // Each day keeps a write cursor, so the second pass puts page indexes into each day's slice in
  // page order.
  std::vector<uint32_t> filled(dayItemsStart_.begin(), dayItemsStart_.end() - 1);
  for (size_t index = 0; index < page_.refs.size(); ++index)
    for (size_t i = firstDays[index]; i < dayCount && reachesDay(page_.refs[index], i); ++i)
      dayItems_[filled[i]++] = static_cast<uint32_t>(index);

  // The selected day's appointments fill the strip below, one per line: the day chosen on the
  // month shown, else the shown day (today after "Heute"), never a day of another month's page.
  const bool selectedShown = content_.selected && content_.selected->year() == content_.anchor.year() &&
                             content_.selected->month() == content_.anchor.month();
  stripDay_ = selectedShown ? *content_.selected : content_.anchor;
  // The strip stays empty when its day is not on this page.
  if (stripDay_ >= first && stripDay_ <= last) {
    const auto index = static_cast<size_t>(first.daysTo(stripDay_));
    stripItems_.assign(dayItems_.begin() + dayItemsStart_[index], dayItems_.begin() + dayItemsStart_[index + 1]);
  }
  const double a = sizes_.appointmentRowHeight;
  QScrollBar* bar = verticalScrollBar();
  // The scroll bar covers only the part of the content taller than the grid above the strip, in
  // steps of one appointment row.
  bar->setRange(0, static_cast<int>(std::max(0.0, sizes_.contentHeight - gridHeight())));
  bar->setPageStep(static_cast<int>(gridHeight()));
  bar->setSingleStep(static_cast<int>(a));
}

CalendarAppointments::PageItem EventMonthView::cellItem(size_t index, size_t row) const {
  // The row-th item of day `index`, read through the day's slice into page_.refs. Neither bound is
  // checked here.
  return page_.item(page_.refs[dayItems_[dayItemsStart_[index] + row]]);
}

CalendarAppointments::PageItem EventMonthView::stripItem(size_t row) const {
  return page_.item(page_.refs[stripItems_[row]]);
}

size_t EventMonthView::tilesOfCell(size_t index) const {
  // Returns 0 for an index past the laid-out days. Otherwise a day shows at most
  // appointmentsPerCell tiles, and none if that number is negative.
  if (index + 1 >= dayItemsStart_.size()) return 0;
  const size_t count = dayItemsStart_[index + 1] - dayItemsStart_[index];
  return std::min(count, static_cast<size_t>(std::max(0, sizes_.appointmentsPerCell)));
}

QRectF EventMonthView::cellTileRect(size_t index, size_t row) const {
  // The cell as it was laid out (its width that of the layout's viewport).
  const double cellWidth = (layoutWidth_ - kRailWidth) / 7.0;
  const double a = sizes_.appointmentRowHeight;
  const QRectF cell(kRailWidth + static_cast<double>(index % 7) * cellWidth,
                    kHeaderHeight + static_cast<double>(index / 7) * rowHeight_, cellWidth, rowHeight_);
  // Tiles start 28 px below the cell top, under the day-number pill, one appointment row apart.
  return {cell.left() + 2, cell.top() + 28 + static_cast<double>(row) * a, cell.width() - 4, a - 2};
}

QRectF EventMonthView::stripTileRect(size_t row) const {
  const double a = sizes_.appointmentRowHeight;
  // Strip rows are relative to the strip's top, inset 8 px.
  return {kRailWidth + 8, 8 + static_cast<double>(row) * a, layoutWidth_ - kRailWidth - 16, a - 2};
}

const std::vector<EventCalendarView::PlacedTile>& EventMonthView::placedTiles() const {
  // Built on first use after a relayout and then reused; relayout clears the cache. The tile list
  // holds the capped cell tiles day by day, then the strip's tiles.
  if (tilesPlaced_) return placed_;
  tilesPlaced_ = true;
  for (size_t i = 0; i + 1 < dayItemsStart_.size(); ++i) {
    const QDate day = content_.dates[i];
    for (size_t row = 0; row < tilesOfCell(i); ++row) {
      const CalendarAppointments::PageItem item = cellItem(i, row);
      placed_.push_back({cellTileRect(i, row), item.appointment, item.start, item.end, day, {}, {}});
      stripTile_.push_back(false);
    }
  }
  for (size_t row = 0; row < stripItems_.size(); ++row) {
    const CalendarAppointments::PageItem item = stripItem(row);
    placed_.push_back({stripTileRect(row), item.appointment, item.start, item.end, stripDay_, {}, {}});
    stripTile_.push_back(true);
  }
  return placed_;
}

QRectF EventMonthView::toViewport(const PlacedTile& tile) const {
  // As in the time grid, the index comes from the tile's address in placed_.
  const auto index = static_cast<size_t>(&tile - placed_.data());
  if (index < stripTile_.size() && stripTile_[index]) {
    const QRectF rect = tile.rect.translated(0, stripTop());
    // Strip tiles starting below the viewport come back empty, so tileAt skips them.
    return rect.top() < viewport()->height() ? rect : QRectF();
  }
  const QRectF rect = tile.rect.translated(0, -scrollOffset());
  // Tiles scrolled under the header or into the strip are not there to be hit.
  return rect.intersected(QRectF(0, kHeaderHeight, viewport()->width(), gridHeight() - kHeaderHeight));
}

int EventMonthView::cellIndexAt(const QPointF& contentPoint) const {
  // Takes a point in content coordinates, already scrolled. Returns -1 on the rail, on the header
  // or before any layout.
  if (contentPoint.x() < kRailWidth || contentPoint.y() < kHeaderHeight || rowHeight_ <= 0) return -1;
  const int column =
      static_cast<int>((contentPoint.x() - kRailWidth) / ((viewport()->width() - kRailWidth) / 7.0));
  const int row = static_cast<int>((contentPoint.y() - kHeaderHeight) / rowHeight_);
  if (column < 0 || column > 6 || row < 0 || row >= rows_) return -1;
  return row * 7 + column;
}

EventCalendarTapDetails EventMonthView::hitTest(const QPointF& point) const {
  EventCalendarTapDetails details;
  // The strip is checked first: a point in it hits a strip tile or nothing.
  if (point.y() >= stripTop()) {
    if (const PlacedTile* tile = tileAt(point)) {
      details.target = EventCalendarTapDetails::Target::appointment;
      details.date = tile->day;
      details.appointments = {tile->appointment()};
    }
    return details;
  }
  if (point.x() < kRailWidth) {
    details.target = EventCalendarTapDetails::Target::weekRail;
    return details;
  }
  if (point.y() < kHeaderHeight) {
    details.target = EventCalendarTapDetails::Target::viewHeader;
    return details;
  }
  const QPointF contentPoint(point.x(), point.y() + scrollOffset());
  const int index = cellIndexAt(contentPoint);
  if (index < 0) return details;
  details.date = content_.dates[static_cast<size_t>(index)];
  // The link is tested before the tiles, because its pill can lie over the cell's last tiles.
  if (moreLinkOf(index).contains(contentPoint)) {
    details.target = EventCalendarTapDetails::Target::moreLink;
    return details;
  }
  if (const PlacedTile* tile = tileAt(point)) {
    details.target = EventCalendarTapDetails::Target::appointment;
    details.appointments = {tile->appointment()};
    return details;
  }
  details.target = EventCalendarTapDetails::Target::calendarCell;
  details.dateTime = AppTime::fromWallClock(*details.date);
  // A cell tap carries only the tiles placed for that day, which are capped at
  // appointmentsPerCell.
  for (const PlacedTile& tile : placedTiles())
    if (tile.day == *details.date) details.appointments.push_back(tile.appointment());
  return details;
}

QRectF EventMonthView::moreLinkRect(const QDate& day) const {
  for (size_t i = 0; i < dayCounts_.size(); ++i)
    if (content_.dates[i] == day) return moreLinkOf(static_cast<int>(i)).translated(0, -scrollOffset());
  return {};
}

QPointF EventMonthView::pointOfDay(const QDate& day, int) const {
  for (size_t i = 0; i < dayCounts_.size(); ++i) {
    if (content_.dates[i] != day) continue;
    const QRectF cell = cellRect(static_cast<int>(i));
    // The cell's number pill: never a tile.
    return {cell.left() + cell.width() - 8, cell.top() + 12 - scrollOffset()};
  }
  return {-1, -1};
}

void EventMonthView::paintView(QPainter& painter) {
  const double width = viewport()->width();
  const double offset = scrollOffset();
  const double cellWidth = (width - kRailWidth) / 7.0;
  const QColor line = calendarHairline();
  painter.save();
  // Cells and their tiles are clipped to the grid between the header and the strip.
  painter.setClipRect(QRectF(0, kHeaderHeight, width, gridHeight() - kHeaderHeight));
  for (int index = 0; index < rows_ * 7 && index < static_cast<int>(content_.dates.size()); ++index) {
    const QDate day = content_.dates[static_cast<size_t>(index)];
    const QRectF cell = cellRect(index).translated(0, -offset);
    // Cells scrolled wholly out of the grid are skipped.
    if (cell.bottom() < kHeaderHeight || cell.top() > gridHeight()) continue;
    if (day == content_.today) {
      QColor tint = calendarScheme().primary;
      tint.setAlphaF(0.06);
      painter.fillRect(cell, tint);
    }
    painter.setPen(QPen(line, 0.5));
    painter.drawRect(cell);
    const bool otherMonth = day.month() != content_.anchor.month();
    // Days from the neighbouring months are drawn at 40% opacity.
    painter.setOpacity(otherMonth ? 0.4 : 1.0);
    const QString number = QString::number(day.day());
    const QFont numberFont = calendarFont(12, QFont::Bold);
    // The pill is as wide as the number plus 12 px, so two-digit days get a wider pill.
    const double pillWidth = QFontMetricsF(numberFont).horizontalAdvance(number) + 12;
    const QRectF pill(cell.left() + 4, cell.top() + 4, pillWidth, 20);
    if (content_.selected == day) {
      QPainterPath path;
      path.addRoundedRect(pill, 12, 12);
      painter.fillPath(path, hasFocus() ? calendarScheme().primary : calendarScheme().secondaryContainer);
      painter.setPen(hasFocus() ? calendarScheme().onPrimary : calendarScheme().onSecondaryContainer);
    } else {
      painter.setPen(day == content_.today ? calendarScheme().primary : calendarScheme().onSurface);
    }
    painter.setFont(numberFont);
    painter.drawText(pill, Qt::AlignCenter, number);
    painter.setOpacity(1.0);
    const QRectF link = moreLinkOf(index);
    if (!link.isEmpty()) {
      const QRectF shown = link.translated(0, -offset);
      QPainterPath path;
      path.addRoundedRect(shown, 8, 8);
      painter.fillPath(path, calendarScheme().secondaryContainer);
      painter.setPen(calendarScheme().onSecondaryContainer);
      painter.setFont(calendarFont(10, QFont::Normal, true));
      painter.drawText(
          shown, Qt::AlignCenter,
          moreAppointmentsText(dayCounts_[static_cast<size_t>(index)] - sizes_.appointmentsPerCell,
                               content_.language));
    }
  }
  // Each cell's tiles in sight: its rows from the first reaching below the header to the last
  // starting above the strip.
  const double a = sizes_.appointmentRowHeight;
  const auto paintItem = [&](const CalendarAppointments::PageItem& item, const QRectF& rect) {
    // A temporary tile, so the painting uses the same shownTitle rule as every other tile.
    const PlacedTile tile{rect, item.appointment, item.start, item.end, {}, {}, {}};
    EventAppointmentTile::paint(painter, rect, tile.appointment(), CalendarViewType::month, content_.language,
                                {.title = tile.shownTitle(), .weekLabel = {}});
  };
  for (size_t i = 0; i + 1 < dayItemsStart_.size(); ++i) {
    const size_t count = tilesOfCell(i);
    if (count == 0 || a <= 0) continue;
    const double top = cellTileRect(i, 0).top() - offset;
    // Computes the range of rows that can be in sight, with one row of margin on each side, so
    // only those are drawn; each one is still checked below. Example: a = 20, top = -100, header
    // 30 and grid 300 give rows 4 up to 21.
    const double from = std::floor((kHeaderHeight - top - a) / a) - 1;
    const double to = std::ceil((gridHeight() - top) / a) + 1;
    const size_t firstRow = from > 0 ? static_cast<size_t>(from) : 0;
    const size_t endRow = to > 0 ? std::min(count, static_cast<size_t>(to)) : 0;
    for (size_t row = firstRow; row < endRow; ++row) {
      const QRectF rect = cellTileRect(i, row).translated(0, -offset);
      if (rect.bottom() < kHeaderHeight || rect.top() > gridHeight()) continue;
      paintItem(cellItem(i, row), rect);
    }
  }
  painter.setClipping(false);
  // Weekday names.
  painter.fillRect(QRectF(0, 0, width, kHeaderHeight), calendarScheme().surface);
  painter.setFont(calendarFont(11));
  painter.setPen(calendarScheme().onSurfaceVariant);
  // The first row's dates give the weekday names.
  for (int column = 0; column < 7 && column < static_cast<int>(content_.dates.size()); ++column)
    painter.drawText(QRectF(kRailWidth + column * cellWidth + 6, 0, cellWidth - 8, kHeaderHeight),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     dayHeading(content_.dates[static_cast<size_t>(column)], content_.language));
  // The rail follows the rows as they scroll.
  painter.setClipRect(QRectF(0, kHeaderHeight, kRailWidth, gridHeight() - kHeaderHeight));
  for (int row = 0; row < rows_; ++row) {
    paintWeekRail(painter, weekRailRect(row), content_.dates[static_cast<size_t>(row * 7)],
                  content_.dates[static_cast<size_t>(row * 7 + 6)], content_.language);
  }
  painter.setClipping(false);
  // The selected day's strip.
  const QRectF strip(0, stripTop(), width, stripHeight());
  // The strip is painted last and sits over the bottom of the grid.
  painter.fillRect(strip, calendarScheme().surfaceContainerLow);
  painter.setPen(QPen(line, 0.5));
  painter.drawLine(strip.topLeft(), strip.topRight());
  painter.setClipRect(strip);
  // Lines below the strip are not drawn.
  for (size_t row = 0; row < stripItems_.size(); ++row) {
    const QRectF rect = stripTileRect(row).translated(0, stripTop());
    // Rows go down the strip, so once one starts below the viewport the rest do too.
    if (rect.top() >= viewport()->height()) break;
    if (rect.isEmpty()) continue;
    paintItem(stripItem(row), rect);
  }
  painter.setClipping(false);
  // The ring of the tile Enter opens, in its cell and in the strip.
  if (hasFocus() && currentTileId_ && content_.selected) {
    const auto ring = [&](const QRectF& rect) {
      if (rect.isEmpty()) return;
      painter.setPen(QPen(calendarScheme().primary, 2));
      painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), 3, 3);
    };
    const QRectF grid(0, kHeaderHeight, width, gridHeight() - kHeaderHeight);
    for (size_t i = 0; i + 1 < dayItemsStart_.size(); ++i) {
      if (content_.dates[i] != *content_.selected) continue;
      for (size_t row = 0; row < tilesOfCell(i); ++row) {
        if (cellItem(i, row).appointment->id != *currentTileId_) continue;
        // A ringed cell tile is clipped to the grid, like its tile, and an empty result draws
        // nothing.
        ring(cellTileRect(i, row).translated(0, -offset).intersected(grid));
      }
    }
    if (stripDay_ == *content_.selected) {
      for (size_t row = 0; row < stripItems_.size(); ++row) {
        if (stripItem(row).appointment->id != *currentTileId_) continue;
        const QRectF rect = stripTileRect(row).translated(0, stripTop());
        if (rect.top() < viewport()->height()) ring(rect);
      }
    }
  }
  painter.restore();
}

// ---------------------------------------------------------------- schedule

EventAgendaView::EventAgendaView(QWidget* parent) : EventCalendarView(parent) {
  setObjectName(QStringLiteral("eventAgendaView"));
  // Up and Down move the selection by a week.
  verticalStep_ = 7;
}

void EventAgendaView::relayout() {
  rows_.clear();
  tiles_.clear();
  // An invalid anchor leaves the list empty.
  if (!content_.anchor.isValid()) return;
  // Each item row is 24 px: the larger of 18 and 14.4, plus 6.
  itemHeight_ = std::max(18.0, 14.4) + 6;
  const QDate monthStart(content_.anchor.year(), content_.anchor.month(), 1);
  const QDate monthEnd = monthStart.addMonths(1).addDays(-1);
  // The list runs in whole weeks, from the Monday on or before the 1st to the Sunday on or after
  // the last day. Example: a month starting on a Wednesday starts the list two days earlier.
  const QDate first = monthStart.addDays(1 - monthStart.dayOfWeek());
  const QDate last = monthEnd.addDays(7 - monthEnd.dayOfWeek());
  const std::vector<CalendarAppointments::PageItem> items = content_.appointments.pageItems(first, last);
  const double width = viewport()->width();
  double y = kMonthHeaderHeight;
  for (QDate week = first; week <= last; week = week.addDays(7)) {
    // Every week shows, even an empty one.
    rows_.push_back({Row::Kind::week, week, week.addDays(6), y, kWeekHeaderHeight});
    y += kWeekHeaderHeight;
    for (QDate day = week; day <= week.addDays(6); day = day.addDays(1)) {
      std::vector<const CalendarAppointments::PageItem*> ofDay;
      const ZoneTime from = AppTime::fromWallClock(day);
      const ZoneTime to = AppTime::fromWallClock(day.addDays(1));
      for (const CalendarAppointments::PageItem& item : items) {
        // This relies on items coming in start order: once one starts at or after the day's end,
        // no later item reaches this day.
        if (item.start >= to) break;
        if (pageItemReaches(item, from, to)) ofDay.push_back(&item);
      }
      // A day without appointments gets no row.
      if (ofDay.empty()) continue;
      const double top = y;
      for (const CalendarAppointments::PageItem* item : ofDay) {
        const AppointmentModel appointment = item->model();
        QString title = shownServerText(appointment.name);
        const int days = calendarDaysOf(appointment);
        // An end at midnight closes the day before.
        const bool endsAtMidnight = appointment.end.time() == QTime(0, 0) && days > 1;
        const int spanned = endsAtMidnight ? days - 1 : days;
        if (spanned > 1)
          title = multiDayTitle(title, static_cast<int>(appointment.start.date().daysTo(day)) + 1, spanned,
                                content_.language);
        // Tile rects are in content coordinates and carry the title and week label the tile shows.
        tiles_.push_back({QRectF(kDayColumnWidth, y + 2, width - kDayColumnWidth - 12, itemHeight_ - 2),
                          item->appointment, item->start, item->end, day, title,
                          isoWeekLabel(day, content_.language)});
        y += itemHeight_;
      }
      y += 6;
      // The day's weekday and number stand beside its appointments: a day of one appointment is
      // as tall as they are, the next day's below them.
      y = std::max(y, top + 2 + kDayLabelHeight + 6);
      rows_.push_back({Row::Kind::day, day, day, top, y - top});
    }
  }
  // The content ends 12 px below the last row, and the scroll range is whatever exceeds the
  // viewport.
  contentHeight_ = y + 12;
  QScrollBar* bar = verticalScrollBar();
  bar->setRange(0, static_cast<int>(std::max(0.0, contentHeight_ - viewport()->height())));
  bar->setPageStep(viewport()->height());
  bar->setSingleStep(static_cast<int>(itemHeight_));
}

QRectF EventAgendaView::toViewport(const PlacedTile& tile) const {
  // The whole list scrolls: every tile moves by the scroll offset alone.
  return tile.rect.translated(0, -scrollOffset());
}

EventCalendarTapDetails EventAgendaView::hitTest(const QPointF& point) const {
  EventCalendarTapDetails details;
  // Tiles are checked first, then the month header (which gives the 1st of the month), then week
  // rows (which give their Monday) and day rows. A gap between rows returns default details.
  if (const PlacedTile* tile = tileAt(point)) {
    details.target = EventCalendarTapDetails::Target::appointment;
    details.date = tile->day;
    details.appointments = {tile->appointment()};
    return details;
  }
  const double y = point.y() + scrollOffset();
  if (y < kMonthHeaderHeight) {
    details.target = EventCalendarTapDetails::Target::viewHeader;
    details.date = QDate(content_.anchor.year(), content_.anchor.month(), 1);
    return details;
  }
  for (const Row& row : rows_) {
    if (y < row.top || y >= row.top + row.height) continue;
    details.target = row.kind == Row::Kind::week ? EventCalendarTapDetails::Target::viewHeader
                                                 : EventCalendarTapDetails::Target::calendarCell;
    details.date = row.date;
    return details;
  }
  return details;
}

QRectF EventAgendaView::dayLabelRect(const QDate& day) const {
  for (const Row& row : rows_)
    if (row.kind == Row::Kind::day && row.date == day)
      return {8, row.top + 2 - scrollOffset(), kDayColumnWidth - 16, kDayLabelHeight};
  return {};
}

QPointF EventAgendaView::pointOfDay(const QDate& day, int) const {
  for (const Row& row : rows_)
    if (row.kind == Row::Kind::day && row.date == day)
      return {kDayColumnWidth / 2, row.top + 12 - scrollOffset()};
  return {-1, -1};
}

void EventAgendaView::paintView(QPainter& painter) {
  const double width = viewport()->width();
  const double offset = scrollOffset();
  painter.save();
  // The month header scrolls away with the content.
  const QRectF header(0, -offset, width, kMonthHeaderHeight);
  painter.fillRect(header.adjusted(8, 8, -8, -8), calendarScheme().primaryContainer);
  painter.setPen(calendarScheme().onPrimaryContainer);
  painter.setFont(calendarFont(22, QFont::DemiBold));
  painter.drawText(header.adjusted(24, 0, -24, -20), Qt::AlignLeft | Qt::AlignBottom,
                   formatZoneTime(AppTime::fromWallClock(content_.anchor), QStringLiteral("MMMM yyyy"),
                                  eventLocaleName(content_.language)));
  for (const Row& row : rows_) {
    const QRectF box(0, row.top - offset, width, row.height);
    // Rows wholly outside the viewport are skipped.
    if (box.bottom() < 0 || box.top() > viewport()->height()) continue;
    if (row.kind == Row::Kind::week) {
      painter.setPen(calendarScheme().onSurfaceVariant);
      painter.setFont(calendarFont(12));
      painter.drawText(box.adjusted(kDayColumnWidth, 0, -12, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       weekRailText(row.date, row.last, content_.language));
      painter.setPen(QPen(calendarHairline(), 0.5));
      painter.drawLine(QPointF(kDayColumnWidth, box.bottom()), QPointF(width - 12, box.bottom()));
      continue;
    }
    const bool today = row.date == content_.today;
    const bool selected = content_.selected == row.date;
    const QRectF dayBox(8, box.top() + 2, kDayColumnWidth - 16, kDayLabelHeight);
    if (selected) {
      QPainterPath path;
      path.addRoundedRect(dayBox, 8, 8);
      // The selected day's label gets a filled rounded box, in the accent colour while the view
      // has focus.
      painter.fillPath(path, hasFocus() ? calendarScheme().primary : calendarScheme().secondaryContainer);
    }
    const QColor ink = selected
                           ? (hasFocus() ? calendarScheme().onPrimary : calendarScheme().onSecondaryContainer)
                           : (today ? calendarScheme().primary : calendarScheme().onSurface);
    painter.setPen(ink);
    painter.setFont(calendarFont(11));
    painter.drawText(dayBox.adjusted(0, 2, 0, -20), Qt::AlignCenter, dayHeading(row.date, content_.language));
    painter.setFont(calendarFont(16, today ? QFont::Bold : QFont::Normal));
    painter.drawText(dayBox.adjusted(0, 18, 0, 0), Qt::AlignCenter, QString::number(row.date.day()));
  }
  // Tiles are painted after the rows, so they lie over the hairlines and labels.
  paintTiles(painter, CalendarViewType::agenda);
  painter.restore();
}

}  // namespace velmora
