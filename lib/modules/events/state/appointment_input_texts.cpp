/*
 * Localized texts for the appointment editor. Each function passes German, English, French and
 * Italian variants of one message or label to localizedText, which picks one according to l10n.
 * Texts with a %1 placeholder fill it with QString::arg after that choice, so every language
 * receives the same argument.
 */
#include "modules/events/state/appointment_input_texts.h"

#include "core/utils/localized_text.h"

namespace velmora::appointment_input_texts {

// Thrown by AppointmentInputNotifier::build as the load error when the stored appointment or the
// booking-kind texts cannot be found.
QString loadFailed(const AppLocalizations& l10n) {
  return localizedText(l10n, "Der Termin konnte nicht geladen werden.",
                       "The appointment could not be loaded.", "Le rendez-vous n’a pas pu être chargé.",
                       "Non è stato possibile caricare l’appuntamento.");
}
// Recorded by saveAppointment for an incomplete form and for a backend failure.
QString saveFailed(const AppLocalizations& l10n) {
  return localizedText(l10n, "Der Termin konnte nicht gespeichert werden.",
                       "The appointment could not be saved.", "Le rendez-vous n’a pas pu être enregistré.",
                       "Non è stato possibile salvare l’appuntamento.");
}
// Shown by deleteAppointment when the backend refuses or the stored record is missing.
QString deleteFailed(const AppLocalizations& l10n) {
  return localizedText(l10n, "Der Termin konnte nicht gelöscht werden.",
                       "The appointment could not be deleted.", "Le rendez-vous n’a pas pu être supprimé.",
                       "Non è stato possibile eliminare l’appuntamento.");
}
// Shown through the error bus when isValidAppointmentPeriod rejects the period before a save.
QString endBeforeStart(const AppLocalizations& l10n) {
  return localizedText(l10n, "Das Ende darf nicht vor dem Beginn liegen.",
                       "The end must not be before the start.", "La fin ne doit pas précéder le début.",
                       "La fine non può precedere l’inizio.");
}
// The German variants here and in enterTitleWarning use the formal "Sie", while availabilityFailed
// and roomOccupiedMessage address the user informally.
QString selectRoomWarning(const AppLocalizations& l10n) {
  return localizedText(l10n, "Bitte wählen Sie einen Raum aus.", "Select a room.", "Sélectionnez une salle.",
                       "Seleziona una sala.");
}
QString enterTitleWarning(const AppLocalizations& l10n) {
  return localizedText(l10n, "Bitte geben Sie einen Titel ein.", "Enter a title.", "Saisissez un titre.",
                       "Inserisci un titolo.");
}
// Asks the user to save again, so it is worded for a check that runs as part of saving.
QString availabilityFailed(const AppLocalizations& l10n) {
  return localizedText(
      l10n, "Die Raumbelegung konnte nicht geprüft werden. Bitte versuche erneut zu speichern.",
      "Room availability could not be checked. Please try saving again.",
      "La disponibilité de la salle n’a pas pu être vérifiée. Veuillez réessayer d’enregistrer.",
      "Non è stato possibile verificare la disponibilità della sala. Riprova a salvare.");
}
// This and requestWord are the kind words that roomEntryText appends in parentheses, for example
// "Hall (Reserved)".
QString reservationWord(const AppLocalizations& l10n) {
  return localizedText(l10n, "Reserviert", "Reserved", "Réservé", "Riservato");
}
QString requestWord(const AppLocalizations& l10n) {
  return localizedText(l10n, "Anfrage", "Request", "Demande", "Richiesta");
}
QString roomOccupiedTitle(const AppLocalizations& l10n) {
  return localizedText(l10n, "Raum bereits belegt", "Room already occupied", "Salle déjà occupée",
                       "Sala già occupata");
}
// %1 receives the room name. The quote marks differ per language: German „“, English “”, French «
// » with spaces, Italian «».
QString roomOccupiedMessage(const AppLocalizations& l10n, const QString& name) {
  return localizedText(
             l10n,
             "Der Raum „%1“ ist im gewählten Zeitraum bereits belegt. Möchtest du einen anderen Raum "
             "auswählen oder den Termin trotzdem erstellen?",
             "The room “%1” is already occupied during the selected period. Would you like to choose "
             "another room or create the appointment anyway?",
             "La salle « %1 » est déjà occupée pendant la période choisie. Souhaitez-vous choisir une "
             "autre salle ou créer le rendez-vous malgré tout ?",
             "La sala «%1» è già occupata nel periodo selezionato. Vuoi scegliere un’altra sala o creare "
             "comunque l’appuntamento?")
      .arg(name);
}
// This and createAnyway word the two answers that roomOccupiedMessage offers: choose another room
// or create the appointment anyway.
QString backToRoomSelection(const AppLocalizations& l10n) {
  return localizedText(l10n, "Zurück zur Raumauswahl", "Back to room selection",
                       "Retour au choix de la salle", "Torna alla scelta della sala");
}
QString createAnyway(const AppLocalizations& l10n) {
  return localizedText(l10n, "Trotzdem erstellen", "Create anyway", "Créer malgré tout", "Crea comunque");
}
// Same four texts as roomLabel.
QString roomWord(const AppLocalizations& l10n) {
  return localizedText(l10n, "Raum", "Room", "Salle", "Sala");
}
QString deleteTitle(const AppLocalizations& l10n) {
  return localizedText(l10n, "Termin löschen?", "Delete appointment?", "Supprimer le rendez-vous ?",
                       "Eliminare l’appuntamento?");
}
// %1 receives the appointment title inside straight double quotes; the French variant pads it with
// spaces.
QString deleteMessage(const AppLocalizations& l10n, const QString& title) {
  return localizedText(l10n, "Soll der Termin \"%1\" wirklich gelöscht werden?",
                       "Do you really want to delete the appointment \"%1\"?",
                       "Voulez-vous vraiment supprimer le rendez-vous \" %1 \" ?",
                       "Vuoi davvero eliminare l’appuntamento \"%1\"?")
      .arg(title);
}
QString deleteLabel(const AppLocalizations& l10n) {
  return localizedText(l10n, "Löschen", "Delete", "Supprimer", "Elimina");
}
QString cancelLabel(const AppLocalizations& l10n) {
  return localizedText(l10n, "Abbrechen", "Cancel", "Annuler", "Annulla");
}
QString saveLabel(const AppLocalizations& l10n) {
  return localizedText(l10n, "Speichern", "Save", "Enregistrer", "Salva");
}
QString retryLabel(const AppLocalizations& l10n) {
  return localizedText(l10n, "Erneut versuchen", "Retry", "Réessayer", "Riprova");
}
QString closeTooltip(const AppLocalizations& l10n) {
  return localizedText(l10n, "Schließen", "Close", "Fermer", "Chiudi");
}
QString pageTitle(const AppLocalizations& l10n) {
  return localizedText(l10n, "Termin erstellen oder bearbeiten", "Create or edit appointment",
                       "Créer ou modifier un rendez-vous", "Crea o modifica appuntamento");
}
QString appointmentTab(const AppLocalizations& l10n) {
  return localizedText(l10n, "Termin", "Appointment", "Rendez-vous", "Appuntamento");
}
QString detailTab(const AppLocalizations& l10n) {
  return localizedText(l10n, "Detailansicht", "Detail view", "Vue détaillée", "Vista dettagliata");
}
QString titleLabel(const AppLocalizations& l10n) {
  return localizedText(l10n, "Titel", "Title", "Titre", "Titolo");
}
QString titleHint(const AppLocalizations& l10n) {
  return localizedText(l10n, "Geben Sie dem Termin einen Titel", "Give the appointment a title",
                       "Donnez un titre au rendez-vous", "Assegna un titolo all’appuntamento");
}
QString roomLabel(const AppLocalizations& l10n) {
  return localizedText(l10n, "Raum", "Room", "Salle", "Sala");
}
QString roomPlaceholder(const AppLocalizations& l10n) {
  return localizedText(l10n, "Bitte einen Raum auswählen", "Select a room", "Sélectionner une salle",
                       "Seleziona una sala");
}
QString allDayLabel(const AppLocalizations& l10n) {
  return localizedText(l10n, "Ganztägig", "All day", "Toute la journée", "Tutto il giorno");
}
QString startDateLabel(const AppLocalizations& l10n) {
  return localizedText(l10n, "Startdatum", "Start date", "Date de début", "Data di inizio");
}
QString startTimeLabel(const AppLocalizations& l10n) {
  return localizedText(l10n, "Startzeit", "Start time", "Heure de début", "Ora di inizio");
}
QString endDateLabel(const AppLocalizations& l10n) {
  return localizedText(l10n, "Enddatum", "End date", "Date de fin", "Data di fine");
}
QString endTimeLabel(const AppLocalizations& l10n) {
  return localizedText(l10n, "Endzeit", "End time", "Heure de fin", "Ora di fine");
}
QString descriptionLabel(const AppLocalizations& l10n) {
  return localizedText(l10n, "Beschreibung", "Description", "Description", "Descrizione");
}
// Marks the series details as read-only. The state takes recurrenceRule from the stored record,
// and no update method writes it.
QString seriesInformation(const AppLocalizations& l10n) {
  return localizedText(l10n, "Informationen zur Terminserie (nur lesen)",
                       "Appointment series information (read-only)",
                       "Informations sur la série de rendez-vous (lecture seule)",
                       "Informazioni sulla serie di appuntamenti (sola lettura)");
}
QString yesLabel(const AppLocalizations& l10n) {
  return localizedText(l10n, "Ja", "Yes", "Oui", "Sì");
}
// English and Italian share "No".
QString noLabel(const AppLocalizations& l10n) {
  return localizedText(l10n, "Nein", "No", "Non", "No");
}
QString noWebLink(const AppLocalizations& l10n) {
  return localizedText(l10n, "Für diesen Termin ist noch kein Web-Link verfügbar.",
                       "No web link is available for this appointment yet.",
                       "Aucun lien web n’est encore disponible pour ce rendez-vous.",
                       "Non è ancora disponibile un link web per questo appuntamento.");
}
QString linkFailed(const AppLocalizations& l10n) {
  return localizedText(l10n, "Der Termin-Link konnte nicht geöffnet werden.",
                       "The appointment link could not be opened.",
                       "Le lien du rendez-vous n’a pas pu être ouvert.",
                       "Non è stato possibile aprire il link dell’appuntamento.");
}
QString detailNotSupported(const AppLocalizations& l10n) {
  return localizedText(l10n, "Die Detailansicht wird auf dieser Plattform nicht unterstützt.",
                       "The detail view is not supported on this platform.",
                       "La vue détaillée n’est pas prise en charge sur cette plateforme.",
                       "La vista dettagliata non è supportata su questa piattaforma.");
}

QString openLinkTitle(const AppLocalizations& l10n) {
  return localizedText(l10n, "Link im Browser öffnen?", "Open link in browser?",
                       "Ouvrir le lien dans le navigateur ?", "Aprire il link nel browser?");
}
// %1 receives the address, quoted per language as in roomOccupiedMessage.
QString openLinkMessage(const AppLocalizations& l10n, const QString& address) {
  return localizedText(l10n, "Die Seite verweist auf „%1“. Soll diese Adresse im Browser geöffnet werden?",
                       "The page links to “%1”. Open this address in your browser?",
                       "La page renvoie vers « %1 ». Ouvrir cette adresse dans votre navigateur ?",
                       "La pagina rimanda a «%1». Aprire questo indirizzo nel browser?")
      .arg(address);
}
QString openLinkLabel(const AppLocalizations& l10n) {
  return localizedText(l10n, "Im Browser öffnen", "Open in browser", "Ouvrir dans le navigateur", "Apri nel browser");
}
QString refusedLinkTitle(const AppLocalizations& l10n) {
  return localizedText(l10n, "Link kann nicht geöffnet werden", "Link cannot be opened",
                       "Impossible d’ouvrir le lien", "Impossibile aprire il link");
}
// Same quoting as openLinkMessage, but it says the address cannot be opened here instead of
// offering the browser.
QString refusedLinkMessage(const AppLocalizations& l10n, const QString& address) {
  return localizedText(l10n, "Die Seite verweist auf „%1“. Diese Adresse kann hier nicht geöffnet werden.",
                       "The page links to “%1”. This address cannot be opened here.",
                       "La page renvoie vers « %1 ». Cette adresse ne peut pas être ouverte ici.",
                       "La pagina rimanda a «%1». Questo indirizzo non può essere aperto qui.")
      .arg(address);
}
// Identical in all four languages, yet it goes through localizedText like the rest.
QString okLabel(const AppLocalizations& l10n) {
  return localizedText(l10n, "OK", "OK", "OK", "OK");
}

}  // namespace velmora::appointment_input_texts
