#pragma once

#include <cstdint>

#include <QString>

namespace velmora {

// A tenant the user may work for.
struct TenantModel {
  int64_t id = 0;
  QString name;

  bool operator==(const TenantModel&) const = default;
};

}  // namespace velmora
