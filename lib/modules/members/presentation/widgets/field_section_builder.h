#pragma once

#include <vector>

#include <QScrollArea>

#include "modules/members/helpers/person_field_generator.h"
#include "modules/members/presentation/widgets/field_builder.h"

namespace velmora {

// The narrow-window layout of configured fields: one scrolling column, gathered into expandable
// sections where separators divide it (only the first starts expanded).
class FieldSectionBuilder : public QScrollArea {
  Q_OBJECT
 public:
  FieldSectionBuilder(const std::vector<ResolvedViewFieldModel>& fields, const FieldValueMap& values,
                      const MemberTxtMap& txtMap, const AppLocalizations& l10n, QWidget* parent = nullptr);
};

}  // namespace velmora
