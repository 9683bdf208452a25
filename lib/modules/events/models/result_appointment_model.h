#pragma once

#include <cstdint>

#include "core/results/result_model.h"
#include "modules/events/models/appointment_summary_model.h"

namespace velmora {

// An appointment found by the search: "events:<appointment id>", the appointment's title, and as
// subtitle the start and end instants in their plain text form joined by " - "; it keeps the
// appointment it was made from.
struct ResultAppointmentModel : ResultModel {
  AppointmentSummaryModel model;

  static ResultAppointmentModel fromModel(const AppointmentSummaryModel& appointment);

  bool operator==(const ResultAppointmentModel&) const = default;
};

}  // namespace velmora
