#pragma once

#include <cstdint>

#include <qcoro/qcorotask.h>

#include "modules/worktime/models/hour_entry_type.h"
#include "modules/worktime/models/hours_model.h"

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

// Opens the entry form for a new work entry on `day`, titled with that date.
QCoro::Task<void> openWorktimeAddDialogForDay(QWidget* context, platform::ProviderContainer* container,
                                              int64_t tenantId, ZoneTime day);

// Opens the entry form for an existing entry, titled with its date.
QCoro::Task<void> openWorktimeEditDialog(QWidget* context, platform::ProviderContainer* container,
                                         int64_t tenantId, HourModel hour);

// Asks before deleting the entry; a locked entry is refused with the reason instead: outside the
// edit window first (even when it is also approved), then approved.
QCoro::Task<void> deleteWorktimeEntry(QWidget* context, platform::ProviderContainer* container,
                                      int64_t tenantId, HourModel hour);

}  // namespace velmora
