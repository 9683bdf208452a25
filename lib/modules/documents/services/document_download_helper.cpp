#include "modules/documents/services/document_download_helper.h"

#include <QSaveFile>
#include <stdexcept>

#include "core/services/system/file_import_service.h"

namespace velmora {

QString DocumentDownloadHelper::buildFileName(const DocumentModel& document) {
  QString name = document.name.value_or(QString()).trimmed();
  if (name.isEmpty()) name = QStringLiteral("Dokument");
  QString ending = document.ending.value_or(QString()).trimmed();
  if (ending.startsWith(QLatin1Char('.'))) ending.remove(0, 1);
  if (ending.isEmpty()) return name;
  if (name.endsWith(QLatin1Char('.') + ending, Qt::CaseInsensitive)) return name;
  return name + QLatin1Char('.') + ending;
}

QCoro::Task<std::optional<QString>> DocumentDownloadHelper::saveBytes(DocumentModel document, QByteArray bytes) {
  const auto dialogs = FileImportService::dialogs();
  if (!dialogs) throw std::runtime_error("no file dialogs installed");
  const FileDialogOutcome outcome = co_await dialogs->saveFile(buildFileName(document), {});
  if (outcome.failure) throw std::runtime_error(outcome.failure->toStdString());
  if (outcome.paths.isEmpty() || outcome.paths.first().isEmpty()) co_return std::nullopt;
  const QString path = outcome.paths.first();
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() || !file.commit()) {
    file.cancelWriting();
    throw std::runtime_error("the file could not be written");
  }
  co_return path;
}

}  // namespace velmora
