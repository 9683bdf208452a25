/*
 * Answers questions about a placed field: its configuration comes from parsing the placement's XML
 * document, and its kind comes from the field's type name.
 */
#include "modules/members/models/resolved_view_field_model.h"

#include "modules/members/domain/view_field_config_parser.h"

namespace velmora {

ViewFieldConfig ResolvedViewFieldModel::config() const { return ViewFieldConfigParser::fromXml(viewField.viewfieldConf); }

// The type name is lower-cased first, so "Combo" and "COMBO" count too.
bool ResolvedViewFieldModel::isCombo() const { return field.fieldTypeName.toLower() == QLatin1String("combo"); }

bool ResolvedViewFieldModel::isSeparator() const {
  return field.fieldTypeName.toLower() == QLatin1String("separator");
}

}  // namespace velmora
