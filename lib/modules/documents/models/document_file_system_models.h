#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace velmora {

// What the local file system holds of a run's input: counted before an import starts.
struct DocumentFileSystemDropSummary {
  int fileCount = 0;
  int folderCount = 0;
  bool operator==(const DocumentFileSystemDropSummary&) const = default;
};

// Files and directories dropped from the desktop (or picked), as absolute local paths in the
// order they came. Immutable.
struct DocumentFileSystemDropData {
  QStringList filePaths;
  QStringList folderPaths;

  bool isEmpty() const { return filePaths.isEmpty() && folderPaths.isEmpty(); }
  bool operator==(const DocumentFileSystemDropData&) const = default;

  // Each path classified on the local file system, following links: a file goes to `filePaths`,
  // a directory to `folderPaths`, anything else (missing, socket, pipe, device) is dropped.
  static DocumentFileSystemDropData fromPaths(const QStringList& paths);
  // The same for dropped addresses; only local files are taken, every other address is dropped.
  static DocumentFileSystemDropData fromUrls(const QList<QUrl>& urls);

  // The dropped files plus every file below the dropped directories, and the dropped directories
  // plus every directory below them. The directories are listed without following links: a
  // link inside a dropped directory is neither counted nor imported. System files are counted.
  DocumentFileSystemDropSummary analyze() const;
};

// The outcome of an import or export run.
struct DocumentFileSystemResult {
  int fileCount = 0;    // files imported or exported
  int folderCount = 0;  // folders created or written
  QStringList errors;   // German only; counted in the summary, never shown one by one

  bool hasErrors() const { return !errors.isEmpty(); }
};

// What a run reports to its listener, in the order it happens. Only `progress` carries data.
struct DocumentFileSystemEvent {
  enum class Type { started, progress, fileProcessed, fileFailed, folderProcessed, finished };
  Type type = Type::started;
  int current = 0;      // files processed so far
  int total = 0;        // files expected
  QString currentName;  // the name just processed

  static DocumentFileSystemEvent of(Type type) { return {type, 0, 0, {}}; }
  static DocumentFileSystemEvent progress(int current, int total, QString name) {
    return {Type::progress, current, total, std::move(name)};
  }
};

using DocumentFileSystemListener = std::function<void(const DocumentFileSystemEvent&)>;

}  // namespace velmora
