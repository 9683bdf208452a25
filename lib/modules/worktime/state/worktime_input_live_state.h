#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "core/utils/zone_time.h"
#include "modules/worktime/models/live_timer_model.h"

namespace velmora {

// What the live capture shows: the recording (when there is one) and the chosen project article.
struct WorktimeInputLiveState {
  int64_t liveTimerId = 0;  // 0 when there is no timer
  std::optional<ZoneTime> startTimeUtc;
  Duration breakDuration{0};  // sum of the finished pauses
  bool isRunning = false;
  std::optional<ZoneTime> breakStartTimeUtc;
  std::optional<int64_t> projectStructureId;
  std::optional<int64_t> projectSegementId;  // the segment
  std::optional<int64_t> projectArticleId;
  std::optional<int64_t> selectedProjectId;
  std::optional<QString> displaySelectedProjNames;
  std::optional<QString> note;

  bool operator==(const WorktimeInputLiveState&) const = default;

  // The timer this state shows, for a command: the given user, missing ids as 0, the note or "".
  LiveTimerModel toTimer(int64_t userId, const ZoneTime& fallbackStart) const {
    LiveTimerModel timer;
    timer.id = liveTimerId;
    timer.userId = userId;
    timer.projectStructureId = projectStructureId.value_or(0);
    timer.projectSegmentId = projectSegementId.value_or(0);
    timer.projectArticleId = projectArticleId.value_or(0);
    timer.startTime = startTimeUtc.value_or(fallbackStart);
    timer.breakStartTime = breakStartTimeUtc;
    timer.breakDuration = breakDuration;
    timer.note = note.value_or(QString());
    timer.isRunning = isRunning;
    return timer;
  }
};

}  // namespace velmora
