/*
 * Builds and keeps the upcoming-birthday state of one tenant. build starts a repeating day watcher
 * and then runs fetch, which awaits the members repository, queries the birthdays for tenantId_
 * and passes them through upcoming to fill in each entry's next birthday and age, sort them and
 * trim them. On each watcher tick checkDay compares the day stored in the state with today and
 * calls reload when they differ. reload, like the card's retry, goes through the same fetch and
 * publishes a loading, data or error state.
 */
#include "features/dashboard/presentations/members_birthday/members_birthday_notifier.h"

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

MembersBirthdayNotifier::~MembersBirthdayNotifier() = default;

// Keeps the birth month and day but moves 29 February to 1 March when year has no such day, so the
// date handed to AppTime::dateTime exists in that year. A birth on 29 Feb 2000 gives 1 March 2023
// for year 2023 and 29 February 2024 for 2024.
ZoneTime MembersBirthdayNotifier::birthdayIn(int year, const ZoneTime& birthDate) {
  int month = birthDate.month();
  int day = birthDate.day();
  if (month == 2 && day == 29 && !QDate::isLeapYear(year)) {
    month = 3;
    day = 1;
  }
  return AppTime::dateTime(year, month, day);
}

std::vector<UpcomingBirthdayModel> MembersBirthdayNotifier::upcoming(
    std::vector<UpcomingBirthdayModel> entries, const ZoneTime& today) {
  std::vector<UpcomingBirthdayModel> items;
  for (auto& entry : entries) {
    // Entries without a birth date are dropped, since neither a next birthday nor an age can be
    // derived for them.
    if (!entry.birthDate) continue;
    // A next birthday already set on the entry is kept; only missing ones are computed here.
    if (!entry.nextBirthday) {
      ZoneTime next = birthdayIn(today.year(), *entry.birthDate);
      // A birthday before today moves to next year, while one equal to today stays in this year
      // because the comparison is strict. With today 10 May 2024 and a birth on 3 Mar 1990, this
      // year's date is passed, so the result is 3 Mar 2025.
      if (next < today) next = birthdayIn(today.year() + 1, *entry.birthDate);
      entry.nextBirthday = next;
    }
    // The age is the year of the next birthday minus the birth year: the 3 Mar 1990 birth moved to
    // 2025 gives 35. A turningAge already present is kept.
    if (!entry.turningAge) entry.turningAge = entry.nextBirthday->year() - entry.birthDate->year();
    items.push_back(std::move(entry));
  }
  // Every item kept has nextBirthday set by the loop above, so the dereference always has a value.
  // stable_sort keeps the received order among equal dates.
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& a, const auto& b) { return *a.nextBirthday < *b.nextBirthday; });
  // Trimming after sorting keeps the kMaxItems soonest birthdays rather than the first ones
  // received.
  if (items.size() > static_cast<std::size_t>(kMaxItems)) items.resize(kMaxItems);
  return items;
}

QCoro::Task<MembersBirthdayState> MembersBirthdayNotifier::fetch() {
  // keepSelf holds the notifier across the suspensions below. mounted() is checked again after
  // each await, so a disposed notifier throws ProviderDisposedError instead of going on.
  auto self = keepSelf();
  const auto repository = co_await ref().container().future(membersRepositoryProvider);
  if (!mounted()) throw platform::ProviderDisposedError("the birthdays notifier was disposed");
  const auto result = co_await repository->queryUpcomingBirthdays(tenantId_);
  if (!mounted()) throw platform::ProviderDisposedError("the birthdays notifier was disposed");
  // A failed query becomes an exception carrying the server's message, or the German fallback when
  // none or an empty one came. reload stores it as the error state.
  if (result.isFailure()) {
    const auto message = result.message();
    throw std::runtime_error((message && !message->isEmpty()
                                  ? *message
                                  : QStringLiteral("Geburtstage konnten nicht geladen werden."))
                                 .toStdString());
  }
  // The same day-only value is stored in the state and used to compute next birthdays, so
  // checkDay's later comparison refers to the day the list was built for.
  const ZoneTime today = AppDate::dateOnly(AppTime::now());
  co_return MembersBirthdayState{
      today, upcoming(result.data().value_or(std::vector<UpcomingBirthdayModel>{}), today)};
}

QCoro::Task<MembersBirthdayState> MembersBirthdayNotifier::build() {
  // The watcher is created before the first fetch and repeats every kDayWatchMs. The dispose hook
  // stops it, because its callback captures this.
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

// Reloads only when a loaded value exists and its day is not today; while loading or failed, value
// is null and the tick does nothing.
void MembersBirthdayNotifier::checkDay() {
  if (!mounted()) return;
  const auto* value = state().valueOrNull();
  if (value && !AppDate::isSameDay(value->day, AppDate::dateOnly(AppTime::now()))) (void)reload();
}

QCoro::Task<void> MembersBirthdayNotifier::reload() {
  auto self = keepSelf();
  if (!mounted()) co_return;
  // Goes through the loading state first. Any exception from fetch, including
  // ProviderDisposedError, is caught and stored as an error, but only while still mounted.
  setState(platform::AsyncValue<MembersBirthdayState>::loading());
  try {
    auto next = co_await fetch();
    if (mounted()) setState(platform::AsyncValue<MembersBirthdayState>::data(std::move(next)));
  } catch (...) {
    if (mounted()) setState(platform::AsyncValue<MembersBirthdayState>::error(std::current_exception()));
  }
}

// The family keeps one notifier per tenant id, each with its own day watcher.
const platform::AsyncNotifierProviderFamily<MembersBirthdayNotifier, int64_t> membersBirthdayNotifierProvider(
    platform::ProviderOptions{.name = "membersBirthdayNotifierProvider", .keepAlive = true});

}  // namespace velmora
