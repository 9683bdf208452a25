#include "modules/worktime/worktime_app.h"

#include <optional>
#include <type_traits>
#include <vector>

#include "core/data/repository_helpers.h"
#include "core/logging/app_logger.h"
#include "core/providers/module_load_failure.h"
#include "core/providers/super_global_provider.h"
#include "core/session/providers/tenant_scope.h"
#include "modules/worktime/state/live_timer_lifecycle_provider.h"
#include "modules/worktime/state/worktime_data_dispatcher.h"
#include "modules/worktime/state/worktime_infra_providers.h"
#include "modules/worktime/state/worktime_stores.h"

namespace velmora {

namespace {

// The message a failed load shows: the error's own, else the step's fallback.
QString worktimeBootFailureText(const std::optional<QString>& message, const char* fallback) {
  return message && !message->isEmpty() ? *message : QString::fromUtf8(fallback);
}

// One list step: query, show a failure on the error bus, set the store to the list or empty.
// A store that takes pushes (the hours) remembers the changes made while its list loads and
// applies them on top of the loaded list.
template <class Store, class Family, class Query>
QCoro::Task<void> worktimeBootList(platform::Ref& ref, int64_t tenantId, const Family& family, Query query,
                                   const char* fallback) {
  constexpr bool replaysChanges = std::is_same_v<Store, Hours>;
  if constexpr (replaysChanges) ref.notifier(family(tenantId)).beginLoad();
  // A failure is told only while the parish is the one shown.
  const TenantScope messages(&ref.container(), tenantId);
  auto result = co_await query();
  if (!ref.mounted()) co_return;
  using List = std::decay_t<decltype(*result.data())>;
  List list;
  // The views say so while they are shown, not an empty day (the step is noted by its text).
  ref.notifier(moduleLoadFailureProvider(BootModule::worktime)(tenantId))
      .setFailed(QString::fromUtf8(fallback), result.isFailure());
  if (result.isFailure()) {
    if (!repo::isUnreachable(result)) messages.showError(worktimeBootFailureText(result.message(), fallback));
  } else {
    list = result.data().value_or(List{});
  }
  if constexpr (replaysChanges) {
    ref.notifier(family(tenantId)).finishLoad(std::move(list));
  } else {
    ref.notifier(family(tenantId)).set(std::move(list));
  }
}

}  // namespace

QCoro::Task<void> WorktimeApp::bootstrap(platform::Ref& ref, int64_t tenantId) {
  const auto repository = ref.read(worktimeRepositoryProvider);
  co_await worktimeBootList<Projects>(
      ref, tenantId, projectsProvider, [&] { return repository->queryProjects(tenantId); },
      "Fehler beim Laden der Projekte.");
  if (!ref.mounted()) co_return;
  co_await worktimeBootList<ProjectStructures>(
      ref, tenantId, projectStructuresProvider, [&] { return repository->queryProjectStructures(tenantId); },
      "Fehler beim Laden der Projektstrukturen.");
  if (!ref.mounted()) co_return;
  co_await worktimeBootList<ProjectSegments>(
      ref, tenantId, projectSegmentsProvider, [&] { return repository->queryProjectSegments(tenantId); },
      "Fehler beim Laden der Projektsegmente.");
  if (!ref.mounted()) co_return;
  co_await worktimeBootList<ProjectArticles>(
      ref, tenantId, projectArticlesProvider, [&] { return repository->queryProjectArticles(tenantId); },
      "Fehler beim Laden der Projektartikel.");
  if (!ref.mounted()) co_return;
  co_await worktimeBootList<RequiredHours>(
      ref, tenantId, requiredHoursProvider, [&] { return repository->queryRequiredHours(tenantId); },
      "Fehler beim Laden der Sollstunden.");
  if (!ref.mounted()) co_return;
  co_await worktimeBootList<Hours>(
      ref, tenantId, hoursProvider, [&] { return repository->queryHours(tenantId); },
      "Fehler beim Laden der Stunden.");
  if (!ref.mounted()) co_return;

  const TenantScope messages(&ref.container(), tenantId);
  const auto config = co_await repository->queryWorktimeConfig(tenantId);
  if (!ref.mounted()) co_return;
  const bool noConfiguration = config.isFailure() && config.error()->code() == communicator::DATA_NOT_FOUND;
  if (noConfiguration) {
    // A tenant without a configuration works with the rules' defaults; that is no error.
    ref.notifier(worktimeConfigProvider(tenantId)).clear();
  } else if (config.isFailure()) {
    if (!repo::isUnreachable(config))
      messages.showError(worktimeBootFailureText(config.message(), "Fehler beim Laden der Arbeitszeit-Konfiguration."));
    ref.notifier(worktimeConfigProvider(tenantId)).clear();
  } else {
    ref.notifier(worktimeConfigProvider(tenantId)).set(config.data());
  }

  // The live capture state (which loads the timer) and the midnight coordinator.
  co_await startWorktimeLiveTimer(ref, tenantId);
}

ModuleCore worktimeModuleCore() {
  ModuleCore core;
  core.key = QStringLiteral("zembra");
  core.bootModule = BootModule::worktime;
  core.bootstrap = [](platform::Ref& ref, int64_t tenantId) -> QCoro::Task<void> {
    co_await WorktimeApp::bootstrap(ref, tenantId);
  };
  core.pushModule = PushModule::worktime;
  core.dispatch = [](platform::Ref& ref, communicator::ProtoAction action, const communicator::ProtoCommand& command) {
    ref.read(worktimeDataDispatcherProvider)->handle(action, command);
  };
  return core;
}

}  // namespace velmora
