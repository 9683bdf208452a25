#pragma once

#include "core/models/field_model.h"
#include "core/models/view_field_model.h"
#include "modules/members/domain/view_field_config.h"

namespace velmora {

// A placed field of the tenant's view configuration together with the field it places.
struct ResolvedViewFieldModel {
  ViewFieldModel viewField;
  FieldModel field;

  // The placement's configuration, read from its document on every call.
  ViewFieldConfig config() const;
  bool isVisible() const { return !config().isHidden; }
  bool isCombo() const;
  bool isSeparator() const;

  bool operator==(const ResolvedViewFieldModel&) const = default;
};

}  // namespace velmora
