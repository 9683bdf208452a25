#pragma once

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace velmora::key_wire {

// A 64-bit id or number for an int32 field of the wire; one that does not fit is refused rather
// than cut to another record's id.
inline int32_t int32Of(int64_t value, const char* field) {
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    throw std::out_of_range(std::string(field) + " out of range: " + std::to_string(value));
  return static_cast<int32_t>(value);
}

}  // namespace velmora::key_wire
