#pragma once

#include <cstdint>

#include "modules/key_management/models/key_distribution.h"

namespace key_management {
class ProtoSchluesselausgabe;
}

namespace velmora {

// Distributions to and from the wire: the instants travel as ticks (read in either form), the
// tenant comes from the caller.
class KeyManagementKeyDistributionMapper {
 public:
  static key_management::ProtoSchluesselausgabe toProtoSchluesselausgabe(const KeyDistribution& distribution,
                                                                         int64_t tenantId,
                                                                         bool forceIdZero = false);
  static KeyDistribution fromProtoSchluesselausgabe(const key_management::ProtoSchluesselausgabe& proto);
};

}  // namespace velmora
