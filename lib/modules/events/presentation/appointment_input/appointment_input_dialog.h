#pragma once

#include <cstdint>
#include <optional>

#include <qcoro/qcorotask.h>

#include "core/utils/zone_time.h"

class QWidget;

namespace velmora {

// What the appointment editor opens on: an existing appointment of the tenant by id (a series by
// the id of its base record, whichever occurrence was picked), or a new one (id 0) starting at
// `startDate` (now when none), ending at `endDate` (the start when none), in `roomId` when given
// (its request entry is chosen). For an existing appointment `startDate` and `endDate` are the
// occurrence that was picked, when given: a member of a series shows its own day and time.
struct AppointmentEditorRequest {
  int64_t tenantId = 0;
  int64_t appointmentId = 0;
  std::optional<ZoneTime> startDate{};
  std::optional<ZoneTime> endDate{};
  std::optional<int64_t> roomId{};
};

// Opens the appointment editor as a modal dialog over `context`, which must lie in the
// application's widget tree below the provider container (nothing opens otherwise). Completes when the dialog
// closes: after a save or a delete, with the close button, or with Escape.
QCoro::Task<void> showAppointmentDialog(QWidget* context, AppointmentEditorRequest request);

}  // namespace velmora
