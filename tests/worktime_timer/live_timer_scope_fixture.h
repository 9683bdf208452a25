/*
 * Builds a signed-in provider scope on the fake backend for work-time tests, with a virtual clock
 * for "now". Each test puts one live timer into the backend store and calls openTenant to seed the
 * client's config, hours and project stores. It then subscribes to notices, errors and the live
 * input state and waits until that state has loaded. The helpers read the backend store and the
 * client providers back out, so tests can compare what was booked on each side. SetUp installs the
 * clock, and TearDown closes the subscriptions before the container is reset and the clock
 * removed.
 */
#pragma once
// A signed-in provider scope on the fake backend with the work-time stores of tenant 101 seeded,
// the live capture state kept loaded, and "now" on a virtual clock.

#include <QCoreApplication>
#include <QJsonArray>

#include "core/providers/super_global_provider.h"
#include "core/session_scope_fixture.h"
#include "core/utils/app_time.h"
#include "modules/worktime/state/live_timer_actions.h"
#include "modules/worktime/state/worktime_input_live_provider.h"
#include "modules/worktime/state/worktime_notices.h"
#include "modules/worktime/state/worktime_stores.h"
#include "testing/fake_backend/action_registry.h"
#include "testing/fake_backend/data_store.h"
#include "worktime.pb.h"

namespace velmora::test {

inline constexpr int64_t kTimerTenant = 101;

class LiveTimerScopeFixture : public SessionScopeFixture {
 protected:
  void SetUp() override {
    SessionScopeFixture::SetUp();
    // The app-time code reads "now" from this virtual clock until TearDown removes it.
    AppTime::setClock(&clock_);
  }
  void TearDown() override {
    // The subscriptions are closed before the container is reset, so none of them stays open on a
    // scope that no longer exists.
    liveState_.close();
    notices_.close();
    errors_.close();
    container_.reset();
    AppTime::setClock(nullptr);
    SessionScopeFixture::TearDown();
  }

  static ZoneTime at(const char* iso) { return AppTime::parse(QString::fromLatin1(iso)); }
  // The ISO string keeps its offset when parsed and is stored in UTC, so "+02:00" times become two
  // hours earlier on the clock.
  void setNow(const char* iso) { clock_.setNow(at(iso).toUtc()); }

  // The user's timer in the backend (and nothing else there).
  worktime::ProtoLiveTimer backendTimer(const char* startIso, std::optional<const char*> pauseIso = std::nullopt,
                                        int breakMinutes = 0) {
    worktime::ProtoLiveTimer timer;
    timer.set_id(31);
    timer.set_userid(4711);
    timer.set_projectstructureid(11);
    timer.set_projectsegementid(21);
    timer.set_projectarticleid(41);
    // Times are stored in whole seconds. The millisecond value is truncated, so 08:07:59 keeps its
    // seconds and a 200 ms fraction would be dropped.
    timer.mutable_starttimeutc()->set_seconds(at(startIso).millisecondsSinceEpoch() / 1000);
    if (pauseIso) timer.mutable_breakstarttimeutc()->set_seconds(at(*pauseIso).millisecondsSinceEpoch() / 1000);
    timer.mutable_breakduration()->set_seconds(breakMinutes * 60);
    timer.set_note("Predigt");
    // A timer with a pause start counts as not running; without one it is running.
    timer.set_isrunning(!pauseIso);
    return timer;
  }
  void putBackendTimer(const worktime::ProtoLiveTimer& timer) {
    // The whole "liveTimers" collection is replaced, leaving only this timer for the tenant.
    backend().store().put(static_cast<int>(kTimerTenant), QStringLiteral("liveTimers"),
                          QJsonArray{fake::reply::toJson(timer)});
  }
  std::vector<worktime::ProtoHourData> backendHours() {
    std::vector<worktime::ProtoHourData> hours;
    for (const auto& value : backend().store().records(static_cast<int>(kTimerTenant), QStringLiteral("hours"))) {
      worktime::ProtoHourData hour;
      // Records that do not parse as hour data are skipped, not reported.
      if (fake::reply::fromJson(value.toObject(), &hour)) hours.push_back(hour);
    }
    return hours;
  }
  std::optional<worktime::ProtoLiveTimer> storedBackendTimer() {
    const auto records = backend().store().records(static_cast<int>(kTimerTenant), QStringLiteral("liveTimers"));
    // An empty collection means no timer. Otherwise only the first record is read, and its parse
    // result is not checked.
    if (records.isEmpty()) return std::nullopt;
    worktime::ProtoLiveTimer timer;
    fake::reply::fromJson(records.first().toObject(), &timer);
    return timer;
  }

