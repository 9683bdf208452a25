#include "core/providers/boot_providers.h"

#include <array>

#include "core/logging/app_logger.h"

namespace velmora {
namespace {

std::array<ModuleBootstrap, 4>& registry() {
  static std::array<ModuleBootstrap, 4> bootstraps;
  return bootstraps;
}

QCoro::Task<bool> runBootstrap(BootModule module, platform::Ref& ref, int64_t tenantId) {
  const ModuleBootstrap bootstrap = ModuleBootstraps::get(module);
  const QString name = bootModuleName(module);
  if (!bootstrap) {
    AppLogger::info(QStringLiteral("%1.bootstrap: kein Modul vorhanden, für Mandant %2 abgeschlossen")
                        .arg(name)
                        .arg(tenantId),
                    {.source = name});
    co_return true;
  }
  co_await bootstrap(ref, tenantId);
  co_return true;
}

platform::FutureProviderFamily<bool, int64_t> makeBootProvider(BootModule module, const char* name) {
  return platform::FutureProviderFamily<bool, int64_t>(
      [module](platform::Ref& ref, const int64_t& tenantId) { return runBootstrap(module, ref, tenantId); },
      platform::ProviderOptions{.name = name, .keepAlive = true});
}

}  // namespace

QString bootModuleName(BootModule module) {
  switch (module) {
    case BootModule::members:
      return QStringLiteral("MemberApp");
    case BootModule::events:
      return QStringLiteral("EventsApp");
    case BootModule::documents:
      return QStringLiteral("DocumentApp");
    case BootModule::worktime:
      return QStringLiteral("WorktimeApp");
  }
  return {};
}

void ModuleBootstraps::set(BootModule module, ModuleBootstrap bootstrap) {
  registry()[static_cast<std::size_t>(module)] = std::move(bootstrap);
}

ModuleBootstrap ModuleBootstraps::get(BootModule module) { return registry()[static_cast<std::size_t>(module)]; }

const platform::FutureProviderFamily<bool, int64_t> membersBootstrapProvider =
    makeBootProvider(BootModule::members, "membersBootstrapProvider");
const platform::FutureProviderFamily<bool, int64_t> eventsBootstrapProvider =
    makeBootProvider(BootModule::events, "eventsBootstrapProvider");
const platform::FutureProviderFamily<bool, int64_t> documentBootstrapProvider =
    makeBootProvider(BootModule::documents, "documentBootstrapProvider");
const platform::FutureProviderFamily<bool, int64_t> worktimeBootstrapProvider =
    makeBootProvider(BootModule::worktime, "worktimeBootstrapProvider");

const platform::FutureProviderFamily<bool, int64_t>& bootProviderFor(BootModule module) {
  switch (module) {
    case BootModule::members:
      return membersBootstrapProvider;
    case BootModule::events:
      return eventsBootstrapProvider;
    case BootModule::documents:
      return documentBootstrapProvider;
    case BootModule::worktime:
      break;
  }
  return worktimeBootstrapProvider;
}

}  // namespace velmora
