#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "communicator.pb.h"
#include "core/utils/repo_result.h"
#include "modules/worktime/models/hours_model.h"
#include "modules/worktime/models/live_timer_model.h"
#include "modules/worktime/models/project_model.h"
#include "modules/worktime/models/required_hours_model.h"
#include "modules/worktime/models/worktime_config_model.h"
#include "modules/worktime/models/year_balance_model.h"

namespace velmora {

class GrpcGatewayService;

// What the backend answers to a day change of the live timer: the entry booked for the finished
// day (null when nothing was booked) and the timer restarted at the boundary.
struct LiveTimerRollover {
  std::optional<HourModel> completedHour;
  LiveTimerModel restartedTimer;

  bool operator==(const LiveTimerRollover&) const = default;
};

// The work-time service of the backend. Every operation takes the tenant id (the gateway puts it
// into the meta), returns a RepoResult, logs its own failures and never throws.
class WorktimeRepository {
 public:
  explicit WorktimeRepository(std::shared_ptr<GrpcGatewayService> gateway);

  QCoro::Task<RepoResult<WorktimeConfigModel>> queryWorktimeConfig(int64_t tenantId);
  QCoro::Task<RepoResult<std::vector<ProjectModel>>> queryProjects(int64_t tenantId);
  QCoro::Task<RepoResult<std::vector<ProjectStructureModel>>> queryProjectStructures(int64_t tenantId);
  QCoro::Task<RepoResult<std::vector<ProjectSegmentModel>>> queryProjectSegments(int64_t tenantId);
  QCoro::Task<RepoResult<std::vector<ProjectArticleModel>>> queryProjectArticles(int64_t tenantId);
  // All entries of the user.
  QCoro::Task<RepoResult<std::vector<HourModel>>> queryHours(int64_t tenantId);
  QCoro::Task<RepoResult<std::vector<RequiredHoursModel>>> queryRequiredHours(int64_t tenantId);
  QCoro::Task<RepoResult<std::vector<YearBalanceModel>>> queryYearlyBalance(int64_t tenantId);
  // The user's timer. "No timer" is a success without data: an answer without data, a timer with
  // id 0, or the error code DATA_NOT_FOUND. Any other error code is a failure.
  QCoro::Task<RepoResult<LiveTimerModel>> queryLiveTimer(int64_t tenantId);

  // The entry as the backend stored (or deleted) it.
  QCoro::Task<RepoResult<HourModel>> addHour(int64_t tenantId, HourModel hour);
  QCoro::Task<RepoResult<HourModel>> updateHour(int64_t tenantId, HourModel hour);
  QCoro::Task<RepoResult<HourModel>> deleteHour(int64_t tenantId, HourModel hour);

  QCoro::Task<RepoResult<LiveTimerModel>> addLiveTimer(int64_t tenantId, LiveTimerModel timer);
  QCoro::Task<RepoResult<LiveTimerModel>> updateLiveTimer(int64_t tenantId, LiveTimerModel timer);
  QCoro::Task<RepoResult<LiveTimerModel>> deleteLiveTimer(int64_t tenantId, LiveTimerModel timer);

  // Books the entry that closes the timer; the result is the stored entry.
  QCoro::Task<RepoResult<HourModel>> finalizeLiveTimer(int64_t tenantId, HourModel hour,
                                                       LiveTimerModel timer);
  // Books the finished day's entry (when given) and restarts the timer.
  QCoro::Task<RepoResult<LiveTimerRollover>> rolloverLiveTimer(int64_t tenantId,
                                                               std::optional<HourModel> completedHour,
                                                               LiveTimerModel restartedTimer);

 private:
  QCoro::Task<RepoResult<HourModel>> commandHour(int64_t tenantId, HourModel hour,
                                                 communicator::ProtoOperation operation);
  QCoro::Task<RepoResult<LiveTimerModel>> commandLiveTimer(int64_t tenantId, LiveTimerModel timer,
                                                           communicator::ProtoOperation operation);

  std::shared_ptr<GrpcGatewayService> gateway_;
};

}  // namespace velmora
