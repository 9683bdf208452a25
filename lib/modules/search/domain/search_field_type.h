#pragma once

#include <QString>

#include "core/models/field_model.h"

namespace velmora {

// How a filter field's value is typed, told by the field's type name (any letter case).
enum class SearchFieldType {
  text,    // every type not named below
  date,    // "date", "datetime"
  number,  // "integer", "double"
  yesNo,   // "bool", "check", "toggle"
  option,  // "combo", "comboedit", "comboselectionedit": an entry of the field's code table
};

SearchFieldType searchFieldTypeOf(const QString& fieldTypeName);
inline SearchFieldType searchFieldTypeOf(const FieldModel& field) {
  return searchFieldTypeOf(field.fieldTypeName);
}

// The key a field is written with in the search text: its search key label trimmed and
// lower-cased; empty when the field has none.
QString searchKeyOf(const FieldModel& field);

}  // namespace velmora
