#pragma once

#include <cstdint>

namespace velmora {

// One field that the user picked for the search filters.
struct FieldConfSearchModel {
  int64_t id = 0;
  int64_t userId = 0;
  int64_t fieldId = 0;

  bool operator==(const FieldConfSearchModel&) const = default;
};

}  // namespace velmora
