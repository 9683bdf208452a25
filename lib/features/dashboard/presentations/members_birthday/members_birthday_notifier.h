#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/utils/zone_time.h"
#include "modules/members/models/upcoming_birthday_model.h"
#include "platform/state/notifier_provider.h"
#include "platform/time/clock.h"

namespace velmora {

// The next birthdays of a tenant's members, for the calendar day (00:00) they were loaded on.
struct MembersBirthdayState {
  ZoneTime day;
  std::vector<UpcomingBirthdayModel> items;
  bool operator==(const MembersBirthdayState&) const = default;
};

// Loads the next birthdays and loads them again when the calendar day has changed (looked at every
// five minutes).
class MembersBirthdayNotifier : public platform::AsyncNotifier<MembersBirthdayState> {
 public:
  static constexpr int kMaxItems = 10;
  static constexpr int kDayWatchMs = 5 * 60 * 1000;

  explicit MembersBirthdayNotifier(int64_t tenantId) : tenantId_(tenantId) {}
  ~MembersBirthdayNotifier() override;
  QCoro::Task<MembersBirthdayState> build() override;
  QCoro::Task<void> reload();
  // The day watcher's tick: reloads when the state's day is not today.
  void checkDay();

  // The entries with a birth date, each with its next birthday (the server's, or the birth day in
  // today's year, in the next year once passed; 29 February falls on 1 March in other years) and
  // age, soonest first, at most kMaxItems.
  static std::vector<UpcomingBirthdayModel> upcoming(std::vector<UpcomingBirthdayModel> entries,
                                                     const ZoneTime& today);
  // The birth month and day in `year`; 29 February gives 1 March in a year without it.
  static ZoneTime birthdayIn(int year, const ZoneTime& birthDate);

 private:
  QCoro::Task<MembersBirthdayState> fetch();

  int64_t tenantId_;
  std::unique_ptr<platform::ClockTimer> dayWatcher_;
};

extern const platform::AsyncNotifierProviderFamily<MembersBirthdayNotifier, int64_t>
    membersBirthdayNotifierProvider;

}  // namespace velmora
