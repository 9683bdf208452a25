/*
 * Applies commands pushed by the backend to the in-memory stores of the tenant named in each
 * command. The payload is unpacked according to the action and mapped to a model. Depending on the
 * CRUD operation, the model is then added, updated or removed in the hours store, or set or
 * cleared in the live timer store. Unpacking and mapping errors are logged and not rethrown, so
 * callers never get an exception from here.
 */
#include "modules/worktime/state/worktime_data_dispatcher.h"

#include <exception>

#include "core/logging/app_logger.h"
#include "modules/worktime/mappers/worktime_mapper.h"
#include "modules/worktime/state/worktime_stores.h"
#include "wire/any_packing.h"
#include "worktime.pb.h"

namespace velmora {

void WorktimeDataDispatcher::handle(communicator::ProtoAction action,
                                    const communicator::ProtoCommand& command) {
  const communicator::ProtoOperation operation = command.operation();
  // The tenant comes from the command's meta, so a push updates that tenant's stores whichever
  // tenant is currently shown.
  const int64_t tenantId = command.meta().tenantid();
  try {
    if (action == communicator::WT_COMMAND_HOUR_DATA) {
      const HourModel hour =
          WorktimeMapper::hoursToModel(proto::unpack<worktime::ProtoHourData>(command.data()));
      Hours& hours = container_.notifier(hoursProvider(tenantId));
      switch (operation) {
        case communicator::CRUD_ADD:
        case communicator::CRUD_COPY:
          hours.add(hour);  // an id already present is replaced, never doubled
          break;
        case communicator::CRUD_UPDATE:
          hours.update(hour);
          break;
        case communicator::CRUD_DELETE:
          hours.remove(hour.id);
          break;
        // Operations not listed here change nothing.
        default:
          break;
      }
    } else if (action == communicator::WT_COMMAND_LIVE_TIMER) {
      const LiveTimerModel timer =
          WorktimeMapper::liveTimerToModel(proto::unpack<worktime::ProtoLiveTimer>(command.data()));
      LiveTimer& store = container_.notifier(liveTimerProvider(tenantId));
      switch (operation) {
        case communicator::CRUD_ADD:
        case communicator::CRUD_COPY:
        case communicator::CRUD_UPDATE:
          // Add, copy and update all replace the single stored timer with the pushed one.
          store.set(timer);
          break;
        case communicator::CRUD_DELETE:
          // Delete clears the store whatever id the pushed timer carries.
          store.clear();
          break;
        default:
          break;
      }
    }
  } catch (const std::exception& error) {
    AppLogger::error(QStringLiteral("Pushed work-time command could not be applied"),
                     {.data = {{QStringLiteral("action"), static_cast<int>(action)},
                               {QStringLiteral("operation"), static_cast<int>(operation)},
                               {QStringLiteral("tenantId"), static_cast<qlonglong>(tenantId)}},
                      .source = QStringLiteral("WorktimeDataDispatcher/handle"),
                      .error = QString::fromUtf8(error.what())});
  }
}

}  // namespace velmora
