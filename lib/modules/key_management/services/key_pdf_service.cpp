/*
 * Saves server-rendered bytes through a save dialog, and opens stored files with the application
 * the desktop associates with their type. savePdf reduces the suggested name, picks one type
 * filter from its extension and passes bytes, name and filter to saveWithDialog. The desktop
 * opener checks the file before handing it to QDesktopServices. Two providers hand out one service
 * instance and one desktop opener.
 */
#include "modules/key_management/services/key_pdf_service.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <stdexcept>

namespace velmora {

QString KeyPdfService::safeBaseName(const QString& suggestedName) {
  return safeSuggestedFileName(suggestedName);
}

QString KeyPdfService::extensionOf(const QString& name) {
  // lastIndexOf finds the final dot, so "list.tar.PDF" gives "pdf". A name ending in a dot gives
  // an empty extension, which typeGroupFor treats like no extension.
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
  // An empty optional instead of an extension list marks the all-files group, shown under the
  // caller's label.
  return {allFilesLabel, std::nullopt};
}

QCoro::Task<std::optional<QString>> KeyPdfService::savePdf(QByteArray bytes, QString suggestedName,
                                                           QString allFilesLabel) const {
  const QString name = safeBaseName(suggestedName);
  QList<AcceptedTypeGroup> groups;
  // Exactly one group is offered, so the dialog has no other type to switch to.
  groups.append(typeGroupFor(name, allFilesLabel));
  return saveWithDialog(std::move(bytes), name, QString(), std::move(groups));
}

namespace {

class DesktopKeyExportFileOpener : public KeyExportFileOpener {
 public:
  QCoro::Task<ResultType> open(QString path) override {
    const QFileInfo info(path);
    // Existence is checked before readability, so a missing file reports fileNotFound rather than
    // permissionDenied. A false result from openUrl is read as no application for the type.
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
