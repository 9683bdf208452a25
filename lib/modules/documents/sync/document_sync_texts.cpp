/*
 * Each function returns one user-visible message by passing localizedText its German, English,
 * French and Italian wordings, in that order, together with l10n. Where isTemplate is taken,
 * templates and documents get separate wordings.
 */
#include "modules/documents/sync/document_sync_texts.h"

#include "core/utils/localized_text.h"

namespace velmora {

// The template wording is chosen when isTemplate is set. Both branches pass the same four
// languages in the same order.
QString DocumentSyncTexts::couldNotOpen(const AppLocalizations& l10n, bool isTemplate) {
  if (isTemplate) {
    return localizedText(l10n, QStringLiteral("Vorlage konnte nicht geöffnet werden."),
                         QStringLiteral("The template could not be opened."),
                         QStringLiteral("Le modèle n’a pas pu être ouvert."),
                         QStringLiteral("Non è stato possibile aprire il modello."));
  }
  return localizedText(l10n, QStringLiteral("Dokument konnte nicht geöffnet werden."),
                       QStringLiteral("The document could not be opened."),
                       QStringLiteral("Le document n’a pas pu être ouvert."),
                       QStringLiteral("Non è stato possibile aprire il documento."));
}

// The file name is filled into %1 after the language is chosen, so every language shows the same
// name unchanged.
QString DocumentSyncTexts::noApplicationToOpen(const AppLocalizations& l10n, const QString& fileName) {
  return localizedText(l10n, QStringLiteral("Für „%1“ ist keine Anwendung zum Öffnen eingerichtet."),
                       QStringLiteral("No application is set up to open “%1”."),
                       QStringLiteral("Aucune application n’est configurée pour ouvrir « %1 »."),
                       QStringLiteral("Nessuna applicazione è configurata per aprire “%1”."))
      .arg(fileName);
}

// The German wording is the same as the failure message of the check before saving and
// kCheckFailed. This function gives the translated form.
QString DocumentSyncTexts::checkFailed(const AppLocalizations& l10n) {
  return localizedText(l10n, QStringLiteral("Dokument konnte vor dem Speichern nicht geprüft werden."),
                       QStringLiteral("The document could not be checked before saving."),
                       QStringLiteral("Le document n’a pas pu être vérifié avant l’enregistrement."),
                       QStringLiteral("Non è stato possibile verificare il documento prima del salvataggio."));
}

// Chosen by the save path both for the coordinator's own failure text and for an exception caught
// around the save.
QString DocumentSyncTexts::couldNotSave(const AppLocalizations& l10n, bool isTemplate) {
  if (isTemplate) {
    return localizedText(l10n, QStringLiteral("Vorlage konnte nicht gespeichert werden."),
                         QStringLiteral("The template could not be saved."),
                         QStringLiteral("Le modèle n’a pas pu être enregistré."),
                         QStringLiteral("Non è stato possibile salvare il modello."));
  }
  return localizedText(l10n, QStringLiteral("Dokument konnte nicht gespeichert werden."),
                       QStringLiteral("The document could not be saved."),
                       QStringLiteral("Le document n’a pas pu être enregistré."),
                       QStringLiteral("Non è stato possibile salvare il documento."));
}

// Shown after a local draft was dropped: the copy is gone, and the next open fetches the server's
// version.
QString DocumentSyncTexts::discarded(const AppLocalizations& l10n) {
  return localizedText(
      l10n, QStringLiteral("Lokaler Entwurf wurde verworfen. Die Server-Version wird beim nächsten Öffnen geladen."),
      QStringLiteral(
          "The local draft was discarded. The server version will be loaded the next time the document is opened."),
      QStringLiteral("Le brouillon local a été supprimé. La version du serveur sera chargée à la prochaine ouverture."),
      QStringLiteral("La bozza locale è stata eliminata. La versione del server verrà caricata alla prossima apertura."));
}

// Shown after a save that did not complete the edit. A completed edit gets the synchronised text
// instead.
QString DocumentSyncTexts::saved(const AppLocalizations& l10n, bool isTemplate) {
  if (isTemplate) {
    return localizedText(l10n, QStringLiteral("Vorlage wurde gespeichert."), QStringLiteral("The template was saved."),
                         QStringLiteral("Le modèle a été enregistré."), QStringLiteral("Il modello è stato salvato."));
  }
  return localizedText(l10n, QStringLiteral("Dokument wurde gespeichert."), QStringLiteral("The document was saved."),
                       QStringLiteral("Le document a été enregistré."),
                       QStringLiteral("Il documento è stato salvato."));
}

// Shown when a save completed the edit. For a template, that is also the point where its local
// copy is removed.
QString DocumentSyncTexts::synchronised(const AppLocalizations& l10n, bool isTemplate) {
  if (isTemplate) {
    return localizedText(l10n, QStringLiteral("Vorlage wurde synchronisiert."),
                         QStringLiteral("The template was synchronized."),
                         QStringLiteral("Le modèle a été synchronisé."),
                         QStringLiteral("Il modello è stato sincronizzato."));
  }
  return localizedText(l10n, QStringLiteral("Dokument wurde synchronisiert."),
                       QStringLiteral("The document was synchronized."),
                       QStringLiteral("Le document a été synchronisé."),
                       QStringLiteral("Il documento è stato sincronizzato."));
}

// Shown as an info, not an error, when no local folder exists for the document, or when looking it
// up failed.
QString DocumentSyncTexts::noLocalFile(const AppLocalizations& l10n) {
  return localizedText(l10n, QStringLiteral("Keine lokale Datei vorhanden."), QStringLiteral("No local file is available."),
                       QStringLiteral("Aucun fichier local n’est disponible."),
                       QStringLiteral("Non è disponibile alcun file locale."));
}

// Shown as an error when the file manager could not be asked to show the folder, or reported that
// it did not.
QString DocumentSyncTexts::folderNotOpened(const AppLocalizations& l10n) {
  return localizedText(l10n, QStringLiteral("Lokaler Ordner konnte nicht geöffnet werden."),
                       QStringLiteral("The local folder could not be opened."),
                       QStringLiteral("Le dossier local n’a pas pu être ouvert."),
                       QStringLiteral("Non è stato possibile aprire la cartella locale."));
}

// Shown when removing the document's local copy threw.
QString DocumentSyncTexts::copyNotRemoved(const AppLocalizations& l10n) {
  return localizedText(l10n, QStringLiteral("Die lokale Arbeitskopie konnte nicht entfernt werden."),
                       QStringLiteral("The local working copy could not be removed."),
                       QStringLiteral("La copie de travail locale n’a pas pu être supprimée."),
                       QStringLiteral("Non è stato possibile rimuovere la copia di lavoro locale."));
}

}  // namespace velmora
