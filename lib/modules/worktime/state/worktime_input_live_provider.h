#pragma once

#include <cstdint>
#include <optional>

#include "modules/worktime/models/live_timer_model.h"
#include "modules/worktime/state/worktime_input_live_state.h"
#include "platform/state/notifier_provider.h"

namespace velmora {

// The live capture of one tenant: the recording the backend has, else the project article of the
// user's last productive entry as the preselection. Follows the tenant's timer store.
class WorktimeInputLive : public platform::AsyncNotifier<WorktimeInputLiveState> {
 public:
  explicit WorktimeInputLive(int64_t tenantId) : tenantId_(tenantId) {}
  QCoro::Task<WorktimeInputLiveState> build() override;

  // Shows the preselection (no recording).
  void reset();
  void applyLiveTimerUpdate(const LiveTimerModel& timer);
  void applyLiveTimerDelete() { reset(); }
  void setSelectedProject(std::optional<int64_t> projectId, std::optional<int64_t> structureId,
                          std::optional<int64_t> segmentId, std::optional<int64_t> articleId);

  bool canLiveStart() const;
  Duration getBreakDuration() const;
  Duration getWorkDuration() const;
  // Today's booked hours plus the running recording.
  Duration getWorkDurationTotal() const;

  // The state for a timer (no selected project).
  WorktimeInputLiveState fromTimer(const LiveTimerModel& timer);
  WorktimeInputLiveState preselection();

 private:
  QString displayNames(std::optional<int64_t> projectId, std::optional<int64_t> articleId);
  const WorktimeInputLiveState* current() const;

  int64_t tenantId_;
};

extern const platform::AsyncNotifierProviderFamily<WorktimeInputLive, int64_t> worktimeInputLiveProvider;

// Break and work of a state at an instant, by the rules of the live capture.
Duration liveBreakDuration(const WorktimeInputLiveState& state, const ZoneTime& now);
Duration liveWorkDuration(const WorktimeInputLiveState& state, const ZoneTime& now);

}  // namespace velmora
