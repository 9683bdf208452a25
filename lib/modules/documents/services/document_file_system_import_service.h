#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include <qcoro/qcorotask.h>

#include "core/services/grpc/helper/grpc_call_turn.h"
#include "modules/documents/models/document_file_system_models.h"

namespace velmora {

class DocumentRepository;
template <typename T>
class SharedResult;

// Brings dropped files and directory trees into a folder of the document store: every dropped
// file, then every dropped directory depth first as a folder of the same name. Files are read
// from the local disk only; links inside a dropped directory are never followed. One failing
// file or folder never stops the run: it is noted in the result's errors. A new instance per run.
// Up to kParallelUploads files are sent at once; their ticket requests go out one after the other
// in the order of the files, each once the one before has its answer (so the new documents are
// listed in that order; the next request leaves as soon as that answer arrives, see
// GrpcCallTurn), and what the listener and the result hear of them comes in that order too, as if
// they had been sent one by one.
// A file's place among those sent at once is free as soon as the file service has answered its
// transfer: the stored document is loaded while the next file goes. At most kFilesUnderWay files
// are under way in all (their outcomes not told yet).
class DocumentFileSystemImportService {
 public:
  static constexpr int kParallelUploads = 4;
  static constexpr int kFilesUnderWay = 2 * kParallelUploads;

  explicit DocumentFileSystemImportService(std::shared_ptr<DocumentRepository> repository);

  QCoro::Task<DocumentFileSystemResult> importDrop(DocumentFileSystemDropData dropData,
                                                   DocumentFileSystemListener listener, int64_t tenantId,
                                                   int64_t targetFolderId, int64_t userId);

 private:
  // How one file went: imported, left out (missing or a system file; no error) or failed.
  struct FileOutcome {
    // ended: the upload ended with its scope (a sign-out, another parish shown).
    enum class Kind { imported, skipped, failed, ended } kind = Kind::skipped;
    QString error;  // for a failure
  };
  struct PendingFile;
  // One file's upload; touches nothing of the service, which may be gone before it ends.
  // Its ticket request goes out in `ticketOrder` (a file that sends none lets the next one follow
  // the file before it); completes `transferEnded` on every way out.
  static QCoro::Task<FileOutcome> uploadOne(std::shared_ptr<DocumentRepository> repository, int64_t tenantId,
                                            QString path, int64_t folderId, GrpcCallOrder ticketOrder,
                                            std::shared_ptr<SharedResult<bool>> transferEnded);

  // Starts the upload of the file, its ticket request in line behind the file before it; waits
  // for the oldest transfer first when kParallelUploads are being sent, and tells the oldest
  // outcome first when kFilesUnderWay files are under way.
  QCoro::Task<void> importFile(QString path, int64_t folderId, QString progressName);
  // Waits for the uploads under way, telling their outcomes in order.
  QCoro::Task<void> settleUploads(size_t keep);
  QCoro::Task<void> importFolder(QString path, int64_t parentId);
  void tell(const FileOutcome& outcome, const QString& progressName);
  void progress(const QString& name);
  void report(DocumentFileSystemEvent::Type type);

  std::shared_ptr<DocumentRepository> repository_;
  DocumentFileSystemListener listener_;
  int64_t tenantId_ = 0;
  int64_t userId_ = 0;
  int total_ = 0;
  int processedFiles_ = 0;
  int processedFolders_ = 0;
  int importedFiles_ = 0;
  int createdFolders_ = 0;
  QStringList errors_;
  // An upload ended with its scope: no further file or folder is sent.
  bool ended_ = false;
  std::deque<std::shared_ptr<PendingFile>> pending_;  // uploads under way, oldest first
  std::shared_ptr<GrpcCallTurn> lastTurn_;             // the ticket turn of the last file started
};

}  // namespace velmora
