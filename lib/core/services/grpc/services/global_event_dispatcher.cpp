/*
 * Routes pushed commands to the module that owns them. targetFor maps an action to a module, and a
 * process-wide map holds one handler per module. handleMessage looks the handler up and runs it
 * with the notifier's ref. Registering again for a module replaces its handler. An unknown action,
 * a missing or empty handler, or an unmounted dispatcher drops the command. A handler's exception
 * is logged with the action and is not passed on.
 */
#include "core/services/grpc/services/global_event_dispatcher.h"

#include <map>

#include "core/logging/app_logger.h"

namespace velmora {

namespace {

// A function-local static, made on first use and shared by every dispatcher instance.
std::map<PushModule, GlobalEventDispatcher::ModuleDispatch>& registry() {
  static std::map<PushModule, GlobalEventDispatcher::ModuleDispatch> dispatchers;
  return dispatchers;
}

}  // namespace

std::optional<PushModule> GlobalEventDispatcher::targetFor(int action) {
  switch (action) {
    case communicator::DOC_COMMAND_DOCUMENT_FOLDER:
    case communicator::DOC_COMMAND_FOLDER_USER_RIGHT:
    case communicator::DOC_COMMAND_FOLDER_ROLE_RIGHT:
    case communicator::DOC_COMMAND_PROPAGATE_FOLDER_RIGHT:
      return PushModule::documents;
    case communicator::EVT_COMMAND_APPOINTMENT:
    case communicator::EVT_COMMAND_ADDRESS:
    case communicator::EVT_COMMAND_ROOM:
      return PushModule::events;
    case communicator::WT_COMMAND_HOUR_DATA:
    case communicator::WT_COMMAND_LIVE_TIMER:
      return PushModule::worktime;
    // Any other action, a newly added one included, is dropped by handleMessage.
    default:
      return std::nullopt;
  }
}

void GlobalEventDispatcher::registerModuleDispatcher(PushModule module, ModuleDispatch dispatch) {
  registry()[module] = std::move(dispatch);
}

void GlobalEventDispatcher::unregisterModuleDispatcher(PushModule module) { registry().erase(module); }

void GlobalEventDispatcher::handleMessage(communicator::ProtoAction action, const communicator::ProtoCommand& command) {
  const auto target = targetFor(action);
  if (!target || !mounted()) return;
  const auto it = registry().find(*target);
  if (it == registry().end() || !it->second) return;
  try {
    it->second(ref(), action, command);
  } catch (const std::exception& e) {
    ErrorLogArgs args;
    args.source = QStringLiteral("GlobalEventDispatcher");
    args.error = QString::fromUtf8(e.what());
    args.data.insert(QStringLiteral("action"), static_cast<int>(action));
    AppLogger::error(QStringLiteral("[GlobalEventDispatcher] Push-Verarbeitung fehlgeschlagen"), args);
  } catch (...) {
    AppLogger::error(QStringLiteral("[GlobalEventDispatcher] Push-Verarbeitung fehlgeschlagen"),
                     ErrorLogArgs{.source = QStringLiteral("GlobalEventDispatcher")});
  }
}

}  // namespace velmora
