// Appointments a server may send that no person would enter, on the whole application: series
// repeating every second or a billion times, a rule of a megabyte, nonsense set positions, and a
// record whose start is the largest time the wire can carry. The calendar, the dashboard's card and
// the search show the other appointments; what the client cannot represent is left out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <limits>
#include <QTest>

#include "app/app_road_fixture.h"
#include "core/shell/main_shell.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "features/dashboard/presentations/dashboard_page.h"
#include "features/dashboard/presentations/events_upcoming/events_upcoming.h"
#include "modules/events/domain/recurrence_expansion.h"
#include "modules/events/presentation/calendar/event_calendar_widget.h"
#include "modules/events/state/events_calendar_controller.h"
#include "modules/events/state/events_main_provider.h"
#include "modules/search/presentation/search_hit_list.h"
#include "modules/search/presentation/search_panel_overlay.h"
#include "platform/time/clock.h"
#include "shared/controls/super_dashboard/super_dashboard.h"
#include "shared/controls/super_dashboard/widgets/super_dashboard_card.h"

namespace velmora::test {
namespace {

constexpr int64_t kSeededAssembly = 1001;  // Thursday 15 January 2026, 19:30 (seeded by the fake backend)
const QDate kSeededAssemblyDay(2026, 1, 15);
constexpr int64_t kUnrepresentable = 9100;

QJsonObject appointmentRecord(int64_t tenant, int64_t id, const QString& name, qint64 startMs, qint64 endMs,
                              const QString& rule = {}) {
  QJsonObject record{{QStringLiteral("id"), static_cast<qint64>(id)},
                     {QStringLiteral("tenantId"), static_cast<qint64>(tenant)},
                     {QStringLiteral("roomId"), 12},
                     {QStringLiteral("name"), name},
                     {QStringLiteral("txtIdAppointmentTyp"), 2},
                     {QStringLiteral("startTime"), QString::number(startMs)},
                     {QStringLiteral("endTime"), QString::number(endMs)},
                     {QStringLiteral("userId"), 7}};
  if (!rule.isEmpty()) {
    record.insert(QStringLiteral("recurrenceId"), static_cast<qint64>(id));
    record.insert(QStringLiteral("recrrencePattern"), rule);
  }
  return record;
}

qint64 msOf(const QDate& day, const QTime& time) { return AppTime::fromWallClock(day, time).millisecondsSinceEpoch(); }

class EventsHostileRecords : public AppRoadFixture {
 protected:
  void SetUp() override {
    AppRoadFixture::SetUp();
    storeTokensOf(QStringLiteral("anna.muster"));
  }
  void TearDown() override {
    AppRoadFixture::TearDown();
    AppTime::setClock(nullptr);
  }

  void add(int64_t tenant, const QJsonObject& record) {
    QJsonArray appointments = backend().store().records(tenant, QStringLiteral("appointments"));
    appointments.append(record);
    backend().store().put(tenant, QStringLiteral("appointments"), appointments);
  }
  // A record starting at the largest time in milliseconds the wire carries, in both parishes.
  void addUnrepresentable() {
    for (int64_t tenant : {101, 102}) {
      add(tenant, appointmentRecord(tenant, kUnrepresentable, QStringLiteral("Probe ohne Ende"),
                                    std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()));
    }
  }

  template <typename W>
  W* shown(const QString& name = {}) const {
    for (W* widget : root_->findChildren<W*>(name))
      if (widget->isVisible()) return widget;
    return nullptr;
  }
  EventCalendarWidget* calendarWidget() const { return shown<EventCalendarWidget>(); }

  // The events tab with its calendar on the week of the assembly.
  void openCalendarOnAssemblyWeek() {
    ASSERT_TRUE(openAppOnTab(AppTabId::events));
    tenant_ = *shell()->activeTenantId();
    ASSERT_TRUE(pumpUntil([&] { return calendarWidget() != nullptr; }, 15000));
    ASSERT_TRUE(pumpUntil(
        [&] {
          const auto state = container().read(eventsMainProvider(tenant_));
          return state.valueOrNull() && !state.valueOrNull()->appointments.empty();
        },
        15000))
        << "the calendar holds no appointment";
    container().read(calendarControllerProvider(tenant_))->pickDate(kSeededAssemblyDay);
    ASSERT_TRUE(pumpUntil([&] {
      return !calendarWidget()->timeGridView()->tileRect(kSeededAssembly, kSeededAssemblyDay).isEmpty();
    })) << "the assembly is not shown";
  }

