#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace velmora {

// Where working copies live and what their files are called:
//   <app support>/"LocalDocuments"/"test"|"prod"/"tenant_<id>"/"doc_<id>"/<file> + "metadata.json"
// The cleaning of names from the server is DocumentPathHelper's; this adds what a document folder
// needs on top of it.
class WorkingCopyPaths {
 public:
  inline static const QString kMetadataFileName = QStringLiteral("metadata.json");
  inline static const QString kTenantPrefix = QStringLiteral("tenant_");
  inline static const QString kDocumentPrefix = QStringLiteral("doc_");

  // "test" for the test servers (dev, local, staging), "prod" for production (beta, stable).
  static QString serverFolderName(bool isTestServer);

  // DocumentPathHelper::buildLocalFileName, made fit to sit next to "metadata.json" and to be
  // found again by the overview: a name an editor's scratch file could have (see below) gets a
  // "_" in front (starting with "." or "~") or at its end (ending with "~" or ".tmp"), a name
  // equal to "metadata.json" (in any case) becomes "metadata_.json", and a name longer than a file
  // system allows (255 bytes) is shortened before its ending.
  static QString documentFileName(const std::optional<QString>& name, const std::optional<QString>& ending);

  // Files editors keep beside the document they edit, never a working copy: hidden files (".",
  // such as ".~lock.<name>#"), lock and save files starting with "~" ("~$<name>", "~WRL0001.tmp"),
  // temporary files ending with ".tmp" in any case, and backups ending with "~".
  static bool isEditorScratchFile(const QString& fileName);

  // "doc_<id>" -> id when the rest is a decimal integer greater than 0.
  static std::optional<int64_t> documentIdFromFolderName(const QString& folderName);
};

}  // namespace velmora
