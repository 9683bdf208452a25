/*
 * Each function returns one fixed text of the events screens in the language chosen by
 * `localizedText` from the given localizations. The four arguments are the German, English, French
 * and Italian forms, in that order. The functions keep no state and can be called in any order.
 * The texts are built anew on every call, so a change of language shows at the next call.
 */
#include "modules/events/presentation/events_texts.h"

#include "core/utils/localized_text.h"

namespace velmora::events_texts {

QString loadFailed(const AppLocalizations& l10n) {
  // The text of the events page's load-failure panel.
  return localizedText(l10n, "Die Events konnten nicht geladen werden.", "Events could not be loaded.",
                       "Les événements n’ont pas pu être chargés.",
                       "Non è stato possibile caricare gli eventi.");
}
QString addOverlayTitle(const AppLocalizations& l10n) {
  return localizedText(l10n, "Overlay hinzufügen", "Add overlay", "Ajouter un calque",
                       "Aggiungi sovrapposizione");
}
QString editOverlayTitle(const AppLocalizations& l10n) {
  return localizedText(l10n, "Overlay bearbeiten", "Edit overlay", "Modifier le calque",
                       "Modifica sovrapposizione");
}
QString overlayNameLabel(const AppLocalizations& l10n) {
  return localizedText(l10n, "Overlay-Name", "Overlay name", "Nom du calque", "Nome sovrapposizione");
}
QString deleteOverlayTitle(const AppLocalizations& l10n) {
  return localizedText(l10n, "Overlay löschen?", "Delete overlay?", "Supprimer le calque ?",
                       "Eliminare la sovrapposizione?");
}
// The language is chosen first and `%1` is filled in afterwards, so every translation must keep
// the `%1` placeholder.
QString deleteOverlayMessage(const AppLocalizations& l10n, const QString& overlayName) {
  return localizedText(l10n, "Soll das Overlay \"%1\" wirklich gelöscht werden?",
                       "Do you really want to delete the \"%1\" overlay?",
                       "Voulez-vous vraiment supprimer le calque \"%1\" ?",
                       "Vuoi davvero eliminare la sovrapposizione \"%1\"?")
      .arg(overlayName);
}
// Save, update and delete of an overlay each have their own failure text.
QString overlaySaveFailed(const AppLocalizations& l10n) {
  return localizedText(l10n, "Das Overlay konnte nicht gespeichert werden.",
                       "The overlay could not be saved.", "Le calque n’a pas pu être enregistré.",
                       "Non è stato possibile salvare la sovrapposizione.");
}
QString overlayUpdateFailed(const AppLocalizations& l10n) {
  return localizedText(l10n, "Das Overlay konnte nicht aktualisiert werden.",
                       "The overlay could not be updated.", "Le calque n’a pas pu être actualisé.",
                       "Non è stato possibile aggiornare la sovrapposizione.");
}
QString overlayDeleteFailed(const AppLocalizations& l10n) {
  return localizedText(l10n, "Das Overlay konnte nicht gelöscht werden.", "The overlay could not be deleted.",
                       "Le calque n’a pas pu être supprimé.",
                       "Non è stato possibile eliminare la sovrapposizione.");
}
// Button labels shared by the overlay dialogs.
QString deleteLabel(const AppLocalizations& l10n) {
  return localizedText(l10n, "Löschen", "Delete", "Supprimer", "Elimina");
}
QString cancelLabel(const AppLocalizations& l10n) {
  return localizedText(l10n, "Abbrechen", "Cancel", "Annuler", "Annulla");
}
// Stands for "no overlay chosen", as the dropdown's fixed first entry.
QString overlayNone(const AppLocalizations& l10n) {
  return localizedText(l10n, "Überlagern", "Overlay", "Superposer", "Sovrapporre");
}
// The texts from here down to the dropdown label name the actions of the drawer's command bar.
QString addOverlayAction(const AppLocalizations& l10n) {
  return localizedText(l10n, "Hinzufügen", "Add", "Ajouter", "Aggiungi");
}
QString updateOverlayAction(const AppLocalizations& l10n) {
  return localizedText(l10n, "Aktualisieren", "Refresh", "Actualiser", "Aggiorna");
}
QString overlaySwitchAction(const AppLocalizations& l10n) {
  return localizedText(l10n, "Anzeigen", "Show", "Afficher", "Mostra");
}
QString overlayDropdownAction(const AppLocalizations& l10n) {
  return localizedText(l10n, "Overlay auswählen", "Select overlay", "Sélectionner un calque",
                       "Seleziona sovrapposizione");
}

// The texts from here on label the calendar page's command bar.
QString newAppointment(const AppLocalizations& l10n) {
  return localizedText(l10n, "Neuer Termin", "New appointment", "Nouveau rendez-vous", "Nuovo appuntamento");
}
QString today(const AppLocalizations& l10n) {
  return localizedText(l10n, "Heute", "Today", "Aujourd’hui", "Oggi");
}
// The previous and next labels stay on their actions even though the bar does not show them as
// text.
QString previous(const AppLocalizations& l10n) {
  return localizedText(l10n, "Zurück", "Previous", "Précédent", "Indietro");
}
QString next(const AppLocalizations& l10n) {
  return localizedText(l10n, "Vor", "Next", "Suivant", "Avanti");
}
QString calendarView(const AppLocalizations& l10n) {
  return localizedText(l10n, "Ansicht", "View", "Vue", "Vista");
}

}  // namespace velmora::events_texts
