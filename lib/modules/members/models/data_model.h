#pragma once

#include <cstdint>

#include <QString>

namespace velmora {

// One field value of a household (`isHh`) or a person, keyed by the owner's key id and the field.
// A value the backend left unset is empty text.
struct DataModel {
  int64_t id = 0;
  int64_t keyId = 0;
  bool isHh = false;
  int64_t fieldId = 0;
  QString value;

  bool operator==(const DataModel&) const = default;
};

}  // namespace velmora
