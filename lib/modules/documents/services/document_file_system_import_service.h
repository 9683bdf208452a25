#pragma once

#include <cstdint>
#include <memory>

#include <qcoro/qcorotask.h>

#include "modules/documents/models/document_file_system_models.h"

namespace velmora {

class DocumentRepository;

// Brings dropped files and directory trees into a folder of the document store: every dropped
// file, then every dropped directory depth first as a folder of the same name. Files are read
// from the local disk only; links inside a dropped directory are never followed. One failing
// file or folder never stops the run: it is noted in the result's errors. A new instance per run.
class DocumentFileSystemImportService {
 public:
  explicit DocumentFileSystemImportService(std::shared_ptr<DocumentRepository> repository);

  QCoro::Task<DocumentFileSystemResult> importDrop(DocumentFileSystemDropData dropData,
                                                   DocumentFileSystemListener listener, int64_t tenantId,
                                                   int64_t targetFolderId, int64_t userId);

 private:
  struct Counts {
    int files = 0;
    int folders = 0;
  };
  // Whether the file was imported; false for a missing or system file (no error) and a failure.
  QCoro::Task<bool> importFile(QString path, int64_t folderId);
  QCoro::Task<Counts> importFolder(QString path, int64_t parentId);
  void progress(const QString& name);
  void report(DocumentFileSystemEvent::Type type);

  std::shared_ptr<DocumentRepository> repository_;
  DocumentFileSystemListener listener_;
  int64_t tenantId_ = 0;
  int64_t userId_ = 0;
  int total_ = 0;
  int processedFiles_ = 0;
  int processedFolders_ = 0;
  QStringList errors_;
};

}  // namespace velmora
