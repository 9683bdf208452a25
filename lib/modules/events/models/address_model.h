#pragma once

#include <QString>
#include <cstdint>

namespace velmora {

// A building of the tenant (the backend calls it an address); its rooms are kept apart.
struct AddressModel {
  int64_t id = 0;
  int64_t tenantId = 0;
  QString name;

  bool operator==(const AddressModel&) const = default;
};

}  // namespace velmora
