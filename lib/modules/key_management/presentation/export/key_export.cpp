/*
 * Saves a fetched key PDF through a save dialog, reports how it went to the active tenant's
 * messages, and opens the saved file only for a few formats. downloadKeyPdf fetches the bytes,
 * saves them, then reports a failure, a cancellation or the saved path, and for an opening format
 * asks the file opener to open it. After each await it ends silently once the widget or the tenant
 * scope is gone. opensAfterKeyExport decides from the file's ending whether the file is opened.
 */
#include "modules/key_management/presentation/export/key_export.h"

#include <QPointer>
#include <QWidget>

#include "core/providers/app_localizations_provider.h"
#include "core/shell/app_message/app_message_provider.h"
#include "core/shell/app_message/tenant_messages.h"
#include "core/utils/localized_text.h"
#include "core/utils/runnable_file_types.h"
#include "core/utils/server_text.h"
#include "modules/key_management/data/key_management_errors.h"
#include "modules/key_management/services/key_pdf_service.h"
#include "platform/state/provider_container.h"
#include "platform/state/scope_handle.h"

namespace velmora {

// Only the formats the exports are made in open: never a type the desktop would run (the name the
// user gives in the save dialog decides), nor the old binary Office formats (.doc, .xls), which can
// carry macros. Those are stored but not opened.
bool opensAfterKeyExport(const QString& path) {
  static const QStringList kOpened{QStringLiteral("pdf"), QStringLiteral("xlsx"), QStringLiteral("docx")};
  // A saved "report.pdf" is opened; "report.doc" is stored and reported but not opened.
  return !RunnableFileTypes::isRunnable(path) && kOpened.contains(RunnableFileTypes::endingOf(path));
}

QCoro::Task<void> downloadKeyPdf(QWidget* context, std::function<QCoro::Task<KeyFilePayload>()> fetch,
                                 platform::ProviderContainer& providers) {
  QPointer<QWidget> mounted(context);
  if (!mounted || !fetch) co_return;
  // The file belongs to the parish active now: after a sign-out or a switch to another parish
  // nothing of it is asked, stored, opened or told.
  const TenantMessages messages(&providers);
  const std::shared_ptr<const KeyPdfService> files = providers.read(keyExportFileServiceProvider);
  const std::shared_ptr<KeyExportFileOpener> opener = providers.read(keyExportFileOpenerProvider);
  // Every text is built from the language active at the start, before the first await.
  const AppLocalizations& l10nNow = *providers.read(appLocalizationsProvider);
  const QString allFiles =
      localizedText(l10nNow, "Alle Dateien", "All files", "Tous les fichiers", "Tutti i file");
  const QString failedPrefix =
      localizedText(l10nNow, "Fehler beim PDF-Export: ", "Error while exporting PDF: ",
                    "Erreur lors de l'exportation du PDF : ", "Errore durante l'esportazione del PDF: ");
  const QString cancelled = localizedText(l10nNow, "Speichern abgebrochen.", "Save cancelled.",
                                          "Enregistrement annulé.", "Salvataggio annullato.");
  const QString saved = localizedText(
      l10nNow, "Datei gespeichert: ", "File saved: ", "Fichier enregistré : ", "File salvato: ");
  const QString notOpened = localizedText(
      l10nNow, "Lokale Datei konnte nicht geöffnet werden.", "The local file could not be opened.",
      "Le fichier local n’a pas pu être ouvert.", "Non è stato possibile aprire il file locale.");
  // Checked after each await: once the widget is gone or the scope has ended, the coroutine
  // returns without any message.
  const auto stillHere = [&] { return mounted && messages.container(); };

  // A failure from either the fetch or the save is kept here and reported once, below.
  std::exception_ptr failure;
  std::optional<KeyFilePayload> payload;
  try {
    auto fetching = fetch();
    payload = co_await std::move(fetching);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!stillHere()) co_return;
  std::optional<QString> path;
  if (!failure) {
    try {
      // payload is set here, because without a failure the fetch completed.
      auto saving = files->savePdf(payload->bytes, payload->fileName, allFiles);
      path = co_await std::move(saving);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!stillHere()) co_return;
  }
  if (failure) {
    platform::ProviderContainer* live = messages.container();
    // The error is described in the language of the container that is live now, while the prefix
    // keeps the language from the start.
    const AppLocalizations& l10n = *live->read(appLocalizationsProvider);
    messages.persistentError(failedPrefix + shownServerText(keyManagementErrorText(l10n, failure)));
    co_return;
  }
  // No path means the save dialog was cancelled.
  if (!path) {
    messages.info(cancelled);
    co_return;
  }
  messages.info(saved + *path);
  if (!opensAfterKeyExport(*path) || !opener) co_return;
  bool opened = false;
  try {
    auto opening = opener->open(*path);
    // Any result other than done, or an exception, counts as not opened and leads to the warning.
    opened = (co_await std::move(opening)) == KeyExportFileOpener::ResultType::done;
  } catch (...) {
    opened = false;
  }
  if (!stillHere() || opened) co_return;
  if (AppMessageBus* bus = messages.bus()) bus->warning(notOpened);
}

}  // namespace velmora
