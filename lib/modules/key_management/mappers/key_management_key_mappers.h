#pragma once

#include <cstdint>

#include "modules/key_management/models/key_model.h"

namespace key_management {
class ProtoSchluessel;
}

namespace velmora {

// Key sets to and from the wire. The tenant always comes from the caller, never from the model.
class KeyManagementKeyMappers {
 public:
  static key_management::ProtoSchluessel toProtoSchluessel(const KeyModel& key, int64_t tenantId,
                                                           bool forceIdZero = false);
  static KeyModel fromProtoSchluessel(const key_management::ProtoSchluessel& proto);
};

}  // namespace velmora
