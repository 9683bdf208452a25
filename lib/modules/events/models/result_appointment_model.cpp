/*
 * Builds a search hit from an appointment summary.
 */
#include "modules/events/models/result_appointment_model.h"

namespace velmora {

ResultAppointmentModel ResultAppointmentModel::fromModel(const AppointmentSummaryModel& appointment) {
  ResultAppointmentModel hit;
  hit.entityId = QString::number(appointment.id);
  hit.id = QStringLiteral("events:") + hit.entityId;
  hit.title = appointment.title;
  const QString end = appointment.endDate ? appointment.endDate->toIso8601() : QString();
  // Without an end date, the subtitle ends in " - " with nothing after it.
  hit.subtitle = appointment.startDate.toIso8601() + QStringLiteral(" - ") + end;
  hit.category = SearchCategory::events;
  hit.type = SearchResultType::normal;
  hit.model = appointment;
  return hit;
}

}  // namespace velmora
