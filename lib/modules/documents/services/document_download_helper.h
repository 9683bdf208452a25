#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include "modules/documents/models/document_model.h"

namespace velmora {

// Saves a downloaded document where the user chooses.
class DocumentDownloadHelper {
 public:
  // The suggested file name: the trimmed name ("Dokument" when empty) and the trimmed ending
  // without one leading "."; the name alone when the ending is empty or the name already ends
  // with "." plus the ending (compared without regard to case).
  static QString buildFileName(const DocumentModel& document);

  // Asks for a save location (native dialog, buildFileName reduced to a safe base name suggested)
  // and writes the bytes there in one piece; the path, or none when the user cancelled. Throws
  // std::runtime_error when the dialog fails or the file cannot be written (the chosen path is
  // left as it was), SavePathOutsideFolder when the path lies outside the folder the user picked.
  static QCoro::Task<std::optional<QString>> saveBytes(DocumentModel document, QByteArray bytes);
  // The same for a download already on disk: the file at `sourcePath` is copied to the chosen path.
  static QCoro::Task<std::optional<QString>> saveFile(DocumentModel document, QString sourcePath);
};

}  // namespace velmora
