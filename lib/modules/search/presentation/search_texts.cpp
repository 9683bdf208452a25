/*
 * Builds the search screens' localized texts: pick chooses among four literal variants through
 * localizedText, and the labels, hints and headings are put together from such picks. Every method
 * also works without a table and then gives the German text.
 */
#include "modules/search/presentation/search_texts.h"

#include "core/utils/localized_text.h"
#include "modules/search/mappers/search_result_mapper.h"

namespace velmora {

QString SearchTexts::pick(const char* de, const char* en, const char* fr, const char* it) const {
  // Without a table, the German literal is returned directly. All literals are decoded as UTF-8,
  // so umlauts and typographic quotes come through intact.
  if (!l10n_) return QString::fromUtf8(de);
  return localizedText(*l10n_, QString::fromUtf8(de), QString::fromUtf8(en), QString::fromUtf8(fr),
                       QString::fromUtf8(it));
}

QString SearchTexts::categoryLabel(SearchCategory category) const {
  // With a table, the label comes from SearchResultMapper; the switch below only serves the
  // null-table case.
  if (l10n_) return SearchResultMapper::searchCategoryLabel(*l10n_, category);
  switch (category) {
    case SearchCategory::persons:
      return QStringLiteral("Mitglieder");
    case SearchCategory::events:
      return QStringLiteral("Events");
    case SearchCategory::documents:
      return QStringLiteral("Dokumente");
    case SearchCategory::all:
      break;
  }
  return QStringLiteral("Alle");
}

QString SearchTexts::boxHint(bool focused, std::optional<SearchCategory> category) const {
  // The shell's shortcut as the keyboard labels it (German keyboards write Ctrl as "Strg").
  if (!focused) return pick("Suchen (Strg+E)", "Search (Ctrl+E)", "Rechercher (Ctrl+E)", "Cerca (Ctrl+E)");
  // A missing category is treated like all and lists the three category labels.
  if (!category || *category == SearchCategory::all) {
    const QString labels = categoryLabel(SearchCategory::persons) + QStringLiteral(", ") +
                           categoryLabel(SearchCategory::events) + QStringLiteral(", ") +
                           categoryLabel(SearchCategory::documents);
    return pick("Nach ", "Search for ", "Rechercher ", "Cerca ") + labels +
           pick(" und mehr suchen", " and more", " et plus", " e altro");
  }
  const QString label = categoryLabel(*category);
  // Only German needs a trailing verb; the other languages end with the label.
  return pick("Nach ", "Search for ", "Rechercher ", "Cerca ") + label + pick(" suchen", "", "", "");
}

QString SearchTexts::resultsFor(const QString& term) const {
  // The quote marks follow each language's use: German „…“, English “…”, French « … » with inner
  // spaces, and Italian «…» without them.
  return pick("Suchergebnisse für „", "Search results for “", "Résultats de recherche pour « ",
              "Risultati di ricerca per «") +
         term + pick("“", "”", " »", "»");
}

QString SearchTexts::categoryFor(const QString& title, const QString& term) const {
  return title + pick(" für „", " for “", " pour « ", " per «") + term + pick("“", "”", " »", "»");
}

QString SearchTexts::sectionTitle(SearchCategory category) const {
  switch (category) {
    case SearchCategory::persons:
      return pick("Personen", "People", "Personnes", "Persone");
    case SearchCategory::documents:
      return pick("Dokumente", "Documents", "Documents", "Documenti");
    case SearchCategory::events:
      return pick("Termine", "Appointments", "Rendez-vous", "Appuntamenti");
    case SearchCategory::all:
      break;
  }
  return pick("Weitere Ergebnisse", "More results", "Autres résultats", "Altri risultati");
}

}  // namespace velmora
