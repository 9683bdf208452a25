/*
 * Keeps one tenant's member movements for a chosen range. resolveRange turns the range and today
 * into a from/to pair of whole days, fetch queries the repository for that span, and
 * withEmptyGroups arranges the reply in a fixed type order with every type present. build starts a
 * day watcher whose ticks call checkDay, which reloads when today's bounds for the range no longer
 * match the loaded ones. setRange stores a new range and reloads. Because range_ is held here,
 * reloads from retry or from the watcher keep the chosen range.
 */
#include "features/dashboard/presentations/members_movements/members_movements_notifier.h"

#include <QDate>
#include <algorithm>
#include <stdexcept>

#include "core/utils/app_date.h"
#include "core/utils/app_time.h"
#include "modules/members/data/members_repository.h"
#include "modules/members/state/members_provider.h"
#include "platform/state/provider_errors.h"
#include "platform/time/clock.h"

namespace velmora {
namespace {

// This is the order in which groups are listed and ranked; sortType and withEmptyGroups both
// follow it.
constexpr member::ProtoMemberMovementType kMovementTypeOrder[] = {
    member::MEMBER_MOVEMENT_TYPE_BIRTH,   member::MEMBER_MOVEMENT_TYPE_ENTRY,
    member::MEMBER_MOVEMENT_TYPE_MOVE_IN, member::MEMBER_MOVEMENT_TYPE_CHURCH_WEDDING,
    member::MEMBER_MOVEMENT_TYPE_EXIT,    member::MEMBER_MOVEMENT_TYPE_MOVE_OUT,
    member::MEMBER_MOVEMENT_TYPE_DEATH,   member::MEMBER_MOVEMENT_TYPE_FUNERAL,
};

}  // namespace

MembersMovementsNotifier::~MembersMovementsNotifier() = default;

// Ranks a type by its position in kMovementTypeOrder, starting at 1, so BIRTH gives 1 and FUNERAL
// 8. Any other type gives 99, which sorts after all known ones. The loop bound 8 is the array's
// length.
int MembersMovementsNotifier::sortType(member::ProtoMemberMovementType type) {
  for (int i = 0; i < 8; ++i)
    if (kMovementTypeOrder[i] == type) return i + 1;
  return 99;
}

std::pair<ZoneTime, ZoneTime> MembersMovementsNotifier::resolveRange(MembersMovementsRange range,
                                                                     const ZoneTime& today) {
  // Only the date part of today counts, so every bound is a whole day.
  const ZoneTime day = AppDate::dateOnly(today);
  switch (range) {
    case MembersMovementsRange::today:
      return {day, day};
    case MembersMovementsRange::week: {
      // Steps back weekday()-1 days to the start of the week and spans seven days. With weekday 3,
      // the start is two days back and the end four days ahead.
      const ZoneTime monday = AppDate::addDays(day, -(day.weekday() - 1));
      return {monday, AppDate::addDays(monday, 6)};
    }
    case MembersMovementsRange::month: {
      // daysInMonth of the month's first day gives the last day, from 28 to 31; February 2024 ends
      // on the 29th.
      const QDate first(day.year(), day.month(), 1);
      return {AppTime::dateTime(day.year(), day.month(), 1),
              AppTime::dateTime(day.year(), day.month(), first.daysInMonth())};
    }
    case MembersMovementsRange::year:
      return {AppTime::dateTime(day.year(), 1, 1), AppTime::dateTime(day.year(), 12, 31)};
    case MembersMovementsRange::lastYear:
      return {AppTime::dateTime(day.year() - 1, 1, 1), AppTime::dateTime(day.year() - 1, 12, 31)};
  }
  // This is reached only for a value outside the enum's named cases, which falls back to today
  // alone.
  return {day, day};
}

std::vector<MemberMovementGroupModel> MembersMovementsNotifier::withEmptyGroups(
    const std::vector<MemberMovementGroupModel>& received) {
  std::vector<MemberMovementGroupModel> groups;
  for (const auto type : kMovementTypeOrder) {
    const auto found = std::find_if(received.begin(), received.end(),
                                    [type](const auto& group) { return group.type == type; });
    // A type missing from the reply gets an empty group with count 0. A type listed twice uses
    // only its first group, and groups of types outside kMovementTypeOrder are dropped. Each
    // group's items are then sorted newest first.
    MemberMovementGroupModel group = found == received.end() ? MemberMovementGroupModel{type, 0, {}} : *found;
    std::stable_sort(group.items.begin(), group.items.end(),
                     [](const auto& a, const auto& b) { return a.date > b.date; });
    groups.push_back(std::move(group));
  }
  return groups;
}

QCoro::Task<MembersMovementsState> MembersMovementsNotifier::fetch() {
  // range_ is copied before the first suspension, so the state reports the range its from and to
  // were computed for, even if setRange changes range_ while this fetch waits.
  const MembersMovementsRange range = range_;
  const auto [from, to] = resolveRange(range, AppTime::now());
  auto self = keepSelf();
  const auto repository = co_await ref().container().future(membersRepositoryProvider);
  // After each await the notifier may have been disposed; throwing ProviderDisposedError stops the
  // fetch before it touches anything more.
  if (!mounted()) throw platform::ProviderDisposedError("the member movements notifier was disposed");
  const auto result = co_await repository->queryMemberMovementsDashboard(tenantId_, from, to);
  if (!mounted()) throw platform::ProviderDisposedError("the member movements notifier was disposed");
  // A failed query becomes an exception with the server's message, or the German fallback when it
  // is missing or empty; reload stores it as the error state.
  if (result.isFailure()) {
    const auto message = result.message();
    throw std::runtime_error((message && !message->isEmpty()
                                  ? *message
                                  : QStringLiteral("Mitgliederbewegungen konnten nicht geladen werden."))
                                 .toStdString());
  }
  co_return MembersMovementsState{
      from, to, range, withEmptyGroups(result.data().value_or(std::vector<MemberMovementGroupModel>{}))};
}

QCoro::Task<MembersMovementsState> MembersMovementsNotifier::build() {
  // The watcher repeats every kDayWatchMs and is stopped on dispose, because its callback captures
  // this.
  dayWatcher_ = AppTime::clock().createTimer();
  dayWatcher_->setSingleShot(false);
  dayWatcher_->setCallback([this] { checkDay(); });
  dayWatcher_->start(kDayWatchMs);
  ref().onDispose([this] {
    if (dayWatcher_) dayWatcher_->stop();
  });
  auto task = fetch();
  co_return co_await std::move(task);
}

void MembersMovementsNotifier::checkDay() {
  if (!mounted()) return;
  const auto* value = state().valueOrNull();
  if (!value) return;
  // Today's bounds for the current range are compared with the loaded ones. For a week range they
  // change only when a new week starts, so most day changes cause no reload, while the today range
  // reloads on every new day.
  const auto [from, to] = resolveRange(range_, AppTime::now());
  if (from != value->from || to != value->to) (void)reload();
}

QCoro::Task<void> MembersMovementsNotifier::reload() {
  auto self = keepSelf();
  if (!mounted()) co_return;
  // Loading is published first, so the card shows its busy page during the fetch. Errors are
  // stored only while the notifier is still mounted.
  setState(platform::AsyncValue<MembersMovementsState>::loading());
  try {
    auto next = co_await fetch();
    if (mounted()) setState(platform::AsyncValue<MembersMovementsState>::data(std::move(next)));
  } catch (...) {
    if (mounted()) setState(platform::AsyncValue<MembersMovementsState>::error(std::current_exception()));
  }
}

QCoro::Task<void> MembersMovementsNotifier::setRange(MembersMovementsRange range) {
  auto self = keepSelf();
  if (!mounted()) co_return;
  // Choosing the same range while a value is loaded does nothing. The same range while loading or
  // after a failure still reloads, so picking it again retries a failed load.
  if (range == range_ && state().valueOrNull()) co_return;
  // range_ is set before reload so that fetch reads the new range.
  range_ = range;
  co_await reload();
}

// The family keeps one notifier per tenant id, each with its own range and day watcher.
const platform::AsyncNotifierProviderFamily<MembersMovementsNotifier, int64_t>
    membersMovementsNotifierProvider(platform::ProviderOptions{.name = "membersMovementsNotifierProvider",
                                                               .keepAlive = true});

}  // namespace velmora
