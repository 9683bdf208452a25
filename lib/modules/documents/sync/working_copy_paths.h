#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace velmora {

// Where working copies live and how their file names are built from server data:
//   <app support>/"LocalDocuments"/"test"|"prod"/"tenant_<id>"/"doc_<id>"/<file> + "metadata.json"
// A name that comes from the server never leaves its document folder: see `documentFileName`.
class WorkingCopyPaths {
 public:
  inline static const QString kRootFolderName = QStringLiteral("LocalDocuments");
  inline static const QString kMetadataFileName = QStringLiteral("metadata.json");
  inline static const QString kTenantPrefix = QStringLiteral("tenant_");
  inline static const QString kDocumentPrefix = QStringLiteral("doc_");

  // `appSupportDir`/"LocalDocuments" (the application-support folder when empty).
  static QString getLocalDocumentsDirectory(const QString& appSupportDir = {});
  // "test" for the test servers (dev, local, staging), "prod" for production (beta, stable).
  static QString serverFolderName(bool isTestServer);

  // The file name of a working copy from the document's name and ending:
  // 1. the trimmed name, "document" when none or blank;
  // 2. \ / : * ? " < > | and control characters become "_", runs of white space one blank, trimmed;
  // 3. the ending (trimmed, one leading "." dropped, cleaned the same way) is appended with "."
  //    unless the name already ends with it (case-insensitively).
  // The result is always one plain path segment inside the document folder: "." and ".." are
  // replaced, a leading "." or "~$" (hidden and lock files, which the overview skips) gets a "_"
  // in front, a name that would be "metadata.json" becomes "metadata_.json", and the name is
  // shortened to fit the file system's 255-byte limit.
  static QString documentFileName(const std::optional<QString>& name, const std::optional<QString>& ending);

  // Whether `path` names an entry directly inside `directory` (after resolving "." and "..").
  static bool isDirectChild(const QString& directory, const QString& path);

  // "doc_<id>" -> id when the rest is an integer greater than 0.
  static std::optional<int64_t> documentIdFromFolderName(const QString& folderName);
};

}  // namespace velmora
