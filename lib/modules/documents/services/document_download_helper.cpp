/*
 * Builds a suggested file name from a document's name and ending, then hands it, with the bytes or
 * a source path, to the shared save-dialog helpers under the label "Dokument".
 */
#include "modules/documents/services/document_download_helper.h"

#include "core/services/system/file_import_service.h"

namespace velmora {

QString DocumentDownloadHelper::buildFileName(const DocumentModel& document) {
  QString name = document.name.value_or(QString()).trimmed();
  if (name.isEmpty()) name = QStringLiteral("Dokument");
  QString ending = document.ending.value_or(QString()).trimmed();
  if (ending.startsWith(QLatin1Char('.'))) ending.remove(0, 1);
  if (ending.isEmpty()) return name;
  // Avoids a doubled ending: name "Report.PDF" with ending "pdf" stays "Report.PDF", while
  // "Report" becomes "Report.pdf".
  if (name.endsWith(QLatin1Char('.') + ending, Qt::CaseInsensitive)) return name;
  return name + QLatin1Char('.') + ending;
}

QCoro::Task<std::optional<QString>> DocumentDownloadHelper::saveBytes(DocumentModel document, QByteArray bytes) {
  return saveWithDialog(std::move(bytes), buildFileName(document), QStringLiteral("Dokument"), {});
}

QCoro::Task<std::optional<QString>> DocumentDownloadHelper::saveFile(DocumentModel document,
                                                                     QString sourcePath) {
  return saveFileWithDialog(std::move(sourcePath), buildFileName(document), QStringLiteral("Dokument"), {});
}

}  // namespace velmora
