/*
 * Saves hour entries of one tenant through the worktime repository and mirrors each success into
 * the tenant's hours store. saveInput validates the form against the current hours and required
 * hours, then saves each planned entry through addHour or updateHour, holding a turn of its own
 * queue so saves never overlap. Each method keeps itself alive with shared_from_this and, after
 * every await, re-reads the container through a ScopeHandle, returning without touching stores
 * once the actions are disposed or the scope is gone. Refusals go to the tenant's messages, either
 * shown or only recorded.
 */
#include "modules/worktime/state/hour_entry_actions.h"

#include <algorithm>

#include "core/generated/app_localizations.h"
#include "core/providers/app_localizations_provider.h"
#include "core/providers/super_global_provider.h"
#include "core/session/providers/tenant_scope.h"
#include "core/utils/app_time.h"
#include "modules/worktime/domain/hour_entry_validation.h"
#include "modules/worktime/state/live_timer_action_queue.h"
#include "modules/worktime/state/worktime_infra_providers.h"
#include "modules/worktime/state/worktime_stores.h"
#include "platform/state/scope_handle.h"

namespace velmora {

// One instance per tenant id, kept alive; when the provider is disposed the actions are marked
// disposed, so saves still running stop writing to the stores.
const platform::ProviderFamily<std::shared_ptr<HourEntryActions>, int64_t> hourEntryActionsProvider(
    [](platform::Ref& ref, const int64_t& tenantId) {
      auto actions = std::make_shared<HourEntryActions>(&ref.container(), tenantId);
      ref.onDispose([actions] { actions->dispose(); });
      return actions;
    },
    platform::ProviderOptions{.name = "hourEntryActionsProvider", .keepAlive = true});

HourEntryActions::HourEntryActions(platform::ProviderContainer* container, int64_t tenantId)
    : container_(container), tenantId_(tenantId), saves_(std::make_shared<LiveTimerActionQueue>()) {}

namespace {
// An empty message counts as none: a failure carrying an empty text gets the fallback.
QString hourEntryFailureText(const std::optional<QString>& message, const QString& fallback) {
  return message && !message->isEmpty() ? *message : fallback;
}
}  // namespace

QCoro::Task<std::pair<bool, QString>> HourEntryActions::saveInput(std::optional<WorktimeInputState> form,
                                                                  QString comment, int km) {
  auto self = shared_from_this();
  const platform::ScopeHandle scope(container_);
  // One save of the tenant at a time: each is checked against the store as the previous one
  // left it, so two saves of the form at once cannot both pass the same free period.
  auto turn = co_await saves_->turn();
  // Checked after the wait: the actions may have been disposed while queued. A false result with
  // an empty message gives the form nothing to show.
  platform::ProviderContainer* container = disposed_ ? nullptr : scope.container();
  if (!container) co_return std::make_pair(false, QString());
  // Validation reads the hours store after the previous save's changes have landed, because the
  // turn is still held.
  const auto checked = HourEntryValidation::check(form, comment, km, container->read(hoursProvider(tenantId_)),
                                                  container->read(requiredHoursProvider(tenantId_)), AppTime::now());
  if (const QString* error = std::get_if<QString>(&checked)) co_return std::make_pair(false, *error);
  const HourEntryPlan plan = std::get<HourEntryPlan>(checked);
  // Entries are saved in plan order with show set to false, since the form shows the returned
  // message; the first failure returns at once and the entries saved before it stay saved.
  for (const HourModel& hour : plan.entries) {
    // Named first: g++ 12 destroys a task built inside a conditional while it is still resumed.
    auto save = plan.isUpdate ? updateHour(hour, false) : addHour(hour, false);
    const auto result = co_await std::move(save);
    container = disposed_ ? nullptr : scope.container();
    if (!container) co_return std::make_pair(false, QString());
    if (result.isFailure()) {
      co_return std::make_pair(
          false, hourEntryFailureText(result.message(), container->read(appLocalizationsProvider)->worktimeSaveFailed()));
    }
  }
  co_return std::make_pair(true, QString());
}

QCoro::Task<RepoResult<HourModel>> HourEntryActions::addHour(HourModel hour, bool show) {
  auto self = shared_from_this();
  const platform::ScopeHandle scope(container_);
  // A refusal is told only while the entry's parish is the one shown.
  const TenantScope messages(container_, tenantId_);
  const auto repository = container_->read(worktimeRepositoryProvider);
  auto result = co_await repository->addHour(tenantId_, hour);
  // Re-read after the await: a disposed action or a closed scope returns the repository result
  // without touching the store or the messages.
  platform::ProviderContainer* container = disposed_ ? nullptr : scope.container();
  if (!container) co_return result;
  if (result.isFailure()) {
    const QString text = hourEntryFailureText(result.message(), QStringLiteral("Fehler beim Hinzufügen der Stunde."));
    if (show)
      messages.showError(text);
    else
      messages.recordError(text);
  } else if (result.data()) {
    container->notifier(hoursProvider(tenantId_)).add(*result.data());
  }
  co_return result;
}

QCoro::Task<RepoResult<HourModel>> HourEntryActions::updateHour(HourModel hour, bool show) {
  auto self = shared_from_this();
  const platform::ScopeHandle scope(container_);
  const TenantScope messages(container_, tenantId_);
  const auto repository = container_->read(worktimeRepositoryProvider);
  auto result = co_await repository->updateHour(tenantId_, hour);
  platform::ProviderContainer* container = disposed_ ? nullptr : scope.container();
  if (!container) co_return result;
  if (result.isFailure()) {
    const QString text = hourEntryFailureText(result.message(), QStringLiteral("Fehler beim Aktualisieren der Stunde."));
    if (show)
      messages.showError(text);
    else
      messages.recordError(text);
  } else if (result.data()) {
    container->notifier(hoursProvider(tenantId_)).update(*result.data());
  }
  co_return result;
}

QCoro::Task<void> HourEntryActions::deleteHour(int64_t id) {
  auto self = shared_from_this();
  // The entry is looked up in the store first; an id missing there is reported on the global error
  // bus and no repository call is made.
  const auto hours = container_->read(hoursProvider(tenantId_));
  const auto it = std::find_if(hours.begin(), hours.end(), [id](const HourModel& h) { return h.id == id; });
  if (it == hours.end()) {
    container_->notifier(errorBusProvider).show(QStringLiteral("Der Stundeneintrag wurde nicht gefunden."));
    co_return;
  }
  // The scope and messages are taken only once the entry is known to exist.
  const platform::ScopeHandle scope(container_);
  const TenantScope messages(container_, tenantId_);
  try {
    const auto repository = container_->read(worktimeRepositoryProvider);
    const auto result = co_await repository->deleteHour(tenantId_, *it);
    platform::ProviderContainer* container = disposed_ ? nullptr : scope.container();
    if (!container) co_return;
    if (result.isFailure()) {
      messages.showError(hourEntryFailureText(result.message(), QStringLiteral("Fehler beim Löschen der Stunde.")));
      co_return;
    }
    // Removed from the store by id only after the repository confirmed the delete.
    container->notifier(hoursProvider(tenantId_)).remove(id);
  } catch (const std::exception& e) {
    if (!disposed_)
      messages.showError(QStringLiteral("Unerwarteter Fehler beim Löschen der Stunde: ") + QString::fromUtf8(e.what()));
  }
}

}  // namespace velmora
