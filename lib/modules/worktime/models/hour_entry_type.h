#pragma once

namespace velmora {

// What a new entry form preselects: a work entry, a holiday or an absence.
enum class HourEntryType { work, holiday, absence };

}  // namespace velmora
