#pragma once

#include "core.pb.h"
#include "core/models/field_conf_search_model.h"
#include "core/models/field_model.h"
#include "core/models/txt_model.h"
#include "core/models/view_field_model.h"

namespace velmora {

// Converts the master-data messages to records and back. The conversions back throw
// std::out_of_range when an id does not fit the message's 32-bit field.
class CoreMappers {
 public:
  static TxtModel mapProtoToTxt(const core::ProtoTxt& proto);
  static core::ProtoTxt mapTxtToProto(const TxtModel& model);
  static FieldModel mapField(const core::ProtoField& proto);
  static ViewFieldModel mapViewField(const core::ProtoViewField& proto);
  static FieldConfSearchModel mapFieldConfSearch(const core::ProtoFieldConfSearch& proto);
  static core::ProtoFieldConfSearch mapFieldConfSearchToProto(const FieldConfSearchModel& model);
};

}  // namespace velmora
