#pragma once

#include <QString>

namespace velmora {

class AppLocalizations;

// The user-visible texts of the working copies, in the table's language (German otherwise).
struct DocumentSyncTexts {
  static QString couldNotOpen(const AppLocalizations& l10n, bool isTemplate);
  // The system has no application that opens the file (named by its file name).
  static QString noApplicationToOpen(const AppLocalizations& l10n, const QString& fileName);
  static QString checkFailed(const AppLocalizations& l10n);
  static QString couldNotSave(const AppLocalizations& l10n, bool isTemplate);
  static QString discarded(const AppLocalizations& l10n);
  static QString saved(const AppLocalizations& l10n, bool isTemplate);
  static QString synchronised(const AppLocalizations& l10n, bool isTemplate);
  static QString noLocalFile(const AppLocalizations& l10n);
  static QString folderNotOpened(const AppLocalizations& l10n);
  static QString copyNotRemoved(const AppLocalizations& l10n);

  // Failure texts of the sync results (German only, never shown by the save path).
  inline static const QString kUploadDeferred = QStringLiteral("Upload wurde auf später verschoben.");
  inline static const QString kDraftDiscarded = QStringLiteral("Lokaler Entwurf verworfen.");
  inline static const QString kNoAction = QStringLiteral("Keine Aktion ausgeführt.");
  inline static const QString kCheckFailed = QStringLiteral("Dokument konnte vor dem Speichern nicht geprüft werden.");
};

}  // namespace velmora
