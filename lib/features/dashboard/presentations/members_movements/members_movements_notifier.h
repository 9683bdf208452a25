#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "features/dashboard/presentations/members_movements/members_movements_state.h"
#include "platform/state/notifier_provider.h"
#include "platform/time/clock.h"

namespace velmora {

// Loads the member movements of the selected range (initially this year) and loads them again
// when the period of the range has moved on with the calendar day (looked at every five minutes).
class MembersMovementsNotifier : public platform::AsyncNotifier<MembersMovementsState> {
 public:
  static constexpr int kDayWatchMs = 5 * 60 * 1000;

  explicit MembersMovementsNotifier(int64_t tenantId) : tenantId_(tenantId) {}
  ~MembersMovementsNotifier() override;
  QCoro::Task<MembersMovementsState> build() override;
  QCoro::Task<void> reload();
  // Another range loads its period; the range already shown does nothing while there is a value.
  QCoro::Task<void> setRange(MembersMovementsRange range);
  void checkDay();
  MembersMovementsRange range() const { return range_; }

  // The first and last calendar day (00:00) of the range around `today`.
  static std::pair<ZoneTime, ZoneTime> resolveRange(MembersMovementsRange range, const ZoneTime& today);
  // One group per movement type in the card's order (birth, entry, move-in, church wedding, exit,
  // move-out, death, funeral), empty where none came; items newest first; other types dropped.
  static std::vector<MemberMovementGroupModel> withEmptyGroups(
      const std::vector<MemberMovementGroupModel>& received);
  // The type's place in that order, 1 to 8; 99 for any other type.
  static int sortType(member::ProtoMemberMovementType type);

 private:
  QCoro::Task<MembersMovementsState> fetch();

  int64_t tenantId_;
  MembersMovementsRange range_ = MembersMovementsRange::year;
  std::unique_ptr<platform::ClockTimer> dayWatcher_;
};

extern const platform::AsyncNotifierProviderFamily<MembersMovementsNotifier, int64_t>
    membersMovementsNotifierProvider;

}  // namespace velmora
