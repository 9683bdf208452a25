#pragma once

#include <optional>

#include <QString>

#include "core/utils/zone_time.h"

namespace velmora {

// The one text form of an instant that the documents module writes (models, working-copy
// metadata): ISO 8601 in UTC with milliseconds, "2025-03-30T01:30:00.000Z"; a year outside 1 to
// 9999 in the expanded form with a sign and six digits ("+012025-03-30T01:30:00.000Z").
QString documentInstantText(const ZoneTime& instant);

// Reads an ISO 8601 text as AppTime does (text without a zone designator is Zurich wall-clock
// time); none when absent, empty or unreadable.
std::optional<ZoneTime> parseDocumentInstant(const std::optional<QString>& text);

}  // namespace velmora