  int64_t tenant_ = 0;
  // Virtual time for the search's pause. A member: the application still logs, and so reads the
  // installed clock, while the fixture takes it down after the test's body has returned.
  platform::FakeClock clock_{QDateTime::currentDateTimeUtc()};
};

// The calendar of a parish whose server holds series without bounds: the week shows its other
// appointments, each wild series at most the cap of occurrences, the over-long rule's appointment
// once on its own day; the next week comes with a key.
TEST_F(EventsHostileRecords, TheCalendarShowsTheOtherAppointmentsBesideSeriesWithoutBounds) {
  const QDate monday(2026, 1, 12);
  const QString megabyte =
      QStringLiteral("FREQ=MONTHLY;BYMONTHDAY=") + QStringLiteral("1,").repeated(500'000) + QStringLiteral("1");
  struct Wild {
    int64_t id;
    QDate day;
    QString rule;
  };
  const std::vector<Wild> wild = {
      {9001, monday.addDays(-30), QStringLiteral("FREQ=SECONDLY")},
      {9002, monday.addDays(-1), QStringLiteral("FREQ=SECONDLY;COUNT=1000000000")},
      {9003, monday.addDays(-400), QStringLiteral("FREQ=MINUTELY;UNTIL=99991231T235959Z")},
      {9004, monday.addDays(1), megabyte},
      {9005, monday.addDays(-3), QStringLiteral("FREQ=SECONDLY;BYSETPOS=-366,366,9999,0")},
      {9006, QDate(1900, 1, 1), QStringLiteral("FREQ=DAILY;COUNT=1000000000")},
  };
  for (const Wild& w : wild) {
    const qint64 start = msOf(w.day, QTime(8, 0));
    add(101, appointmentRecord(101, w.id, QStringLiteral("Wild %1").arg(w.id), start, start + 1'800'000, w.rule));
    add(102, appointmentRecord(102, w.id, QStringLiteral("Wild %1").arg(w.id), start, start + 1'800'000, w.rule));
  }
  openCalendarOnAssemblyWeek();
  EventTimeGridView* week = calendarWidget()->timeGridView();
  EXPECT_FALSE(week->tileRect(9004, monday.addDays(1)).isEmpty()) << "the over-long rule's appointment, once";
  EXPECT_TRUE(week->tileRect(9004, monday.addDays(8)).isEmpty());
  EXPECT_FALSE(week->tileRect(9006, kSeededAssemblyDay).isEmpty()) << "the daily series of a billion";

  // The calendar has the focus: Page Down shows the next week with its appointments.
  week->setFocus();
  QTest::keyClick(week, Qt::Key_PageDown);
  ASSERT_TRUE(pumpUntil([&] { return !week->tileRect(9006, kSeededAssemblyDay.addDays(7)).isEmpty(); }));
  EXPECT_TRUE(week->tileRect(kSeededAssembly, kSeededAssemblyDay).isEmpty());
}

TEST_F(EventsHostileRecords, AnUnrepresentableRecordLeavesTheCalendarShowingTheOthers) {
  addUnrepresentable();
  openCalendarOnAssemblyWeek();
  const auto state = container().read(eventsMainProvider(tenant_));
  ASSERT_TRUE(state.valueOrNull());
  for (const AppointmentModel& a : state.valueOrNull()->appointments) EXPECT_NE(a.id, kUnrepresentable);
}

TEST_F(EventsHostileRecords, AnUnrepresentableRecordLeavesTheDashboardCardShowingTheOthers) {
  addUnrepresentable();
  const qint64 soon = QDateTime::currentMSecsSinceEpoch() + 3'600'000;
  for (int64_t tenant : {101, 102})
    add(tenant, appointmentRecord(tenant, 9200, QStringLiteral("Nachbarschaftstreff"), soon, soon + 3'600'000));
  openApp();
  EventsUpcoming* card = nullptr;
  ASSERT_TRUE(pumpUntil(
      [&] {
        auto* page = shown<DashboardPage>();
        SuperDashboardCard* found = page ? page->dashboard()->card(QStringLiteral("events_upcoming")) : nullptr;
        card = found ? found->findChild<EventsUpcoming*>() : nullptr;
        return card && !card->rows().empty();
      },
      20000))
      << "the card shows no appointment";
  const auto titles = [&] {
    QStringList out;
    for (const auto& row : card->rows()) out << row.title;
    return out;
  };
  EXPECT_TRUE(titles().contains(QStringLiteral("Nachbarschaftstreff"))) << titles().join(u',').toStdString();
  EXPECT_FALSE(titles().contains(QStringLiteral("Probe ohne Ende")));
}

TEST_F(EventsHostileRecords, AnUnrepresentableRecordLeavesTheSearchShowingTheOtherHits) {
  addUnrepresentable();
  for (int64_t tenant : {101, 102}) {
    add(tenant,
        appointmentRecord(tenant, 9300, QStringLiteral("Probe Kirchenchor"),
                          msOf(kSeededAssemblyDay, QTime(18, 0)), msOf(kSeededAssemblyDay, QTime(19, 0))));
  }
  openApp();
  ASSERT_TRUE(pumpUntil([&] { return shellFrameShown(); }, 15000));
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  const auto box = [&] { return shell()->titleBar()->findChild<SearchPanelOverlay*>(); };
  ASSERT_TRUE(pumpUntil([&] { return box() && box()->isEnabled() && box()->inputKey() && box()->isReady(); }, 10000));
  AppTime::setClock(&clock_);
  box()->input()->setFocus();
  QTest::keyClicks(box()->input(), QStringLiteral("Probe"));
  clock_.advance(250);
  ASSERT_TRUE(pumpUntil(
      [&] {
        if (!box()->topResults()) return false;
        for (const ResultModelPtr& hit : box()->topResults()->hits())
          if (hit->title == QStringLiteral("Probe Kirchenchor")) return true;
        return false;
      },
      10000))
      << "the search shows no appointment";
  for (const ResultModelPtr& hit : box()->topResults()->hits())
    EXPECT_NE(hit->title, QStringLiteral("Probe ohne Ende"));
}

}  // namespace
}  // namespace velmora::test
