/*
 * Works out what kind of value a field's filter takes from the field's type name, and the key the
 * field is typed under in the search box. Both ignore letter case, so names can be passed as
 * stored.
 */
#include "modules/search/domain/search_field_type.h"

#include "modules/search/domain/search_text.h"

namespace velmora {

SearchFieldType searchFieldTypeOf(const QString& fieldTypeName) {
  const QString type = fieldTypeName.toLower();
  if (type == QLatin1String("date") || type == QLatin1String("datetime")) return SearchFieldType::date;
  if (type == QLatin1String("integer") || type == QLatin1String("double")) return SearchFieldType::number;
  if (type == QLatin1String("bool") || type == QLatin1String("check") || type == QLatin1String("toggle"))
    return SearchFieldType::yesNo;
  if (type == QLatin1String("combo") || type == QLatin1String("comboedit") ||
      type == QLatin1String("comboselectionedit"))
    return SearchFieldType::option;
  // Any name not listed above, including an empty one, falls back to text.
  return SearchFieldType::text;
}

QString searchKeyOf(const FieldModel& field) {
  return SearchText::trim(field.fieldSearchkeyLabel).toLower();
}

}  // namespace velmora
