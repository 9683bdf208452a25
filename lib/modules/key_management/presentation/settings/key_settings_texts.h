/*
 * Each function returns one fixed text through localizedText, whose four arguments are the German,
 * English, French and Italian forms in that order. The texts are built on each call and nothing is
 * cached. Screens call these functions instead of repeating the strings, so a shared button or
 * message reads the same everywhere.
 */
#pragma once
// Texts that several screens of the key-management settings share, in the table's language.

#include <QString>

#include "core/utils/localized_text.h"

namespace velmora::KeySettingsTexts {

inline QString save(const AppLocalizations& l10n) {
  return localizedText(l10n, "Speichern", "Save", "Enregistrer", "Salva");
}
inline QString cancel(const AppLocalizations& l10n) {
  return localizedText(l10n, "Abbrechen", "Cancel", "Annuler", "Annulla");
}
inline QString newEntry(const AppLocalizations& l10n) {
  return localizedText(l10n, "Neu", "New", "Nouveau", "Nuovo");
}
inline QString edit(const AppLocalizations& l10n) {
  return localizedText(l10n, "Bearbeiten", "Edit", "Modifier", "Modifica");
}
inline QString remove(const AppLocalizations& l10n) {
  return localizedText(l10n, "Löschen", "Delete", "Supprimer", "Elimina");
}
// Every prefix ends in a space (the French ones in space-colon-space), so the reason can be
// appended as it is: "Error: " followed by the reason.
inline QString errorPrefix(const AppLocalizations& l10n) {
  return localizedText(l10n, "Fehler: ", "Error: ", "Erreur : ", "Errore: ");
}
// Serves as the failedPrefix of reportKeySettingsChange, which puts the server's reason after it.
inline QString saveFailedPrefix(const AppLocalizations& l10n) {
  return localizedText(l10n, "Fehler beim Speichern: ", "Error while saving: ",
                       "Erreur lors de l'enregistrement : ", "Errore durante il salvataggio: ");
}
inline QString deleteFailedPrefix(const AppLocalizations& l10n) {
  return localizedText(l10n, "Fehler beim Löschen: ", "Error while deleting: ",
                       "Erreur lors de la suppression : ", "Errore durante l'eliminazione: ");
}
inline QString updateFailedPrefix(const AppLocalizations& l10n) {
  return localizedText(l10n, "Fehler beim Aktualisieren: ", "Error while updating: ",
                       "Erreur lors de la mise à jour : ", "Errore durante l'aggiornamento: ");
}

// The titles of the panel's tabs.
inline QString configurationTitle(const AppLocalizations& l10n) {
  // English and French spell this word alike, so the second and third arguments repeat.
  return localizedText(l10n, "Konfiguration", "Configuration", "Configuration", "Configurazione");
}
inline QString keyCategoriesTitle(const AppLocalizations& l10n) {
  return localizedText(l10n, "Schlüsselkategorien", "Key categories", "Catégories de clés",
                       "Categorie di chiavi");
}
inline QString usageTypesTitle(const AppLocalizations& l10n) {
  return localizedText(l10n, "Benutzungsarten", "Types of use", "Types d'utilisation", "Tipi di utilizzo");
}
inline QString exportTemplateTitle(const AppLocalizations& l10n) {
  return localizedText(l10n, "Exportvorlage", "Export template", "Modèle d'exportation",
                       "Modello di esportazione");
}

}  // namespace velmora::KeySettingsTexts
