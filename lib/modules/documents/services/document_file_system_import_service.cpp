#include "modules/documents/services/document_file_system_import_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "modules/documents/data/document_path_helper.h"
#include "modules/documents/data/document_repository.h"

namespace velmora {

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
  total_ = dropData.analyze().fileCount;
  processedFiles_ = 0;
  processedFolders_ = 0;
  errors_.clear();
  report(DocumentFileSystemEvent::Type::started);

  DocumentFileSystemResult result;
  for (const QString& path : dropData.filePaths) {
    const bool imported = co_await importFile(path, targetFolderId);
    if (imported) ++result.fileCount;
    ++processedFiles_;
    progress(DocumentPathHelper::fileNameFromPath(path));
  }
  for (const QString& path : dropData.folderPaths) {
    const Counts counts = co_await importFolder(path, targetFolderId);
    result.fileCount += counts.files;
    result.folderCount += counts.folders;
  }
  result.errors = errors_;
  report(DocumentFileSystemEvent::Type::finished);
  co_return result;
}

QCoro::Task<bool> DocumentFileSystemImportService::importFile(QString path, int64_t folderId) {
  const QFileInfo info(path);
  const QString name = info.fileName();
  if (!info.exists() || DocumentPathHelper::shouldSkipSystemFile(name)) co_return false;

  auto file = std::make_shared<QFile>(path);
  if (!info.isFile() || !file->open(QIODevice::ReadOnly)) {
    errors_ << name + QStringLiteral(": Datei konnte nicht gelesen werden.");
    report(DocumentFileSystemEvent::Type::fileFailed);
    co_return false;
  }
  const auto [baseName, ending] = DocumentPathHelper::splitFileName(name);
  std::shared_ptr<QIODevice> body = file;
  auto upload = repository_->uploadFile(tenantId_, body, folderId, baseName, ending);
  const auto uploaded = co_await std::move(upload);
  if (uploaded.isSuccess() && uploaded.data()) {
    report(DocumentFileSystemEvent::Type::fileProcessed);
    co_return true;
  }
  // The server's message, or ours when it sent none.
  const std::optional<QString> message = uploaded.message();
  const bool blank = !message || message->trimmed().isEmpty();
  errors_ << name + QStringLiteral(": ") + (blank ? QStringLiteral("Upload fehlgeschlagen") : *message);
  report(DocumentFileSystemEvent::Type::fileFailed);
  co_return false;
}

QCoro::Task<DocumentFileSystemImportService::Counts> DocumentFileSystemImportService::importFolder(
    QString path, int64_t parentId) {
  Counts counts;
  const QFileInfo info(path);
  if (!info.isDir()) {
    errors_ << path;
    co_return counts;
  }
  DocumentFolder wanted;
  wanted.id = 0;
  wanted.name = DocumentPathHelper::fileNameFromPath(path);
  wanted.tenantId = tenantId_;
  wanted.parentId = parentId;
  wanted.right = 2;
  wanted.createdUserId = userId_;
  wanted.deleted = false;
  const auto added = co_await repository_->addFolder(tenantId_, wanted);
  if (!added.isSuccess() || !added.data()) {
    errors_ << path;
    co_return counts;
  }
  const int64_t folderId = added.data()->id;
  report(DocumentFileSystemEvent::Type::folderProcessed);
  ++processedFolders_;
  counts.folders = 1;
  progress(path);

  // One level deep, links not followed (a link is neither a file nor a directory here).
  const QFileInfoList entries =
      QDir(path).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
  for (const QFileInfo& entry : entries) {
    if (entry.isSymLink()) continue;
    const QString entryPath = entry.absoluteFilePath();
    if (entry.isDir()) {
      const Counts below = co_await importFolder(entryPath, folderId);
      counts.files += below.files;
      counts.folders += below.folders;
    } else if (entry.isFile()) {
      const bool imported = co_await importFile(entryPath, folderId);
      if (imported) ++counts.files;
      ++processedFiles_;
      progress(entry.fileName());
    }
  }
  co_return counts;
}

}  // namespace velmora
