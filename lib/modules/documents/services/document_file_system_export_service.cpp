/*
 * Exports a folder subtree to disk in one run. The tenant's folders are loaded and the subtree is
 * gathered breadth first. Every folder's documents are then listed up front to fix the progress
 * total. After that, each folder's directory is created and its documents are downloaded into it.
 * The target, collected folders, per-folder directory cache, counters and error texts live on the
 * instance and are filled by exportFolder, and the private helpers rely on that. Failures are
 * gathered as text rather than thrown.
 */
#include "modules/documents/services/document_file_system_export_service.h"

#include <deque>
#include <set>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "document.pb.h"
#include "modules/documents/data/document_path_helper.h"
#include "modules/documents/data/document_repository.h"

namespace velmora {
namespace {

// Path separators and characters reserved on common file systems, plus every control character
// below U+0020; safeName turns each one into "_".
bool exportIsForbidden(QChar c) {
  switch (c.unicode()) {
    case '<':
    case '>':
    case ':':
    case '"':
    case '/':
    case '\\':
    case '|':
    case '?':
    case '*':
      return true;
    default:
      return c.unicode() < 0x20;
  }
}

// An entry of that path exists, a link (even a dangling one) included.
bool exportPathTaken(const QString& path) {
  const QFileInfo info(path);
  // isSymLink is checked separately because exists() follows the link and is false when the link's
  // target is missing.
  return info.exists() || info.isSymLink();
}

}  // namespace

DocumentFileSystemExportService::DocumentFileSystemExportService(
    std::shared_ptr<DocumentRepository> repository)
    : repository_(std::move(repository)) {}

QString DocumentFileSystemExportService::safeName(const QString& name) {
  QString out;
  out.reserve(name.size());
  bool inSpace = false;
  // Example: "a \t b/c" becomes "a b_c". The blank, tab and blank collapse into one blank, and the
  // slash becomes "_".
  for (QChar c : name) {
    if (exportIsForbidden(c)) {
      out += QLatin1Char('_');
      inSpace = false;
    } else if (c.isSpace()) {
      if (!inSpace) out += QLatin1Char(' ');
      inSpace = true;
    } else {
      out += c;
      inSpace = false;
    }
  }
  out = out.trimmed();
  // A name made only of dots, such as "..", becomes "__", so it can never step to a parent
  // directory; dots inside a longer name stay.
  if (!out.isEmpty() && out.count(QLatin1Char('.')) == out.size()) out.fill(QLatin1Char('_'));
  return out.isEmpty() ? QStringLiteral("Unbenannt") : out;
}

QString DocumentFileSystemExportService::documentFileName(const DocumentModel& document) {
  QString base = document.name.value_or(QString()).trimmed();
  // The id keeps nameless documents apart from each other.
  if (base.isEmpty()) base = QStringLiteral("Dokument_") + QString::number(document.id);
  QString ending = document.ending.value_or(QString()).trimmed();
  if (ending.startsWith(QLatin1Char('.'))) ending.remove(0, 1);
  if (ending.isEmpty()) return safeName(base);
  // Compared in lower case: name "Plan.PDF" with ending "pdf" keeps its name instead of becoming
  // "Plan.PDF.pdf".
  if (base.toLower().endsWith(QLatin1Char('.') + ending.toLower())) return safeName(base);
  return safeName(base + QLatin1Char('.') + ending);
}

std::optional<std::vector<DocumentFolder>> DocumentFileSystemExportService::collectFolderAndChildren(
    const std::vector<DocumentFolder>& folders, int64_t folderId) {
  // Children are indexed by parent id in one pass, so the walk below needs only one map lookup per
  // folder.
  std::map<int64_t, std::vector<const DocumentFolder*>> children;
  const DocumentFolder* root = nullptr;
  for (const DocumentFolder& folder : folders) {
    if (folder.parentId) children[*folder.parentId].push_back(&folder);
    // The first folder with the wanted id becomes the root.
    if (!root && folder.id == folderId) root = &folder;
  }
  if (!root) return std::nullopt;
  std::vector<DocumentFolder> out;
  std::set<int64_t> seen;
  std::deque<const DocumentFolder*> queue{root};
  while (!queue.empty()) {
    const DocumentFolder* folder = queue.front();
    queue.pop_front();
    if (!seen.insert(folder->id).second) continue;  // parent links that form a cycle
    out.push_back(*folder);
    for (const DocumentFolder* child : children[folder->id]) queue.push_back(child);
  }
  return out;
}

QString DocumentFileSystemExportService::uniqueFileName(const QString& directory, const QString& name) {
  if (!exportPathTaken(directory + QLatin1Char('/') + name)) return name;
  const auto [base, ending] = DocumentPathHelper::splitFileName(name);
  // Counts up without limit until a name is free. If "Brief.pdf" is taken, the result is "Brief
  // (1).pdf"; if that is taken too, "Brief (2).pdf".
  for (int n = 1;; ++n) {
    QString candidate = base + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
    if (!ending.isEmpty()) candidate += QLatin1Char('.') + ending;
    if (!exportPathTaken(directory + QLatin1Char('/') + candidate)) return candidate;
  }
}

void DocumentFileSystemExportService::report(DocumentFileSystemEvent::Type type) {
  if (listener_) listener_(DocumentFileSystemEvent::of(type));
}

void DocumentFileSystemExportService::progress(const QString& name) {
  if (listener_) listener_(DocumentFileSystemEvent::progress(processed_, total_, name));
}

QString DocumentFileSystemExportService::directoryForFolder(const DocumentFolder& folder) {
  // Cached per folder id, so each path is built only once.
  if (const auto known = directories_.find(folder.id); known != directories_.end()) return known->second;
  QStringList segments;
  const DocumentFolder* current = &folder;
  std::set<int64_t> passed;
  // Walks up the parent chain, prepending each cleaned name, until the export root is reached. The
  // passed set stops a cycle, and a missing parent ends the walk early. Example: B under C under
  // the root gives rootDirectory_/C/B.
  while (current->id != rootId_ && passed.insert(current->id).second) {
    segments.prepend(safeName(current->name));
    if (!current->parentId) break;
    const auto parent = collected_.find(*current->parentId);
    if (parent == collected_.end()) break;
    current = &parent->second;
  }
  QString directory = rootDirectory_;
  for (const QString& segment : segments) directory += QLatin1Char('/') + segment;
  directories_[folder.id] = directory;
  return directory;
}

std::optional<QString> DocumentFileSystemExportService::ensureDirectory(const QString& directory) const {
  const QString failed = QStringLiteral("Ordner konnte nicht angelegt werden.");
  // The directory must lie strictly below the target as text; this also rejects the target itself.
  if (!directory.startsWith(target_ + QLatin1Char('/'))) return failed;
  QString current = target_;
  const QStringList segments = directory.mid(target_.size() + 1).split(QLatin1Char('/'));
  for (const QString& segment : segments) {
    // Empty, "." and ".." segments could lead outside the target, so they are refused instead of
    // created.
    if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..")) return failed;
    current += QLatin1Char('/') + segment;
    const QFileInfo info(current);
    // A link met on the way is refused rather than followed, wherever it points.
    if (info.isSymLink()) return QStringLiteral("Zielordner ist ein symbolischer Link.");
    if (info.exists()) {
      if (!info.isDir()) return QStringLiteral("Am Zielort liegt eine Datei mit diesem Namen.");
      continue;
    }
    // mkdir creates one segment at a time, so every level first passes the checks above.
    if (!QDir().mkdir(current)) return failed;
  }
  // Whatever happened on the way, the directory must resolve to a place inside the target.
  const QString resolved = QFileInfo(directory).canonicalFilePath();
  // canonicalFilePath is empty for a path that does not exist, and that case is treated as a
  // failure too.
  const QString resolvedTarget = QFileInfo(target_).canonicalFilePath();
  if (resolved.isEmpty() || resolvedTarget.isEmpty() ||
      !resolved.startsWith(resolvedTarget + QLatin1Char('/')))
    return QStringLiteral("Zielordner liegt ausserhalb des gewählten Verzeichnisses.");
  return std::nullopt;
}

QCoro::Task<bool> DocumentFileSystemExportService::exportFile(DocumentModel document, QString directory) {
  const QString fileName = documentFileName(document);
  // The body goes to a hidden file in the directory and takes its name only once it came whole.
  auto downloading = repository_->downloadFileTo(tenantId_, document.id, directory);
  const auto downloaded = co_await std::move(downloading);
  // A failed result, missing data and an empty file pointer all count as a failed download; the
  // server's message is kept when one is present.
  if (!downloaded.isSuccess() || !downloaded.data() || !*downloaded.data()) {
    errors_ << fileName + QStringLiteral(": ") +
                   downloaded.message().value_or(QStringLiteral("Download fehlgeschlagen."));
    report(DocumentFileSystemEvent::Type::fileFailed);
    co_return false;
  }
  const std::shared_ptr<DownloadedFile> received = *downloaded.data();
  // Placed new-only: an entry that appears between the choice and the move is never overwritten
  // (nor followed, when it is a link); the next free name is taken instead.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The free name is chosen again on each attempt, because a failed move may mean another entry
    // took that name meanwhile.
    const QString path = directory + QLatin1Char('/') + uniqueFileName(directory, fileName);
    if (received->moveToNew(path)) {
      report(DocumentFileSystemEvent::Type::fileProcessed);
      co_return true;
    }
    // If the path is still free, the move failed for another reason and more names would not help.
    // After 100 taken names, the document fails as well.
    if (!exportPathTaken(path)) break;
  }
  errors_ << fileName + QStringLiteral(": ") + QStringLiteral("Datei konnte nicht angelegt werden.");
  report(DocumentFileSystemEvent::Type::fileFailed);
  co_return false;
}

