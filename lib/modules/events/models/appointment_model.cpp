/*
 * Derives an appointment's exception dates from its semicolon-separated text, and its colour from
 * its hex text.
 */
#include "modules/events/models/appointment_model.h"

#include "core/utils/app_time.h"
#include "core/utils/color_super_utils.h"

namespace velmora {

std::vector<ZoneTime> AppointmentModel::exceptionDates() const {
  std::vector<ZoneTime> dates;
  if (!exception || exception->isEmpty()) return dates;
  // Empty pieces, such as the one between ";;", are skipped. A piece that AppTime::tryParse
  // rejects is dropped without an error.
  for (const QString& piece : exception->split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    if (const auto date = AppTime::tryParse(piece)) dates.push_back(*date);
  }
  return dates;
}

std::optional<QColor> AppointmentModel::backgroundColor() const {
  if (!colorHex) return std::nullopt;
  return ColorSuperUtils::tryHexToColor(*colorHex);
}

}  // namespace velmora
