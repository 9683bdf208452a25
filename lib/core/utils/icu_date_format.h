#pragma once

#include <QString>

#include "core/utils/zone_time.h"

namespace velmora {

// Formats the wall-clock fields of a zone time with an ICU date pattern ("EEEE, dd.MM.yyyy",
// "HH:mm", ...) in the given locale ("de_CH", "fr", ...). The zone conversion has already been done
// by AppTime: ICU only sees the Zurich wall-clock fields, so patterns with zone letters (z, Z, x)
// are not meaningful here. Formatters are cached per pattern and locale.
QString formatZoneTime(const ZoneTime& dateTime, const QString& pattern, const QString& locale);

}  // namespace velmora
