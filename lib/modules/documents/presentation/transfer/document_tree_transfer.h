#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>

#include <qcoro/qcorotask.h>

#include "modules/documents/models/document_file_system_models.h"

class QWidget;

namespace velmora {

class AppLocalizations;

namespace platform {
class ProviderContainer;
}

// Import of dropped files and folders into a folder, and export of a folder tree to a local
// directory, as the user meets them: one progress message in the in-app message area with the
// count and the name just processed, and a summary at the end (a warning when single files
// failed, an error when the run itself failed; never a success then).
struct DocumentTreeTransfer {
  // What the shell does when files are dropped on a folder (or picked for it): the local files
  // among the addresses are counted, the user confirms, and the import runs. `targetTitle` is the
  // folder's name in the question.
  static QCoro::Task<void> importUrls(QWidget* context, platform::ProviderContainer& scope, int64_t tenantId,
                                      int64_t targetFolderId, QString targetTitle, QList<QUrl> urls);
  // The confirmation before an import; only an explicit yes with the view still shown runs it.
  static QCoro::Task<void> confirmAndImportDrop(QWidget* context, platform::ProviderContainer& scope,
                                                DocumentFileSystemDropData dropData, int64_t tenantId,
                                                int64_t targetFolderId, QString targetTitle);
  // The import run with its progress and summary; afterwards the tenant's folders and the target
  // folder's documents load again and `onFoldersChanged` (when set) runs, so the new folders and
  // files appear.
  static QCoro::Task<void> importDrop(platform::ProviderContainer& scope, DocumentFileSystemDropData dropData,
                                      int64_t tenantId, int64_t targetFolderId,
                                      std::function<void()> onFoldersChanged = {});
  // The export run with its progress and summary; an empty (or blank) directory does nothing.
  static QCoro::Task<void> exportFolder(platform::ProviderContainer& scope, int64_t tenantId,
                                        int64_t folderId, QString targetDirectoryPath);

  // The summary texts, in the table's language.
  static QString importSummary(const AppLocalizations& l10n, const DocumentFileSystemResult& result);
  static QString exportSummary(const AppLocalizations& l10n, const DocumentFileSystemResult& result);
  static QString confirmationText(const AppLocalizations& l10n, const QString& targetTitle,
                                  const DocumentFileSystemDropSummary& summary);
};

}  // namespace velmora
