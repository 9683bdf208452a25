#include "modules/key_management/presentation/export/key_export.h"

#include <QPointer>
#include <QWidget>

#include "core/providers/app_localizations_provider.h"
#include "core/shell/app_message/app_message_provider.h"
#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "modules/key_management/data/key_management_errors.h"
#include "modules/key_management/services/key_pdf_service.h"
#include "platform/state/provider_container.h"
#include "platform/state/scope_handle.h"

namespace velmora {

// The old binary Office formats (.doc, .xls) can carry macros: they are stored but not opened.
bool opensAfterKeyExport(const QString& path) {
  static const QStringList kOpened{QStringLiteral("pdf"), QStringLiteral("xlsx"), QStringLiteral("docx")};
  return kOpened.contains(KeyPdfService::extensionOf(path));
}

QCoro::Task<void> downloadKeyPdf(QWidget* context, std::function<QCoro::Task<KeyFilePayload>()> fetch,
                                 platform::ProviderContainer& providers) {
  QPointer<QWidget> mounted(context);
  if (!mounted || !fetch) co_return;
  const platform::ScopeHandle scope(providers);
  const AppLocalizations* l10n = providers.read(appLocalizationsProvider);
  const std::shared_ptr<const KeyPdfService> files = providers.read(keyExportFileServiceProvider);
  const std::shared_ptr<KeyExportFileOpener> opener = providers.read(keyExportFileOpenerProvider);
  const auto text = [&](const char* de, const char* en, const char* fr, const char* it) {
    return localizedText(*l10n, de, en, fr, it);
  };

  std::exception_ptr failure;
  std::optional<QString> path;
  try {
    auto fetching = fetch();
    const KeyFilePayload payload = co_await std::move(fetching);
    auto saving = files->savePdf(payload.bytes, payload.fileName,
                                 text("Alle Dateien", "All files", "Tous les fichiers", "Tutti i file"));
    path = co_await std::move(saving);
  } catch (...) {
    failure = std::current_exception();
  }
  platform::ProviderContainer* container = scope.container();
  if (!mounted || !container) co_return;
  AppMessageBus& bus = container->notifier(appMessageBusProvider);
  if (failure) {
    bus.error(text("Fehler beim PDF-Export: ", "Error while exporting PDF: ",
                   "Erreur lors de l'exportation du PDF : ", "Errore durante l'esportazione del PDF: ") +
              shownServerText(keyManagementErrorText(*l10n, failure)));
    co_return;
  }
  if (!path) {
    bus.info(text("Speichern abgebrochen.", "Save cancelled.", "Enregistrement annulé.",
                  "Salvataggio annullato."));
    co_return;
  }
  bus.info(text("Datei gespeichert: ", "File saved: ", "Fichier enregistré : ", "File salvato: ") + *path);
  if (!opensAfterKeyExport(*path) || !opener) co_return;
  bool opened = false;
  try {
    auto opening = opener->open(*path);
    opened = (co_await std::move(opening)) == KeyExportFileOpener::ResultType::done;
  } catch (...) {
    opened = false;
  }
  container = scope.container();
  if (!mounted || !container || opened) co_return;
  container->notifier(appMessageBusProvider)
      .warning(text("Lokale Datei konnte nicht geöffnet werden.", "The local file could not be opened.",
                    "Le fichier local n’a pas pu être ouvert.",
                    "Non è stato possibile aprire il file locale."));
}

}  // namespace velmora
