/*
 * Declares SearchTexts, a small value type that keeps a non-owning pointer to the localization
 * table and returns each search text as a pick among four languages. Most texts are inline
 * one-liners over pick, while the composed ones (category labels, the box hint, the result
 * headings and the section titles) live in the source file. A null table is allowed and yields
 * German throughout. A non-null table must outlive the object, since only its address is kept.
 */
#pragma once

#include <QString>

#include "core/generated/app_localizations.h"
#include "core/results/search_category.h"

namespace velmora {

// The search screens' texts in the table's language (German without a table).
class SearchTexts {
 public:
  // Only the pointer is stored; null is valid.
  explicit SearchTexts(const AppLocalizations* l10n) : l10n_(l10n) {}

  // Public, so callers can add their own four-language texts; the arguments are read as UTF-8 and
  // must come in the order de, en, fr, it.
  QString pick(const char* de, const char* en, const char* fr, const char* it) const;

  // Without a table, persons are called "Mitglieder" here, while sectionTitle calls them
  // "Personen".
  QString categoryLabel(SearchCategory category) const;
  // The hint of the box: with focus and no category "Nach Mitglieder, Events, Dokumente und mehr
  // suchen", with focus and a category "Nach <label> suchen", otherwise "Suchen (Strg+E)".
  QString boxHint(bool focused, std::optional<SearchCategory> category) const;
  QString searchLabel() const { return pick("Suche", "Search", "Recherche", "Ricerca"); }
  QString filterTooltip() const { return pick("Filter", "Filter", "Filtre", "Filtro"); }
  QString runTooltip() const {
    return pick("Suche ausführen", "Run search", "Lancer la recherche", "Esegui la ricerca");
  }
  QString resetTooltip() const {
    return pick("Suche zurücksetzen", "Reset search", "Réinitialiser la recherche", "Reimposta la ricerca");
  }
  QString loadFailed() const {
    return pick("Fehler beim Laden", "Failed to load", "Erreur de chargement", "Errore di caricamento");
  }
  // Ends with the separator (in French a space before the colon), so callers append the failure
  // text directly.
  QString loadFailedPrefix() const {
    return pick(
        "Fehler beim Laden: ", "Failed to load: ", "Erreur de chargement : ", "Errore di caricamento: ");
  }
  QString noResults() const {
    return pick("Keine Ergebnisse", "No results", "Aucun résultat", "Nessun risultato");
  }
  QString topResults() const {
    return pick("Top Ergebnisse", "Top results", "Meilleurs résultats", "Risultati principali");
  }
  QString recentSearches() const {
    return pick("Letzte Suchen", "Recent searches", "Recherches récentes", "Ricerche recenti");
  }
  QString all() const { return pick("Alle", "All", "Tous", "Tutti"); }
  QString removeOption() const {
    return pick("Option entfernen", "Remove option", "Supprimer l’option", "Rimuovi opzione");
  }
  QString fileContents() const {
    return pick("Suche nach Inhalt", "Search file contents", "Rechercher dans le contenu",
                "Cerca nel contenuto");
  }
  QString contains() const { return pick("Enthält", "Contains", "Contient", "Contiene"); }
  QString notContains() const {
    return pick("Enthält nicht", "Does not contain", "Ne contient pas", "Non contiene");
  }
  QString addMoreOptions() const {
    return pick("Weitere Optionen hinzufügen", "Add more options", "Ajouter d’autres options",
                "Aggiungi altre opzioni");
  }
  QString noFurtherFields() const {
    return pick("Keine weiteren Felder verfügbar", "No further fields available",
                "Aucun autre champ disponible", "Nessun altro campo disponibile");
  }
  QString saveOptions() const {
    return pick("Optionen speichern", "Save options", "Enregistrer les options", "Salva opzioni");
  }
  QString searchButton() const { return pick("Suchen", "Search", "Rechercher", "Cerca"); }
  // "TXT" stays the same in every language.
  QString noTxtKind() const {
    return pick("Keine TXT-Art definiert", "No TXT type defined", "Aucun type TXT défini",
                "Nessun tipo TXT definito");
  }
  // Three ASCII dots, not an ellipsis character.
  QString valuesLoading() const {
    return pick("Wird geladen...", "Loading...", "Chargement...", "Caricamento...");
  }
  QString valuesFailed() const {
    return pick("Werte konnten nicht geladen werden", "Values could not be loaded",
                "Les valeurs n’ont pas pu être chargées", "Non è stato possibile caricare i valori");
  }
  QString noValues() const {
    return pick("Keine Werte verfügbar", "No values available", "Aucune valeur disponible",
                "Nessun valore disponibile");
  }
  // The result page.
  QString missingTenant() const {
    return pick("Die Mandanten-ID fehlt für die Suche.", "The tenant ID is missing for the search.",
                "L’identifiant du mandant manque pour la recherche.",
                "L’ID del mandante manca per la ricerca.");
  }
  QString generalSearch() const {
    return pick("Allgemeine Suche", "General search", "Recherche générale", "Ricerca generale");
  }
  // Each language names the key in its own word (Enter, Entrée, Invio).
  QString generalSearchHint() const {
    return pick("Geben Sie einen Suchbegriff ein und bestätigen Sie mit Enter.",
                "Enter a search term and confirm with Enter.",
                "Saisissez un terme de recherche et confirmez avec Entrée.",
                "Inserisci un termine di ricerca e conferma con Invio.");
  }
  QString noDocumentContent() const {
    return pick("Kein passender Dokumentinhalt gefunden.", "No matching document content found.",
                "Aucun contenu de document correspondant trouvé.",
                "Nessun contenuto corrispondente trovato nei documenti.");
  }
  QString tryAnotherKeyword() const {
    return pick("Probieren Sie ein anderes Schlüsselwort aus.", "Try a different keyword.",
                "Essayez un autre mot-clé.", "Prova con un’altra parola chiave.");
  }
  // "Suchergebnisse für „term“"
  QString resultsFor(const QString& term) const;
  // "<title> für „term“"
  QString categoryFor(const QString& title, const QString& term) const;
  // The section titles of the result page.
  QString sectionTitle(SearchCategory category) const;

 private:
  // Non-owning and possibly null; when null, pick and categoryLabel give German.
  const AppLocalizations* l10n_;
};

}  // namespace velmora
