#pragma once

#include "modules/key_management/models/key_receipt_template_model.h"

namespace key_management {
class ProtoKeyReceiptTemplate;
}

namespace velmora {

// The receipt template to and from the wire: empty values are absent in the model and absent
// parts are left empty on the wire; the five flags always travel.
class KeyReceiptTemplateMapper {
 public:
  static key_management::ProtoKeyReceiptTemplate toProto(const KeyReceiptTemplateModel& model);
  static KeyReceiptTemplateModel fromProto(const key_management::ProtoKeyReceiptTemplate& proto);
};

}  // namespace velmora
