#include "modules/key_management/services/key_pdf_service.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <algorithm>
#include <stdexcept>

namespace velmora {

QString KeyPdfService::safeBaseName(const QString& suggestedName) {
  QString name = suggestedName;
  // Only the last path element counts, whichever separator the server used.
  const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
  if (cut >= 0) name = name.mid(cut + 1);
  QString kept;
  kept.reserve(name.size());
  for (const QChar c : name) {
    if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) continue;
    if (QStringLiteral("<>:\"|?*").contains(c)) continue;
    kept.append(c);
  }
  kept = kept.trimmed();
  while (kept.contains(QStringLiteral(".."))) kept.replace(QStringLiteral(".."), QStringLiteral("."));
  // A name made only of dots (or starting with one) would be hidden or name a folder.
  while (kept.startsWith(QLatin1Char('.'))) kept.remove(0, 1);
  return kept.trimmed();
}

QString KeyPdfService::extensionOf(const QString& name) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

AcceptedTypeGroup KeyPdfService::typeGroupFor(const QString& name, const QString& allFilesLabel) {
  const QString extension = extensionOf(name);
  if (extension == QLatin1String("xlsx"))
    return {QStringLiteral("Excel"), QStringList{QStringLiteral("xlsx")}};
  if (extension == QLatin1String("pdf")) return {QStringLiteral("PDF"), QStringList{QStringLiteral("pdf")}};
  if (extension == QLatin1String("docx"))
    return {QStringLiteral("Word"), QStringList{QStringLiteral("docx")}};
  return {allFilesLabel, std::nullopt};
}

QCoro::Task<std::optional<QString>> KeyPdfService::savePdf(QByteArray bytes, QString suggestedName,
                                                           QString allFilesLabel) const {
  const QString name = safeBaseName(suggestedName);
  const auto dialogs = FileImportService::dialogs();
  if (!dialogs) throw std::runtime_error("no file dialogs installed");
  QList<AcceptedTypeGroup> groups;
  groups.append(typeGroupFor(name, allFilesLabel));
  auto asking = dialogs->saveFile(name, groups);
  const FileDialogOutcome outcome = co_await std::move(asking);
  if (outcome.failure) throw std::runtime_error(outcome.failure->toStdString());
  if (outcome.paths.isEmpty() || outcome.paths.first().isEmpty()) co_return std::nullopt;
  const QString path = outcome.paths.first();
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    const QString reason = file.errorString();
    file.cancelWriting();
    const std::string message = "Die Datei konnte nicht geschrieben werden: " + reason.toStdString();
    throw std::runtime_error(message);
  }
  co_return path;
}

namespace {

class DesktopKeyExportFileOpener : public KeyExportFileOpener {
 public:
  QCoro::Task<ResultType> open(QString path) override {
    const QFileInfo info(path);
    if (!info.exists()) co_return ResultType::fileNotFound;
    if (!info.isReadable()) co_return ResultType::permissionDenied;
    co_return QDesktopServices::openUrl(QUrl::fromLocalFile(path)) ? ResultType::done
                                                                   : ResultType::noAppToOpen;
  }
};

}  // namespace

std::shared_ptr<KeyExportFileOpener> KeyExportFileOpener::desktop() {
  return std::make_shared<DesktopKeyExportFileOpener>();
}

const platform::Provider<std::shared_ptr<const KeyPdfService>> keyExportFileServiceProvider(
    [](platform::Ref&) { return std::make_shared<const KeyPdfService>(); },
    platform::ProviderOptions{.name = "keyExportFileServiceProvider", .keepAlive = true});

const platform::Provider<std::shared_ptr<KeyExportFileOpener>> keyExportFileOpenerProvider(
    [](platform::Ref&) { return KeyExportFileOpener::desktop(); },
    platform::ProviderOptions{.name = "keyExportFileOpenerProvider", .keepAlive = true});

}  // namespace velmora