  // Signs in, seeds the client's stores and loads the live capture state from the backend.
  void openTenant(int interval = 5, int maxHoursWeek = 50, std::vector<HourModel> hours = {}) {
    // The backend's demo entries stay out of the way: only what a test books is there.
    backend().store().put(static_cast<int>(kTimerTenant), QStringLiteral("hours"), QJsonArray{});
    // The session must have settled with a value before the tenant's stores are seeded.
    signIn();
    ASSERT_TRUE(settledSession().hasValue());
    auto& scope = this->scope();
    // interval and maxHoursWeek are the only config values a test can vary. The other two stay 7
    // and 10.0.
    scope.notifier(worktimeConfigProvider(kTimerTenant)).set(WorktimeConfigModel{interval, 7, 10.0, maxHoursWeek});
    scope.notifier(hoursProvider(kTimerTenant)).set(std::move(hours));
    scope.notifier(projectsProvider(kTimerTenant)).set({ProjectModel{1, QStringLiteral("Seelsorge")}});
    scope.notifier(projectStructuresProvider(kTimerTenant)).set({ProjectStructureModel{11, QStringLiteral("Pfarrei"), 1}});
    scope.notifier(projectArticlesProvider(kTimerTenant))
        .set({ProjectArticleModel{41, QStringLiteral("Gottesdienst"), 11, 21, QStringLiteral("produktiv"),
                                  QStringLiteral("")}});
    // Each non-empty notice and error event is kept in order, so tests can assert on the last one.
    notices_ = scope.listen(worktimeNoticesProvider,
                            [this](const std::optional<WorktimeNotice>*, const std::optional<WorktimeNotice>& next) {
                              if (next) notices.push_back(*next);
                            });
    errors_ = scope.listen(errorBusProvider, [this](const std::optional<ErrorEvent>*, const std::optional<ErrorEvent>& next) {
      if (next) errors.push_back(next->message);
    });
    // The listener does nothing with the values; the subscription keeps the live input state
    // loaded.
    liveState_ = scope.listen(worktimeInputLiveProvider(kTimerTenant),
                              [](const platform::AsyncValue<WorktimeInputLiveState>*,
                                 const platform::AsyncValue<WorktimeInputLiveState>&) {});
    ASSERT_TRUE(pumpUntil([&] { return !liveValue().isLoading(); }, 10000));
  }

  platform::AsyncValue<WorktimeInputLiveState> liveValue() {
    return scope().read(worktimeInputLiveProvider(kTimerTenant));
  }
  std::optional<LiveTimerModel> clientTimer() { return scope().read(liveTimerProvider(kTimerTenant)); }
  std::vector<HourModel> clientHours() { return scope().read(hoursProvider(kTimerTenant)); }
  std::shared_ptr<LiveTimerActions> actions() { return scope().read(liveTimerActionsProvider(kTimerTenant)); }

  // The clock starts at 08:00 UTC, but tests usually set "now" explicitly with setNow.
  platform::FakeClock clock_{QDateTime(QDate(2025, 6, 2), QTime(8, 0), Qt::UTC)};
  std::vector<WorktimeNotice> notices;
  std::vector<QString> errors;
  platform::ProviderSubscription notices_;
  platform::ProviderSubscription errors_;
  platform::ProviderSubscription liveState_;
};

}  // namespace velmora::test
