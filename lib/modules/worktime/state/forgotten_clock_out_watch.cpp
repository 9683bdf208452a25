/*
 * Watches one tenant's live-timer store and asks the user, once per tenant and start, about a
 * running recording that began on an earlier local day. watch subscribes with fireImmediately, so
 * the current value is checked at once. onTimer filters and de-duplicates by key, then defers ask
 * to a later event-loop turn. ask hands the question to the tenant's live-timer actions, which
 * pose it while holding their queue turn; the shared alive flag lets a question that outlives the
 * watch end without writing to it.
 */
#include "modules/worktime/state/forgotten_clock_out_watch.h"

#include <QTimer>

#include "modules/worktime/domain/live_timer_day_policy.h"
#include "modules/worktime/state/live_timer_actions.h"
#include "modules/worktime/state/worktime_stores.h"
#include "platform/state/provider_container.h"

namespace velmora {

ForgottenClockOutWatch::ForgottenClockOutWatch(platform::ProviderContainer* container,
                                               ForgottenClockOutQuestion question, QObject* parent)
    : QObject(parent), container_(container), question_(std::move(question)) {}

// alive_ is shared with every running ask; clearing it tells them the watch is gone, so none of
// them resets open_ afterwards.
ForgottenClockOutWatch::~ForgottenClockOutWatch() {
  *alive_ = false;
}

// The tenant id, a colon and the start as ISO 8601 text, so the same start under another tenant
// gives another key.
QString ForgottenClockOutWatch::keyOf(int64_t tenantId, const ZoneTime& start) {
  return QString::number(tenantId) + QLatin1Char(':') + start.toIso8601();
}

void ForgottenClockOutWatch::watch(int64_t tenantId) {
  // Keeps the open subscription for the tenant already followed: listening again would fire
  // immediately and run onTimer once more.
  if (tenant_ == tenantId && subscription_.isOpen()) return;
  tenant_ = tenantId;
  subscription_ = container_->listen(
      liveTimerProvider(tenantId),
      [this, tenantId](const std::optional<LiveTimerModel>*, const std::optional<LiveTimerModel>& next) {
        onTimer(tenantId, next);
      },
      platform::ListenOptions{.fireImmediately = true});
}

void ForgottenClockOutWatch::stop() {
  subscription_.close();
  tenant_.reset();
  lastKey_.reset();
}

void ForgottenClockOutWatch::onTimer(int64_t tenantId, const std::optional<LiveTimerModel>& timer) {
  // No recording: the key is forgotten, so a recording that later shows up with the same start is
  // asked about again.
  if (!timer) {
    lastKey_.reset();
    return;
  }
  // Paused recordings and recordings started today are never asked about here.
  if (!timer->isRunning || !LiveTimerDayPolicy::isFromPreviousLocalDay(timer->startTime)) return;
  const QString key = keyOf(tenantId, timer->startTime);
  // The key is stored before the deferred ask, so further store pushes of the same recording in
  // this frame queue no second question.
  if (open_ || lastKey_ == key) return;
  lastKey_ = key;
  const ZoneTime start = timer->startTime;
  // After the current frame: the question is a window of its own.
  QTimer::singleShot(0, this, [this, tenantId, start] {
    // Checked again on the later turn: a question may have opened meanwhile, or stop or another
    // watch may have changed tenant_.
    if (open_ || tenant_ != tenantId) return;
    ask(tenantId, start);
  });
}

// open_ stays set for the whole wait, including the time spent queued behind the tenant's other
// operations, and every exception is swallowed so it is reset afterwards; the question is copied
// so the inner lambda holds no pointer to the watch.
QCoro::Task<void> ForgottenClockOutWatch::ask(int64_t tenantId, ZoneTime start) {
  const std::shared_ptr<bool> alive = alive_;
  open_ = true;
  try {
    auto actions = container_->read(liveTimerActionsProvider(tenantId));
    ForgottenClockOutQuestion question = question_;
    auto answering = actions->answerForgottenClockOut(
        start, [question, tenantId, start] { return question(tenantId, start); });
    co_await std::move(answering);
  } catch (...) {
  }
  if (*alive) open_ = false;
}

}  // namespace velmora
