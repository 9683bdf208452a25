#pragma once

#include <cstdint>

#include <qcoro/qcorotask.h>

#include "modules/worktime/models/hour_entry_type.h"

class QWidget;

namespace velmora::platform {
class ProviderContainer;
}

namespace velmora {

// Opens the entry form for a new entry of `type` in a dialog over `context`, on the tenant's
// selected entry date (or the date of that day's required-hours entry). Nothing opens without a
// context. Completes when the dialog is closed.
QCoro::Task<void> openWorktimeAddDialog(QWidget* context, platform::ProviderContainer* container,
                                        int64_t tenantId, HourEntryType type);

}  // namespace velmora
