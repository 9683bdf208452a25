/*
 * Declares the per-tenant state the work-time views derive and navigate by. Most provider families
 * are keyed by the tenant id alone. The year overview and the holiday and absence ranges are keyed
 * by a tenant and a date, so each shown year or week loads on its own. Notifiers hold the selected
 * entry day, the entry view mode and the selected years, which step forward or back through
 * coroutines. Shared action bundles expose those year steps to the command bars, and a reload
 * function reloads the year balances.
 */
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include <QHashFunctions>

#include "modules/worktime/domain/timeoff_range.h"
#include "modules/worktime/models/hours_model.h"
#include "modules/worktime/models/required_hours_model.h"
#include "modules/worktime/models/worktime_overviews.h"
#include "platform/state/notifier_provider.h"
#include "platform/state/providers.h"

namespace velmora {

// A tenant and a date (the year or week a view shows).
struct WorktimeTenantDate {
  // Part of the key, together with date, that tells two views of the same period apart from two
  // tenants' views.
  int64_t tenantId = 0;
  ZoneTime date;
  bool operator==(const WorktimeTenantDate&) const = default;
  // Hashes the same two fields the defaulted equality compares, with the date taken as
  // microseconds since the epoch, so equal keys land on the same family entry.
  friend size_t qHash(const WorktimeTenantDate& key, size_t seed = 0) {
    return qHashMulti(seed, key.tenantId, key.date.microsecondsSinceEpoch());
  }
};

// The authorizations the three boolean gates below are read against, one value per tenant.
extern const platform::ProviderFamily<WorktimeAuthorizations, int64_t> worktimeAuthorizationsProvider;
extern const platform::ProviderFamily<bool, int64_t> canAddHourProvider;
extern const platform::ProviderFamily<bool, int64_t> canAddHolidayProvider;
extern const platform::ProviderFamily<bool, int64_t> canAddAbsenceProvider;

extern const platform::ProviderFamily<WorkWeekOverview, int64_t> workWeekOverviewProvider;
// Asynchronous families: every distinct tenant-and-date key has its own load and its own error
// state.
extern const platform::FutureProviderFamily<WorkYearOverview, WorktimeTenantDate> workYearOverviewProvider;
extern const platform::FutureProviderFamily<std::vector<TimeOffRange>, WorktimeTenantDate> holidayRangesProvider;
extern const platform::FutureProviderFamily<std::vector<TimeOffRange>, WorktimeTenantDate> absenceRangesProvider;

// The day the entries tab shows (00:00 in the application zone); today at first.
class SelectedWorktimeEntryDate : public platform::Notifier<ZoneTime> {
 public:
  // The tenant id only picks the family entry; the notifier itself does not keep it.
  explicit SelectedWorktimeEntryDate(int64_t) {}
  // Defined elsewhere; the stepping methods below move the state held since this build.
  ZoneTime build() override;
  void set(const ZoneTime& date);
  void nextDay();
  void previousDay();
  void nextWeek();
  void previousWeek();
  void goToToday();
};
extern const platform::NotifierProviderFamily<SelectedWorktimeEntryDate, int64_t> selectedWorktimeEntryDateProvider;

class WorktimeEntryViewMode : public platform::Notifier<WorktimeEntryViewModeType> {
 public:
  explicit WorktimeEntryViewMode(int64_t) {}
  // Each build starts in day mode, whatever mode was set before.
  WorktimeEntryViewModeType build() override { return WorktimeEntryViewModeType::day; }
  void set(WorktimeEntryViewModeType mode) { setState(mode); }
};
extern const platform::NotifierProviderFamily<WorktimeEntryViewMode, int64_t> worktimeEntryViewModeProvider;

extern const platform::ProviderFamily<std::vector<RequiredHoursModel>, int64_t> availableWorkDaysProvider;
extern const platform::ProviderFamily<std::vector<HourModel>, int64_t> hoursForSelectedDayProvider;
extern const platform::ProviderFamily<std::vector<HourModel>, int64_t> hoursForSelectedWeekProvider;
extern const platform::ProviderFamily<std::map<int, std::optional<WeekDayHelper>>, int64_t> weekDayHelpersProvider;
extern const platform::ProviderFamily<WorktimeEntryTotals, int64_t> selectedDayEntryTotalsProvider;
extern const platform::ProviderFamily<WorktimeEntryTotals, int64_t> selectedWeekEntryTotalsProvider;

// The selected years of the holiday, absence and work tabs (1 January 00:00). Moving to another
// year works only when a balance year exists for it.
class SelectedHolidayYear : public platform::AsyncNotifier<ZoneTime> {
 public:
  // Kept for moveBy, which must look up the balance years of this tenant.
  explicit SelectedHolidayYear(int64_t tenantId) : tenantId_(tenantId) {}
  QCoro::Task<ZoneTime> build() override;
  QCoro::Task<void> nextYear();
  QCoro::Task<void> previousYear();

 private:
  // Shared by nextYear and previousYear; negative years step back.
  QCoro::Task<void> moveBy(int years);
  int64_t tenantId_;
};
extern const platform::AsyncNotifierProviderFamily<SelectedHolidayYear, int64_t> selectedHolidayYearProvider;

// A synchronous notifier whose year steps are still coroutines, so moving may wait before the
// state changes.
class SelectedWorktimeYear : public platform::Notifier<ZoneTime> {
 public:
  explicit SelectedWorktimeYear(int64_t tenantId) : tenantId_(tenantId) {}
  ZoneTime build() override;
  QCoro::Task<void> nextYear();
  QCoro::Task<void> previousYear();

 private:
  QCoro::Task<void> moveBy(int years);
  int64_t tenantId_;
};
// Adds no behaviour; it only gives the absence tab its own notifier type with the base's build and
// year steps.
class SelectedAbsenceYear : public SelectedWorktimeYear {
 public:
  using SelectedWorktimeYear::SelectedWorktimeYear;
};
// Same as the absence year: a separate type over the same logic, for the work overview tab.
class SelectedWorkOverviewYear : public SelectedWorktimeYear {
 public:
  using SelectedWorktimeYear::SelectedWorktimeYear;
};
extern const platform::NotifierProviderFamily<SelectedAbsenceYear, int64_t> selectedAbsenceYearProvider;
extern const platform::NotifierProviderFamily<SelectedWorkOverviewYear, int64_t> selectedWorkOverviewYearProvider;

// The year steps of the holiday and absence command bars.
struct HolidayActions {
  // Called by the command bar; the returned task finishes when the year step is done.
  std::function<QCoro::Task<void>()> nextYear;
  std::function<QCoro::Task<void>()> previousYear;
};
using AbsenceActions = HolidayActions;
// Handed out as a shared, const bundle, so readers call the steps but cannot replace them.
extern const platform::ProviderFamily<std::shared_ptr<const HolidayActions>, int64_t> holidayActionsProvider;
extern const platform::ProviderFamily<std::shared_ptr<const AbsenceActions>, int64_t> absenceActionsProvider;

// Loads the tenant's year balances again (the button of a year tab whose load failed): what is
// derived from them (the overviews, the holiday year) follows.
void reloadYearBalances(platform::ProviderContainer& container, int64_t tenantId);

}  // namespace velmora
