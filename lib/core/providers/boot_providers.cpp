#include "core/providers/boot_providers.h"

#include <array>
#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

#include "core/logging/app_logger.h"
#include "core/utils/direct_wait.h"
#include "platform/state/provider_errors.h"

namespace velmora {
namespace {

std::array<ModuleBootstrap, 4>& registry() {
  static std::array<ModuleBootstrap, 4> bootstraps;
  return bootstraps;
}

// The module's start, run on by itself (the build waits for it on a DirectWait, resumed from the
// start's end or from the build's end — the scope reset, the provider invalidated — whichever comes
// first) with its own hold on the build's ref and on the start
// function (a start may be a lambda whose captures its frame uses).
QCoro::Task<void> runModuleStart(ModuleBootstrap bootstrap, std::shared_ptr<platform::Ref> ref, int64_t tenantId,
                                 std::shared_ptr<DirectWait> wait) {
  std::exception_ptr failure;
  try {
    co_await bootstrap(*ref, tenantId);
  } catch (...) {
    failure = std::current_exception();
  }
  wait->finish(failure);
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
  // When the scope goes while the start still waits (on a stream, say), the build ends with it
  // instead of waiting for the start; the scope's calls are cancelled with it, so the start
  // resumes too, finds its scope gone and ends.
  auto wait = std::make_shared<DirectWait>();
  ref.onDispose([wait] {
    wait->finish(std::make_exception_ptr(platform::ProviderDisposedError("module start ended with its scope")));
  });
  runModuleStart(bootstrap, ref.shared_from_this(), tenantId, wait);
  co_await DirectWaitAwaiter{wait.get()};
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
