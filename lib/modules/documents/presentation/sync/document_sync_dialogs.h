#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "modules/documents/models/document_conflict_choice.h"
#include "modules/documents/sync/document_sync_choices.h"

class QWidget;

namespace velmora {

class AppLocalizations;

// The open-conflict dialog: "Abbrechen", "Lokal behalten", "Server-Version übernehmen" and the
// filled "Meine Version hochladen". None when dismissed.
QCoro::Task<std::optional<DocumentConflictChoice>> showConflictDialogWhenOpenDocument(QWidget* context,
                                                                                      const AppLocalizations& l10n);
// The save dialog: "Später" (keepDraft) and the filled "Jetzt überschreiben" (uploadLocal).
QCoro::Task<std::optional<DocumentConflictChoice>> showDocumentSaveDialog(QWidget* context,
                                                                          const AppLocalizations& l10n,
                                                                          std::optional<QString> lastEditorName);

struct DocumentSyncOverviewConfirmationDialogs {
  // uploadLocal: "Server-Version überschreiben?"; useServer: "Server-Version übernehmen?".
  static QCoro::Task<bool> showSyncConfirmDialog(QWidget* context, const AppLocalizations& l10n,
                                                 DocumentConflictChoice choice, std::optional<QString> lastEditor);
  static QCoro::Task<bool> showFinishWorkDialog(QWidget* context, const AppLocalizations& l10n);
  static QCoro::Task<void> showFailedDialog(QWidget* context, const AppLocalizations& l10n, QString documentName);
};

// The questions of the working copies answered by these dialogs, shown over `context`.
class DocumentSyncDialogChoices final : public DocumentSyncChoices {
 public:
  // `shown`, when given, tells whether what the dialogs speak of is still in front of the user (the
  // parish has not been switched meanwhile); a failure that arrives later is then not reported.
  DocumentSyncDialogChoices(QWidget* context, std::function<const AppLocalizations&()> texts,
                            std::function<bool()> shown = {});

  QCoro::Task<std::optional<DocumentConflictChoice>> chooseWhenOpening(DocumentModel document) override;
  QCoro::Task<std::optional<DocumentConflictChoice>> chooseWhenSaving(DocumentModel document,
                                                                      std::optional<QString> lastEditorName) override;
  QCoro::Task<bool> confirmSync(DocumentSyncItem item, DocumentConflictChoice choice) override;
  QCoro::Task<bool> confirmFinishWork(DocumentSyncItem item) override;
  QCoro::Task<void> showSyncFailed(QString documentName) override;

 private:
  QPointer<QWidget> context_;
  std::function<const AppLocalizations&()> texts_;
  std::function<bool()> shown_;
};

}  // namespace velmora
