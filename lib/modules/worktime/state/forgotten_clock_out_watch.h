#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include "core/utils/zone_time.h"
#include "modules/worktime/models/forgotten_clock_out_result.h"
#include "modules/worktime/models/live_timer_model.h"
#include "platform/state/provider_subscription.h"

namespace velmora::platform {
class ProviderContainer;
}

namespace velmora {

// The question put to the user: the recording's start in, the answer (or null when dismissed) out.
using ForgottenClockOutQuestion =
    std::function<QCoro::Task<std::optional<ForgottenClockOutResult>>(int64_t tenantId, ZoneTime startUtc)>;

// Asks about a recording that was still running when the client was not: a running timer of the
// active tenant whose start lies on an earlier day. Asked once per tenant and start while this
// watch lives (a dismissed question is asked again by the next client start), never while one is
// open; the answer books the recording up to the chosen end or discards it. While the question is
// open the tenant's other live-timer operations wait (the midnight rollover among them), so the
// answer applies to the recording it was asked about.
class ForgottenClockOutWatch : public QObject {
 public:
  ForgottenClockOutWatch(platform::ProviderContainer* container, ForgottenClockOutQuestion question,
                         QObject* parent = nullptr);
  ~ForgottenClockOutWatch() override;

  // Follows the tenant's timer (the previous tenant's subscription ends).
  void watch(int64_t tenantId);
  // Ends the subscription and forgets the asked start.
  void stop();
  // Forgets the asked start (another tenant became active).
  void forgetAsked() { lastKey_.reset(); }

  bool isOpen() const { return open_; }
  std::optional<int64_t> watchedTenant() const { return tenant_; }

  // "tenant:start" of a timer, as the watch remembers it.
  static QString keyOf(int64_t tenantId, const ZoneTime& start);

 private:
  void onTimer(int64_t tenantId, const std::optional<LiveTimerModel>& timer);
  QCoro::Task<void> ask(int64_t tenantId, ZoneTime start);

  platform::ProviderContainer* container_;
  ForgottenClockOutQuestion question_;
  std::optional<int64_t> tenant_;
  platform::ProviderSubscription subscription_;
  std::optional<QString> lastKey_;
  bool open_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace velmora
