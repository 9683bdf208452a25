#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QString>

#include "modules/documents/models/document_file_system_models.h"
#include "modules/documents/models/document_folder.h"
#include "modules/documents/models/document_model.h"

namespace velmora {

class DocumentRepository;

// Writes a folder with all folders below it and their documents into a local directory. Nothing
// is ever written outside that directory: names from the server are cleaned ("." and "..",
// separators and control characters), every directory is checked to lie inside the target, a
// link met on the way is never followed, and files are created new-only (an existing file keeps
// its content; the document gets the next free "Name (n).ext"). One failing document never stops
// the run. A new instance per run.
class DocumentFileSystemExportService {
 public:
  explicit DocumentFileSystemExportService(std::shared_ptr<DocumentRepository> repository);

  QCoro::Task<DocumentFileSystemResult> exportFolder(int64_t tenantId, int64_t folderId,
                                                     QString targetDirectory,
                                                     DocumentFileSystemListener listener);

  // A folder or file name from the server made safe for one path segment: <>:"/\|?* and the
  // characters U+0000..U+001F become "_", every run of white space one blank, the result is
  // trimmed; a name of dots only ("." or "..") has its dots replaced by "_"; empty: "Unbenannt".
  static QString safeName(const QString& name);
  // The file name of a document: its trimmed name ("Dokument_<id>" when none) with "." and the
  // ending unless the name already ends with them (compared in lower case), made safe.
  static QString documentFileName(const DocumentModel& document);
  // The folder and every folder below it, breadth first; none when the folder is not among them.
  static std::optional<std::vector<DocumentFolder>> collectFolderAndChildren(
      const std::vector<DocumentFolder>& folders, int64_t folderId);
  // `name` when no entry of that name exists in `directory`, else "base (n).ending" (without an
  // ending "base (n)") with the first n from 1 that is free. A dangling link counts as taken.
  static QString uniqueFileName(const QString& directory, const QString& name);

 private:
  // The directory of the folder below the root directory, remembered per folder id.
  QString directoryForFolder(const DocumentFolder& folder);
  // Creates the directory (segment by segment below the target) unless it exists; an error text
  // when that fails, when a segment is a link or not a directory, or when it resolves outside.
  std::optional<QString> ensureDirectory(const QString& directory) const;
  QCoro::Task<bool> exportFile(DocumentModel document, QString directory);
  void report(DocumentFileSystemEvent::Type type);
  void progress(const QString& name);

  std::shared_ptr<DocumentRepository> repository_;
  DocumentFileSystemListener listener_;
  int64_t tenantId_ = 0;
  QString target_;         // the chosen directory, cleaned
  QString rootDirectory_;  // target + "/" + safe name of the root folder
  int64_t rootId_ = 0;
  std::map<int64_t, DocumentFolder> collected_;
  std::map<int64_t, QString> directories_;
  int total_ = 0;
  int processed_ = 0;
  QStringList errors_;
  // A download ended with its scope (a sign-out, another parish shown): nothing more is fetched.
  bool ended_ = false;
};

}  // namespace velmora
