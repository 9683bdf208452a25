/*
 * Wires each module's start-up routine and push handler into the boot and push registries from a
 * list of module descriptors. Installing starts by emptying every slot, so a repeated install
 * leaves only what the current list names.
 */
#include "core/modules/module_core.h"

#include <algorithm>

#include "core/logging/app_logger.h"

namespace velmora {
namespace {

// These are the slots that uninstallModuleCores empties; a slot left out here would keep a handler
// from an earlier install.
constexpr BootModule kBootModules[] = {BootModule::members, BootModule::events, BootModule::documents,
                                       BootModule::worktime};
constexpr PushModule kPushModules[] = {PushModule::documents, PushModule::events, PushModule::worktime};

void warnTwice(const QString& slot, const QString& key) {
  AppLogger::warning(QStringLiteral("Modul %1 belegt %2 ein zweites Mal").arg(key, slot),
                     LogArgs{{}, QStringLiteral("ModuleCore")});
}

}  // namespace

void installModuleCores(const std::vector<ModuleCore>& modules) {
  uninstallModuleCores();
  std::vector<BootModule> bootTaken;
  std::vector<PushModule> pushTaken;
  for (const ModuleCore& module : modules) {
    // A module counts for a slot only when it both names the slot and supplies the routine; either
    // one alone is ignored.
    if (module.bootModule && module.bootstrap) {
      if (std::find(bootTaken.begin(), bootTaken.end(), *module.bootModule) != bootTaken.end())
        warnTwice(bootModuleName(*module.bootModule), module.key);
      // The duplicate is still installed after the warning, so the later module in the list
      // replaces the earlier one.
      bootTaken.push_back(*module.bootModule);
      ModuleBootstraps::set(*module.bootModule, module.bootstrap);
    }
    if (module.pushModule && module.dispatch) {
      if (std::find(pushTaken.begin(), pushTaken.end(), *module.pushModule) != pushTaken.end())
        warnTwice(QStringLiteral("den Push-Empfang"), module.key);
      pushTaken.push_back(*module.pushModule);
      GlobalEventDispatcher::registerModuleDispatcher(*module.pushModule, module.dispatch);
    }
  }
}

void uninstallModuleCores() {
  for (const BootModule module : kBootModules) ModuleBootstraps::set(module, {});
  for (const PushModule module : kPushModules) GlobalEventDispatcher::unregisterModuleDispatcher(module);
}

}  // namespace velmora
