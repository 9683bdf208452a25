#pragma once

#include <QString>

#include "core/generated/app_localizations.h"
#include "core/models/field_model.h"
#include "core/results/search_category.h"

namespace velmora {

// Maps the tenant's data to the search: which category a field belongs to, and the labels of the
// categories in the user's language.
class SearchResultMapper {
 public:
  // By the field's module name (trimmed, any letter case): member and household names and the
  // empty name are persons, document names documents, event and appointment names events;
  // anything else counts as persons.
  static SearchCategory mapFieldToSearchCategory(const FieldModel& field);

  static QString searchCategoryLabel(const AppLocalizations& l10n, SearchCategory category);
  // The category whose label in the table's language equals `label`; `all` for any other text.
  static SearchCategory searchCategoryFromLabel(const AppLocalizations& l10n, const QString& label);
};

}  // namespace velmora
