#pragma once

#include <cstdint>

#include <QString>

namespace velmora {

// One configurable field of the tenant's data model.
struct FieldModel {
  int64_t id = 0;
  QString fieldSys;
  QString fieldLabel;
  QString fieldTypeName;
  QString fieldSearchkeyLabel;
  QString fieldModulSysname;
  bool fieldSearchable = false;

  bool operator==(const FieldModel&) const = default;
};

}  // namespace velmora
