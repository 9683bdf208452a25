/*
 * Derives one tenant's work-time views from its watched stores: permissions, week and year
 * overviews, holiday and absence ranges, and the selected day and years that the entry screens
 * page through. The synchronous providers are computed from the hours, required hours and selected
 * date they watch. The year overview and the time-off ranges also await the year balance for the
 * key's year. The selected-year notifiers move only to a year that has a balance. The holiday and
 * absence action objects look up those notifiers through the container on every call.
 */
#include "modules/worktime/state/worktime_derived_providers.h"

#include <stdexcept>

#include "core/permissions/application/action_permissions_manager.h"
#include "core/permissions/provider/permission_providers.h"
#include "core/providers/app_localizations_provider.h"
#include "core/utils/app_date.h"
#include "core/utils/app_locale_resolution.h"
#include "core/utils/app_time.h"
#include "modules/worktime/domain/worktime_overview_rules.h"
#include "modules/worktime/domain/worktime_service.h"
#include "modules/worktime/state/worktime_infra_providers.h"
#include "modules/worktime/state/worktime_stores.h"

namespace velmora {

namespace {

// Watching the locale provider makes every provider that calls this rebuild when the app locale
// changes.
QString derivedLocaleName(platform::Ref& ref) {
  return resolveAppLocale(ref.watch(appLocaleProvider)).name();
}

// True when any balance's date, read in the app zone, falls in the given year. False for an empty
// list.
bool derivedHasBalanceIn(const std::vector<YearBalanceModel>& balances, int year) {
  for (const auto& balance : balances)
    if (AppTime::inAppZone(balance.perYearDate).year() == year) return true;
  return false;
}

// Keeps only articles whose productive type is "absenz" and whose work type matches the one given.
// Holidays use "ferien" and absences use "einzeln".
QCoro::Task<std::vector<TimeOffRange>> derivedRanges(platform::Ref& ref, WorktimeTenantDate key, const char* worktype) {
  const auto hours = ref.watch(hoursProvider(key.tenantId));
  const auto required = ref.watch(requiredHoursProvider(key.tenantId));
  const auto articles = ref.watch(projectArticlesProvider(key.tenantId));
  const QString kind = QString::fromLatin1(worktype);
  // The balance is the one for the year of key.date in the app zone, so every date in the same
  // year shares one balance.
  const YearBalanceModel balance =
      co_await ref.future(yearBalanceByYearProvider(WorktimeTenantYear{key.tenantId, AppTime::inAppZone(key.date).year()}));
  std::vector<ProjectArticleModel> kept;
  for (const auto& article : articles)
    if (article.txtSysProductiv == QStringLiteral("absenz") && article.txtSysWorktype == kind) kept.push_back(article);
  // The ranges run from the balance's year date to the same date one year later.
  co_return WorktimeService::getTimeOffRanges(balance.perYearDate, AppDate::addYears(balance.perYearDate, 1), kept,
                                              hours, required);
}

}  // namespace

const platform::ProviderFamily<WorktimeAuthorizations, int64_t> worktimeAuthorizationsProvider(
    [](platform::Ref& ref, const int64_t& tenantId) {
      const auto manager = ref.watch(actionPermissionsManagerProvider);
      // With no permissions manager, every check returns 0 instead of failing.
      return resolveWorktimeAuthorizations(
          [manager](int64_t tenant, const QString& key) { return manager ? manager->checkPermission(tenant, key) : 0; },
          tenantId);
    },
    platform::ProviderOptions{.name = "worktimeAuthorizationsProvider"});

const platform::ProviderFamily<bool, int64_t> canAddHourProvider([](platform::Ref&, const int64_t&) { return true; },
                                                                 {.name = "canAddHourProvider"});
const platform::ProviderFamily<bool, int64_t> canAddHolidayProvider([](platform::Ref&, const int64_t&) { return true; },
                                                                    {.name = "canAddHolidayProvider"});
const platform::ProviderFamily<bool, int64_t> canAddAbsenceProvider([](platform::Ref&, const int64_t&) { return true; },
                                                                    {.name = "canAddAbsenceProvider"});

const platform::ProviderFamily<WorkWeekOverview, int64_t> workWeekOverviewProvider(
    [](platform::Ref& ref, const int64_t& tenantId) {
      // The current time is read once per build, so the week covered is the one containing "now"
      // when the hours or required hours last changed.
      return WorktimeOverviewRules::workWeekOverview(AppTime::now(), ref.watch(hoursProvider(tenantId)),
                                                     ref.watch(requiredHoursProvider(tenantId)));
    },
    {.name = "workWeekOverviewProvider"});

const platform::FutureProviderFamily<WorkYearOverview, WorktimeTenantDate> workYearOverviewProvider(
    [](platform::Ref& ref, const WorktimeTenantDate& key) -> QCoro::Task<WorkYearOverview> {
      const WorktimeTenantDate k = key;
      auto months = WorktimeOverviewRules::workMonths(k.date, AppTime::now(), ref.watch(hoursProvider(k.tenantId)),
                                                      ref.watch(requiredHoursProvider(k.tenantId)),
                                                      derivedLocaleName(ref));
      const int year = AppTime::inAppZone(k.date).year();
      // An empty month list fails the future with a message that names the year, instead of giving
      // an empty overview.
      if (months.empty()) {
        throw std::runtime_error(QStringLiteral("Keine Arbeitszeiten für %1 gefunden.").arg(year).toStdString());
      }
      // The balance is awaited only after the months check, so an empty year never starts that
      // load.
      const YearBalanceModel balance = co_await ref.future(yearBalanceByYearProvider(WorktimeTenantYear{k.tenantId, year}));
      co_return WorktimeOverviewRules::workYearOverview(std::move(months), balance);
    },
    {.name = "workYearOverviewProvider"});

const platform::FutureProviderFamily<std::vector<TimeOffRange>, WorktimeTenantDate> holidayRangesProvider(
    [](platform::Ref& ref, const WorktimeTenantDate& key) { return derivedRanges(ref, key, "ferien"); },
    {.name = "holidayRangesProvider"});
const platform::FutureProviderFamily<std::vector<TimeOffRange>, WorktimeTenantDate> absenceRangesProvider(
    [](platform::Ref& ref, const WorktimeTenantDate& key) { return derivedRanges(ref, key, "einzeln"); },
    {.name = "absenceRangesProvider"});

// Starts at today with the time of day stripped. set strips it as well, so the state is always a
// date-only value.
ZoneTime SelectedWorktimeEntryDate::build() {
  return AppDate::dateOnly(AppTime::now());
}
void SelectedWorktimeEntryDate::set(const ZoneTime& date) {
  setState(AppDate::dateOnly(date));
}
void SelectedWorktimeEntryDate::nextDay() {
  set(AppDate::addDays(state(), 1));
}
void SelectedWorktimeEntryDate::previousDay() {
  set(AppDate::addDays(state(), -1));
}
// Moving forward adds seven days and moving back subtracts one week, so both week steps cover the
// same span.
void SelectedWorktimeEntryDate::nextWeek() {
  set(AppDate::addDays(state(), 7));
}
void SelectedWorktimeEntryDate::previousWeek() {
  set(AppDate::addWeeks(state(), -1));
}
// Goes through set, so the current time is reduced to today's date.
void SelectedWorktimeEntryDate::goToToday() {
  set(AppTime::now());
}

// The notifier families below name their options' type: clang 14 fails on bare braces there (it
// tries them as the family's create function and breaks inside std::function instead of passing
// over that constructor).
const platform::NotifierProviderFamily<SelectedWorktimeEntryDate, int64_t> selectedWorktimeEntryDateProvider(
    platform::ProviderOptions{.name = "selectedWorktimeEntryDateProvider"});
const platform::NotifierProviderFamily<WorktimeEntryViewMode, int64_t> worktimeEntryViewModeProvider(
    platform::ProviderOptions{.name = "worktimeEntryViewModeProvider"});

const platform::ProviderFamily<std::vector<RequiredHoursModel>, int64_t> availableWorkDaysProvider(
    [](platform::Ref& ref, const int64_t& tenantId) {
      // Each provider below watches the selected date, so paging the date recomputes them and the
      // totals built on them.
      return WorktimeOverviewRules::availableWorkDays(ref.watch(selectedWorktimeEntryDateProvider(tenantId)),
                                                      ref.watch(requiredHoursProvider(tenantId)));
    },
    {.name = "availableWorkDaysProvider"});
const platform::ProviderFamily<std::vector<HourModel>, int64_t> hoursForSelectedDayProvider(
    [](platform::Ref& ref, const int64_t& tenantId) {
      return WorktimeOverviewRules::hoursForDay(ref.watch(selectedWorktimeEntryDateProvider(tenantId)),
                                                ref.watch(hoursProvider(tenantId)));
    },
    {.name = "hoursForSelectedDayProvider"});
const platform::ProviderFamily<std::vector<HourModel>, int64_t> hoursForSelectedWeekProvider(
    [](platform::Ref& ref, const int64_t& tenantId) {
      return WorktimeOverviewRules::hoursForWeek(ref.watch(selectedWorktimeEntryDateProvider(tenantId)),
                                                 ref.watch(hoursProvider(tenantId)));
    },
    {.name = "hoursForSelectedWeekProvider"});
const platform::ProviderFamily<std::map<int, std::optional<WeekDayHelper>>, int64_t> weekDayHelpersProvider(
    [](platform::Ref& ref, const int64_t& tenantId) {
      return WorktimeOverviewRules::weekDayHelpers(ref.watch(selectedWorktimeEntryDateProvider(tenantId)),
                                                   ref.watch(hoursProvider(tenantId)),
                                                   ref.watch(requiredHoursProvider(tenantId)));
    },
    {.name = "weekDayHelpersProvider"});
// Totals watch the filtered per-day and per-week lists, so they follow both hour changes and date
// changes.
const platform::ProviderFamily<WorktimeEntryTotals, int64_t> selectedDayEntryTotalsProvider(
    [](platform::Ref& ref, const int64_t& tenantId) {
      return WorktimeOverviewRules::totals(ref.watch(hoursForSelectedDayProvider(tenantId)));
    },
    {.name = "selectedDayEntryTotalsProvider"});
const platform::ProviderFamily<WorktimeEntryTotals, int64_t> selectedWeekEntryTotalsProvider(
    [](platform::Ref& ref, const int64_t& tenantId) {
      return WorktimeOverviewRules::totals(ref.watch(hoursForSelectedWeekProvider(tenantId)));
    },
    {.name = "selectedWeekEntryTotalsProvider"});

// Drops the cached balances, so the next read loads them again and the providers awaiting them
// rebuild.
void reloadYearBalances(platform::ProviderContainer& container, int64_t tenantId) {
  container.invalidate(yearBalancesProvider(tenantId));
}

// Picks the balance dated in the current year. If there is none, it takes the last balance in the
// list. With no balances at all, the build fails.
QCoro::Task<ZoneTime> SelectedHolidayYear::build() {
  const auto balances = co_await ref().future(yearBalancesProvider(tenantId_));
  if (balances.empty()) throw std::runtime_error("Keine Jahresübersichten vorhanden.");
  const int year = AppTime::now().year();
  for (const auto& balance : balances)
    if (AppTime::inAppZone(balance.perYearDate).year() == year) co_return balance.perYearDate;
  co_return balances.back().perYearDate;
}

QCoro::Task<void> SelectedHolidayYear::moveBy(int years) {
  // keepSelf holds the notifier across the await below.
  auto self = keepSelf();
  // Nothing moves while the state is loading or failed, because there is no current value then.
  const ZoneTime* current = mounted() ? state().valueOrNull() : nullptr;
  if (!current) co_return;
  const int year = AppTime::inAppZone(*current).year() + years;
  const auto balances = co_await ref().container().future(yearBalancesProvider(tenantId_));
  // mounted is checked again because the provider may have been disposed during the await. A
  // target year without a balance leaves the state as it is: with balances only for 2023 and 2024,
  // moving forward from 2024 does nothing.
  if (!mounted() || !derivedHasBalanceIn(balances, year)) co_return;
  // The new state is the start of the target year, not that balance's own date.
  setState(platform::AsyncValue<ZoneTime>::data(AppTime::dateTime(year)));
}
QCoro::Task<void> SelectedHolidayYear::nextYear() {
  return moveBy(1);
}
QCoro::Task<void> SelectedHolidayYear::previousYear() {
  return moveBy(-1);
}

// Starts at the current year without awaiting anything, so it has a value before the balances
// load.
ZoneTime SelectedWorktimeYear::build() {
  return AppTime::dateTime(AppTime::now().year());
}

QCoro::Task<void> SelectedWorktimeYear::moveBy(int years) {
  auto self = keepSelf();
  if (!mounted()) co_return;
  // Unlike the holiday year, the state here is a plain value and has no loading case.
  const int year = AppTime::inAppZone(state()).year() + years;
  const auto balances = co_await ref().container().future(yearBalancesProvider(tenantId_));
  if (!mounted() || !derivedHasBalanceIn(balances, year)) co_return;
  setState(AppTime::dateTime(year));
}
QCoro::Task<void> SelectedWorktimeYear::nextYear() {
  return moveBy(1);
}
QCoro::Task<void> SelectedWorktimeYear::previousYear() {
  return moveBy(-1);
}

const platform::NotifierProviderFamily<SelectedAbsenceYear, int64_t> selectedAbsenceYearProvider(
    platform::ProviderOptions{.name = "selectedAbsenceYearProvider"});
const platform::NotifierProviderFamily<SelectedWorkOverviewYear, int64_t> selectedWorkOverviewYearProvider(
    platform::ProviderOptions{.name = "selectedWorkOverviewYearProvider"});
const platform::AsyncNotifierProviderFamily<SelectedHolidayYear, int64_t> selectedHolidayYearProvider(
    platform::ProviderOptions{.name = "selectedHolidayYearProvider"});

const platform::ProviderFamily<std::shared_ptr<const HolidayActions>, int64_t> holidayActionsProvider(
    [](platform::Ref& ref, const int64_t& tenantId) {
      platform::ProviderContainer* container = &ref.container();
      const int64_t tenant = tenantId;
      auto actions = std::make_shared<HolidayActions>();
      // Each call looks up the notifier through the container, so it acts on the notifier that
      // exists at that moment, not one captured when this object was built.
      actions->nextYear = [container, tenant] { return container->notifier(selectedHolidayYearProvider(tenant)).nextYear(); };
      actions->previousYear = [container, tenant] {
        return container->notifier(selectedHolidayYearProvider(tenant)).previousYear();
      };
      return std::shared_ptr<const HolidayActions>(actions);
    },
    {.name = "holidayActionsProvider"});
const platform::ProviderFamily<std::shared_ptr<const AbsenceActions>, int64_t> absenceActionsProvider(
    [](platform::Ref& ref, const int64_t& tenantId) {
      platform::ProviderContainer* container = &ref.container();
      const int64_t tenant = tenantId;
      auto actions = std::make_shared<AbsenceActions>();
      // The same forwarding as for holidays, but to the absence-year notifier.
      actions->nextYear = [container, tenant] { return container->notifier(selectedAbsenceYearProvider(tenant)).nextYear(); };
      actions->previousYear = [container, tenant] {
        return container->notifier(selectedAbsenceYearProvider(tenant)).previousYear();
      };
      return std::shared_ptr<const AbsenceActions>(actions);
    },
    {.name = "absenceActionsProvider"});

}  // namespace velmora
