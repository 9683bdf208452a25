#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "core/utils/zone_time.h"

namespace velmora {

// The user's running or paused live timer (at most one per user and tenant).
struct LiveTimerModel {
  int64_t id = 0;  // 0 before the backend stored it
  int64_t userId = 0;
  int64_t projectStructureId = 0;
  int64_t projectSegmentId = 0;
  int64_t projectArticleId = 0;
  ZoneTime startTime;                      // start of the current recording
  std::optional<ZoneTime> breakStartTime;  // start of the running pause; null when not paused
  Duration breakDuration{0};               // sum of the finished pauses
  QString note;
  bool isRunning = false;  // false while paused

  bool operator==(const LiveTimerModel&) const = default;
};

}  // namespace velmora
