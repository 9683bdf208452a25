#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include <QString>
#include <qcoro/qcorotask.h>

#include "core/utils/repo_result.h"
#include "modules/worktime/models/hours_model.h"
#include "modules/worktime/state/worktime_input_state.h"
#include "platform/state/providers.h"

namespace velmora {

class LiveTimerActionQueue;

// Saves what the hour entry form holds and adds, changes and deletes single entries of a tenant.
class HourEntryActions : public std::enable_shared_from_this<HourEntryActions> {
 public:
  HourEntryActions(platform::ProviderContainer* container, int64_t tenantId);

  // Checks the form (first failure wins, as a German sentence for the form) and saves it: one
  // work entry, or one holiday or absence entry per day with open required hours. A range saved
  // in part stays saved. The saves of a tenant run one at a time, in the order they were asked
  // for. The result is success and the message (empty on success); the form shows the message,
  // so a refused entry is only kept in the error log here, not shown a second time.
  QCoro::Task<std::pair<bool, QString>> saveInput(std::optional<WorktimeInputState> form, QString comment, int km);

  // A refusal is shown on the error bus, or only kept in its log when `show` is false (the caller
  // tells it itself).
  QCoro::Task<RepoResult<HourModel>> addHour(HourModel hour, bool show = true);
  QCoro::Task<RepoResult<HourModel>> updateHour(HourModel hour, bool show = true);
  QCoro::Task<void> deleteHour(int64_t id);

  void dispose() { disposed_ = true; }

 private:
  platform::ProviderContainer* container_;
  int64_t tenantId_;
  std::shared_ptr<LiveTimerActionQueue> saves_;
  bool disposed_ = false;
};

extern const platform::ProviderFamily<std::shared_ptr<HourEntryActions>, int64_t> hourEntryActionsProvider;

}  // namespace velmora
