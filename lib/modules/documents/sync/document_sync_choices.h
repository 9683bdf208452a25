#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <functional>
#include <optional>

#include "modules/documents/models/document_conflict_choice.h"
#include "modules/documents/models/document_model.h"
#include "modules/documents/models/document_sync_models.h"

namespace velmora {

// The questions the working copies put to the user. The application answers them with dialogs
// (presentation/), tests with scripted answers; none means the question was dismissed.
class DocumentSyncChoices {
 public:
  virtual ~DocumentSyncChoices() = default;
  // The copy and the server version both changed since the copy was made.
  virtual QCoro::Task<std::optional<DocumentConflictChoice>> chooseWhenOpening(DocumentModel document) = 0;
  // A save whose server version changed, or was last changed by someone else.
  virtual QCoro::Task<std::optional<DocumentConflictChoice>> chooseWhenSaving(
      DocumentModel document, std::optional<QString> lastEditorName) = 0;
  // The overview's "Lokal hochladen" (uploadLocal) and "Server übernehmen" (useServer).
  virtual QCoro::Task<bool> confirmSync(DocumentSyncItem item, DocumentConflictChoice choice) = 0;
  // "Arbeit beenden" of a copy that is not synchronised.
  virtual QCoro::Task<bool> confirmFinishWork(DocumentSyncItem item) = 0;
  virtual QCoro::Task<void> showSyncFailed(QString documentName) = 0;
};

// Where one working-copy action reports: in-app messages (info and error) as the shell shows them,
// and whether the parish the action was started in is still the one in front of the user. Once it
// is not, the action goes on for its parish but asks nothing and opens no file (its messages are
// quiet by themselves).
struct DocumentSyncMessages {
  std::function<void(const QString&)> info;
  std::function<void(const QString&)> error;
  // Unset: always in front of the user.
  std::function<bool()> shown;
  // The bytes of the document's download so far and its announced length (-1 when unknown);
  // unset: the download is not shown.
  std::function<void(qint64 received, qint64 total)> progress;

  bool stillShown() const { return !shown || shown(); }
};

}  // namespace velmora
