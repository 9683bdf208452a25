/*
 * Turns a field's module name into a search category, and moves between categories and their
 * labels in the user's language. The label is the only way back to a category:
 * searchCategoryFromLabel rebuilds each label with the same localizations and compares the text.
 */
#include "modules/search/mappers/search_result_mapper.h"

#include "core/utils/localized_text.h"
#include "modules/search/domain/search_text.h"

namespace velmora {

SearchCategory SearchResultMapper::mapFieldToSearchCategory(const FieldModel& field) {
  // The name is trimmed with the search white space and lower-cased, so " Docs " and "DOCUMENTS"
  // both map to documents.
  const QString module = SearchText::trim(field.fieldModulSysname).toLower();
  if (module == QLatin1String("document") || module == QLatin1String("documents") ||
      module == QLatin1String("doc") || module == QLatin1String("docs")) {
    return SearchCategory::documents;
  }
  if (module == QLatin1String("event") || module == QLatin1String("events") ||
      module == QLatin1String("termin") || module == QLatin1String("termine")) {
    return SearchCategory::events;
  }
  // "", "person", "persons", "member", "members", "bw", "hh" and every unknown module.
  return SearchCategory::persons;
}

QString SearchResultMapper::searchCategoryLabel(const AppLocalizations& l10n, SearchCategory category) {
  switch (category) {
    case SearchCategory::persons:
      return localizedText(l10n, QStringLiteral("Mitglieder"), QStringLiteral("Members"),
                           QStringLiteral("Membres"), QStringLiteral("Membri"));
    case SearchCategory::events:
      return localizedText(l10n, QStringLiteral("Events"), QStringLiteral("Events"),
                           QStringLiteral("Événements"), QStringLiteral("Eventi"));
    case SearchCategory::documents:
      return localizedText(l10n, QStringLiteral("Dokumente"), QStringLiteral("Documents"),
                           QStringLiteral("Documents"), QStringLiteral("Documenti"));
    case SearchCategory::all:
      break;
  }
  // The label of `all`, which the switch breaks out to.
  return localizedText(l10n, QStringLiteral("Alle"), QStringLiteral("All"), QStringLiteral("Tous"),
                       QStringLiteral("Tutti"));
}

SearchCategory SearchResultMapper::searchCategoryFromLabel(const AppLocalizations& l10n,
                                                           const QString& label) {
  // Only the three concrete categories are tried. The label of `all` and any unknown text both
  // fall through to `all`, so no separate check for it is needed.
  for (const auto category : {SearchCategory::persons, SearchCategory::events, SearchCategory::documents}) {
    if (label == searchCategoryLabel(l10n, category)) return category;
  }
  return SearchCategory::all;
}

}  // namespace velmora
