/*
 * Imports dropped files and folders into a server folder while several uploads are under way. Each
 * file becomes a PendingFile whose upload task is stored and awaited later in queue order, so
 * outcomes and progress are reported in that same order. Each upload gets a call order chaining
 * the previous file's turn to its own. Two limits throttle the queue: a cap on queued entries and
 * a cap on transfers still sending. A folder first settles every earlier upload, then is created
 * on the server. Counters, errors and the ended flag are reset per run and feed the result.
 */
#include "modules/documents/services/document_file_system_import_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

#include "core/services/grpc/helper/ui_completion.h"
#include "modules/documents/data/document_path_helper.h"
#include "modules/documents/data/document_repository.h"

namespace velmora {

// One queued file: the name for its progress event, a flag completed once its transfer ends or
// never starts, and its upload task, which is moved out when settled.
struct DocumentFileSystemImportService::PendingFile {
  QString progressName;
  std::shared_ptr<SharedResult<bool>> transferEnded = std::make_shared<SharedResult<bool>>();
  std::optional<QCoro::Task<FileOutcome>> upload;
};

DocumentFileSystemImportService::DocumentFileSystemImportService(
    std::shared_ptr<DocumentRepository> repository)
    : repository_(std::move(repository)) {}

void DocumentFileSystemImportService::report(DocumentFileSystemEvent::Type type) {
  if (listener_) listener_(DocumentFileSystemEvent::of(type));
}

void DocumentFileSystemImportService::progress(const QString& name) {
  if (listener_) listener_(DocumentFileSystemEvent::progress(processedFiles_, total_, name));
}

QCoro::Task<DocumentFileSystemResult> DocumentFileSystemImportService::importDrop(
    DocumentFileSystemDropData dropData, DocumentFileSystemListener listener, int64_t tenantId,
    int64_t targetFolderId, int64_t userId) {
  listener_ = std::move(listener);
  tenantId_ = tenantId;
  userId_ = userId;
  // The total is the drop's file count, so progress counts files only, not folders.
  total_ = dropData.analyze().fileCount;
  processedFiles_ = 0;
  processedFolders_ = 0;
  importedFiles_ = 0;
  createdFolders_ = 0;
  errors_.clear();
  ended_ = false;
  pending_.clear();
  // Resetting the last turn means the first upload of a run is chained to no earlier turn.
  lastTurn_.reset();
  report(DocumentFileSystemEvent::Type::started);

  // Loose files go first, then folders.
  for (const QString& path : dropData.filePaths) {
    auto step = importFile(path, targetFolderId, DocumentPathHelper::fileNameFromPath(path));
    co_await std::move(step);
  }
  for (const QString& path : dropData.folderPaths) {
    auto step = importFolder(path, targetFolderId);
    co_await std::move(step);
  }
  // Waits for every upload still pending, so the result counts all of them.
  auto settled = settleUploads(0);
  co_await std::move(settled);

  DocumentFileSystemResult result;
  result.fileCount = importedFiles_;
  result.folderCount = createdFolders_;
  result.errors = errors_;
  report(DocumentFileSystemEvent::Type::finished);
  co_return result;
}

QCoro::Task<DocumentFileSystemImportService::FileOutcome> DocumentFileSystemImportService::uploadOne(
    std::shared_ptr<DocumentRepository> repository, int64_t tenantId, QString path, int64_t folderId,
    GrpcCallOrder ticketOrder, std::shared_ptr<SharedResult<bool>> transferEnded) {
  // This file's place among the transfers is free once its transfer has ended or never starts.
  struct Release {
    std::shared_ptr<SharedResult<bool>> transferred;
    // Runs on every exit from the coroutine, including early returns and failures, so the file's
    // sending place is always freed.
    ~Release() { transferred->complete(true); }
  };
  const Release release{transferEnded};
  // A local: a file that asks for no ticket passes its turn on as soon as it returns.
  GrpcCallOrder order = std::move(ticketOrder);

  const QFileInfo info(path);
  const QString name = info.fileName();
  // Paths that have vanished and files rejected by shouldSkipSystemFile return a default outcome
  // and start no upload.
  if (!info.exists() || DocumentPathHelper::shouldSkipSystemFile(name)) co_return FileOutcome{};

  auto file = std::make_shared<QFile>(path);
  if (!info.isFile() || !file->open(QIODevice::ReadOnly)) {
    co_return FileOutcome{FileOutcome::Kind::failed, name + QStringLiteral(": Datei konnte nicht gelesen werden.")};
  }
  const auto [baseName, ending] = DocumentPathHelper::splitFileName(name);
  std::shared_ptr<QIODevice> body = file;
  // Passed to the upload as its transfer callback; it completes the same flag that the Release
  // guard completes on exit.
  std::function<void()> transferred = [transferEnded] { transferEnded->complete(true); };
  auto upload = repository->uploadFile(tenantId, body, folderId, baseName, ending, std::nullopt, std::nullopt,
                                       std::move(order), std::move(transferred));
  const auto uploaded = co_await std::move(upload);
  if (uploaded.isSuccess() && uploaded.data()) co_return FileOutcome{FileOutcome::Kind::imported, {}};
  // A cancelled transfer is recognised by the repository's fixed text. It ends the whole run
  // instead of counting as a failure.
  if (uploaded.message() == DocumentRepository::transferCancelledText())
    co_return FileOutcome{FileOutcome::Kind::ended, {}};
  // The server's message, or ours when it sent none.
  const std::optional<QString> message = uploaded.message();
  const bool blank = !message || message->trimmed().isEmpty();
  co_return FileOutcome{FileOutcome::Kind::failed,
                        name + QStringLiteral(": ") + (blank ? QStringLiteral("Upload fehlgeschlagen") : *message)};
}

QCoro::Task<void> DocumentFileSystemImportService::importFile(QString path, int64_t folderId, QString progressName) {
  if (ended_) co_return;
  // When kFilesUnderWay entries are queued, the oldest are settled until one place is free.
  if (pending_.size() >= static_cast<size_t>(kFilesUnderWay)) {
    auto settled = settleUploads(kFilesUnderWay - 1);
    co_await std::move(settled);
  }
  // Then waits on the oldest transfer still sending until fewer than kParallelUploads are sending;
  // entries whose transfer has ended are not counted.
  for (;;) {
    std::shared_ptr<SharedResult<bool>> oldest;
    int sending = 0;
    for (const auto& file : pending_) {
      if (file->transferEnded->done()) continue;
      if (!oldest) oldest = file->transferEnded;
      ++sending;
    }
    if (sending < kParallelUploads) break;
    co_await SharedResult<bool>::wait(oldest);
  }
  auto pending = std::make_shared<PendingFile>();
  pending->progressName = std::move(progressName);
  auto turn = std::make_shared<GrpcCallTurn>();
  // Pairs the previous file's turn with this file's turn, chaining the files in queue order.
  GrpcCallOrder order(lastTurn_, turn);
  lastTurn_ = std::move(turn);
  pending_.push_back(pending);
  pending->upload.emplace(
      uploadOne(repository_, tenantId_, std::move(path), folderId, std::move(order), pending->transferEnded));
}

QCoro::Task<void> DocumentFileSystemImportService::settleUploads(size_t keep) {
  // Settling always takes the front, so outcomes are told strictly in queue order even when later
  // uploads finish first.
  while (pending_.size() > keep) {
    const std::shared_ptr<PendingFile> oldest = pending_.front();
    auto upload = std::move(*oldest->upload);
    const FileOutcome outcome = co_await std::move(upload);
    pending_.pop_front();
    tell(outcome, oldest->progressName);
  }
}

void DocumentFileSystemImportService::tell(const FileOutcome& outcome, const QString& progressName) {
  switch (outcome.kind) {
    case FileOutcome::Kind::imported:
      ++importedFiles_;
      report(DocumentFileSystemEvent::Type::fileProcessed);
      break;
    case FileOutcome::Kind::failed:
      errors_ << outcome.error;
      report(DocumentFileSystemEvent::Type::fileFailed);
      break;
    case FileOutcome::Kind::skipped:
      break;
    case FileOutcome::Kind::ended:
      // An ended run counts nothing and emits no progress; importFile and importFolder then start
      // nothing further.
      ended_ = true;
      return;
  }
  // Imported, failed and skipped files all advance progress.
  ++processedFiles_;
  progress(progressName);
}

QCoro::Task<void> DocumentFileSystemImportService::importFolder(QString path, int64_t parentId) {
  // What comes of the files before this folder is told before anything of the folder.
  auto settled = settleUploads(0);
  co_await std::move(settled);
  if (ended_) co_return;
  const QFileInfo info(path);
  if (!info.isDir()) {
    errors_ << path;
    co_return;
  }
  DocumentFolder wanted;
  wanted.id = 0;
  wanted.name = DocumentPathHelper::fileNameFromPath(path);
  wanted.tenantId = tenantId_;
  wanted.parentId = parentId;
  wanted.right = 2;
  wanted.createdUserId = userId_;
  wanted.deleted = false;
  auto adding = repository_->addFolder(tenantId_, wanted);
  const auto added = co_await std::move(adding);
  if (!added.isSuccess() || !added.data()) {
    errors_ << path;
    co_return;
  }
  const int64_t folderId = added.data()->id;
  report(DocumentFileSystemEvent::Type::folderProcessed);
  ++processedFolders_;
  ++createdFolders_;
  progress(path);

  // One level deep, links not followed (a link is neither a file nor a directory here).
  const QFileInfoList entries =
      QDir(path).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
  for (const QFileInfo& entry : entries) {
    if (entry.isSymLink()) continue;
    const QString entryPath = entry.absoluteFilePath();
    if (entry.isDir()) {
      // Subfolders are handled depth first; each one settles the uploads queued before it.
      auto below = importFolder(entryPath, folderId);
      co_await std::move(below);
    } else if (entry.isFile()) {
      auto step = importFile(entryPath, folderId, entry.fileName());
      co_await std::move(step);
    }
  }
}

}  // namespace velmora
