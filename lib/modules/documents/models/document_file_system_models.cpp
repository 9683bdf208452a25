/*
 * Builds the lists of dropped paths from paths or URLs, and counts what an import would cover by
 * walking the dropped directories without following links.
 */
#include "modules/documents/models/document_file_system_models.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace velmora {
namespace {

// Entries below a directory, without following links and without sockets, pipes and devices.
constexpr QDir::Filters kDropListing =
    QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks;

}  // namespace

DocumentFileSystemDropData DocumentFileSystemDropData::fromPaths(const QStringList& paths) {
  DocumentFileSystemDropData data;
  for (const QString& path : paths) {
    const QFileInfo info(path);
    // Relative and missing paths are skipped. QFileInfo follows links, so a link to a directory
    // lands in folderPaths.
    if (!info.isAbsolute() || !info.exists()) continue;
    if (info.isDir()) {
      data.folderPaths << path;
    } else if (info.isFile()) {
      data.filePaths << path;
    }
  }
  return data;
}

DocumentFileSystemDropData DocumentFileSystemDropData::fromUrls(const QList<QUrl>& urls) {
  QStringList paths;
  for (const QUrl& url : urls) {
    // File URLs that carry a host part are left out along with every non-file URL.
    if (url.isLocalFile() && url.host().isEmpty()) paths << url.toLocalFile();
  }
  return fromPaths(paths);
}

DocumentFileSystemDropSummary DocumentFileSystemDropData::analyze() const {
  DocumentFileSystemDropSummary summary;
  summary.fileCount = int(filePaths.size());
  summary.folderCount = int(folderPaths.size());
  for (const QString& folder : folderPaths) {
    // A dropped folder that is no longer a directory keeps its count but is not walked.
    if (!QFileInfo(folder).isDir()) continue;
    QDirIterator it(folder, kDropListing, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      it.next();
      const QFileInfo entry = it.fileInfo();
      // A second guard alongside NoSymLinks. For example, one dropped file plus one folder holding
      // a subfolder with two files gives fileCount 3 and folderCount 2.
      if (entry.isSymLink()) continue;
      if (entry.isDir()) {
        ++summary.folderCount;
      } else if (entry.isFile()) {
        ++summary.fileCount;
      }
    }
  }
  return summary;
}

}  // namespace velmora