QCoro::Task<DocumentFileSystemResult> DocumentFileSystemExportService::exportFolder(
    int64_t tenantId, int64_t folderId, QString targetDirectory, DocumentFileSystemListener listener) {
  listener_ = std::move(listener);
  tenantId_ = tenantId;
  DocumentFileSystemResult result;

  // The whole tenant's folder list is loaded, and the subtree is then cut from it locally.
  const auto loaded = co_await repository_->queryStreamDocumentFoldersByTenantAsync(tenantId);
  if (!loaded.isSuccess() || !loaded.data()) {
    result.errors << loaded.message().value_or(QStringLiteral("Ordner konnten nicht geladen werden."));
    co_return result;
  }
  const auto folders = collectFolderAndChildren(*loaded.data(), folderId);
  if (!folders) {
    result.errors << QStringLiteral("Export-Ordner wurde nicht gefunden.");
    co_return result;
  }
  // collected_ lets directoryForFolder follow parent ids within the subtree only.
  for (const DocumentFolder& folder : *folders) collected_[folder.id] = folder;
  rootId_ = folderId;

  // documents[i] belongs to (*folders)[i]. A folder whose listing failed gets an empty entry, so
  // the indexes stay aligned.
  std::vector<std::vector<DocumentModel>> documents;
  for (const DocumentFolder& folder : *folders) {
    const auto docs =
        co_await repository_->queryStreamDocumentsByDocumentFolderId(tenantId, folder.id, document::DOCUMENT);
    if (!docs.isSuccess() || !docs.data()) {
      errors_ << folder.name + QStringLiteral(": ") +
                     docs.message().value_or(QStringLiteral("Dokumente konnten nicht geladen werden."));
      documents.emplace_back();
      continue;
    }
    // total_ is summed before any download starts, so the first progress event already shows the
    // full total.
    total_ += int(docs.data()->size());
    documents.push_back(*docs.data());
  }

  report(DocumentFileSystemEvent::Type::started);
  // The path is made absolute and cleaned, so the text prefix checks in ensureDirectory compare
  // like with like.
  target_ = QDir::cleanPath(QFileInfo(targetDirectory).absoluteFilePath());
  // front() is the root folder, because the breadth-first collection starts with it and always
  // contains it.
  rootDirectory_ = target_ + QLatin1Char('/') + safeName(folders->front().name);
  directories_[rootId_] = rootDirectory_;
  // If the target cannot be created, every folder fails with the same text, but progress still
  // advances.
  const bool targetReady = QDir().mkpath(target_);

  for (size_t i = 0; i < folders->size(); ++i) {
    const DocumentFolder& folder = (*folders)[i];
    const QString directory = directoryForFolder(folder);
    const auto failed =
        targetReady ? ensureDirectory(directory)
                    : std::optional<QString>(QStringLiteral("Zielordner konnte nicht angelegt werden."));
    if (failed) {
      errors_ << folder.name + QStringLiteral(": ") + *failed;
      // A failed folder's documents still count as processed, so progress reaches the total.
      processed_ += int(documents[i].size());
      progress(folder.name);
      continue;
    }
    ++result.folderCount;
    report(DocumentFileSystemEvent::Type::folderProcessed);
    progress(folder.name);
    for (const DocumentModel& document : documents[i]) {
      const bool exported = co_await exportFile(document, directory);
      if (exported) ++result.fileCount;
      ++processed_;
      progress(documentFileName(document));
    }
  }
  // Listing, directory and file failures from the whole run are handed over here at the end.
  result.errors = errors_;
  report(DocumentFileSystemEvent::Type::finished);
  co_return result;
}

}  // namespace velmora
