#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/utils/zone_time.h"

namespace velmora {

// One appointment, or the base record of a series (`recurrencePattern` with its `exception` dates).
struct AppointmentModel {
  int64_t id = 0;  // 0 for a new appointment
  int64_t tenantId = 0;
  int64_t roomId = 0;
  QString name;
  bool fullDay = false;
  int64_t txtIdAppointmentTyp = 0;
  ZoneTime start;
  ZoneTime end;
  std::optional<QString> description;
  std::optional<QString> colorHex;  // "#RRGGBB"
  std::optional<int64_t> recurrenceId;
  std::optional<QString> recurrencePattern;  // iCalendar RRULE text
  std::optional<QString> exception;          // exception dates separated by ";"
  std::optional<int64_t> userId;
  bool readOnly = false;
  // The record as the backend sent it (serialised event.ProtoAppointment), empty for a record the
  // client made. An update sends it back with the client's edits applied, so the fields the client
  // does not edit keep their stored values. Shared between copies: every occurrence of a series a
  // view shows is a copy of its record.
  QByteArray received;

  // The exception dates that parse, in order; pieces that do not parse are skipped.
  std::vector<ZoneTime> exceptionDates() const;
  // The colour of `colorHex` ("#RRGGBB" is opaque); none without a colour or when it does not parse.
  std::optional<QColor> backgroundColor() const;

  // Whether the appointment carries a recurrence rule (present and not blank).
  bool hasRecurrenceRule() const { return recurrencePattern && !recurrencePattern->trimmed().isEmpty(); }

  bool operator==(const AppointmentModel&) const = default;
};

}  // namespace velmora
