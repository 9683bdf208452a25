/*
 * Imports dropped files and folders into a document folder and exports a folder to a directory,
 * reporting each run as a progress message. confirmAndImportDrop asks the user with a count of the
 * drop's files and folders before handing it to importDrop, and importUrls turns URLs into drop
 * data for it. importDrop and exportFolder each take a TransferMessages and their texts at the
 * start and await the providers they need. They then show a progress message, let a ProgressPace
 * thin the service's progress events, and end the message with a summary or the failure text.
 * After every await they read the container again and stop once the scope has ended. A finished
 * import also invalidates the tenant's folders and the target folder's document view.
 */
#include "modules/documents/presentation/transfer/document_tree_transfer.h"

#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <exception>

#include "core/logging/app_logger.h"
#include "core/providers/app_localizations_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/shell/app_message/app_message_provider.h"
#include "core/shell/app_message/tenant_messages.h"
#include "core/utils/app_time.h"
#include "core/utils/localized_text.h"
#include "modules/documents/presentation/document_actions.h"
#include "modules/documents/services/document_file_system_export_service.h"
#include "modules/documents/services/document_file_system_import_service.h"
#include "modules/documents/state/document_infra_providers.h"
#include "modules/documents/state/folders_by_tenant_provider.h"
#include "platform/state/provider_container.h"
#include "platform/state/scope_handle.h"
#include "platform/time/clock.h"
#include "shared/dialogs/confirmation_dialog.h"

namespace velmora {
namespace {

// Which progress events of a run reach its message: the first and the last, one per hundredth of
// the run, and any that comes a quarter of a second or more after the one shown before (so a run
// of large files still counts each). Every update lays the message out and paints it again, which
// costs the window more than the transfer of a small file.
class ProgressPace {
 public:
  // Always shows the first event (shown_ is -1) and any event with current at or past total.
  // Otherwise it skips an event that is fewer than step counts past the last one shown and comes
  // within kQuietMs of it. Example: total 1000 gives step (1000 + 99) / 100 = 10, so after 20 is
  // shown, 21 to 29 are skipped unless 250 ms have passed, and 30 is shown.
  bool shows(const DocumentFileSystemEvent& event) {
    const std::int64_t now = AppTime::clock().nowMs();
    // Rounds the hundredth up, and max keeps it at 1 or more: total 50 gives (50 + 99) / 100 = 1,
    // so every event shows; total 0 gives 0, raised to 1.
    const int step = std::max(1, (event.total + 99) / 100);
    if (shown_ >= 0 && event.current < event.total && event.current - shown_ < step &&
        now - shownAt_ < kQuietMs)
      return false;
    shown_ = event.current;
    shownAt_ = now;
    return true;
  }

 private:
  static constexpr std::int64_t kQuietMs = 250;
  int shown_ = -1;            // the count of the last event shown
  std::int64_t shownAt_ = 0;  // when it was shown
};

// What a transfer reports, taken when it starts: a run may outlive a sign-out, and a switch of the
// parish lets it finish for its own parish but shows nothing of it in the other.
class TransferMessages {
 public:
  // Both handles are made from the same scope when the transfer starts, not when it reports.
  explicit TransferMessages(platform::ProviderContainer& scope) : parish_(&scope), scope_(&scope) {}

  // The message bus while the scope lives and the transfer's parish is the one shown.
  AppMessageBus* bus() const { return parish_.bus(); }
  // The scope's container while it lives (the parish's state is kept up to date), otherwise null.
  platform::ProviderContainer* container() const { return scope_.container(); }

  // Updates the transfer's progress message; once another parish shows, the message goes instead.
  void progress(int id, const DocumentFileSystemEvent& event, const QString& running,
                const QString& title) const {
    if (AppMessageBus* shown = bus())
      shown->updateProgress(id, event.current, event.currentName, running, title, event.total);
    else
      withdraw(id);
  }
  // Ends the progress message with the outcome, or takes it away when another parish shows.
  void finish(int id, const QString& message, const QString& title, AppMessageType type) const {
    if (AppMessageBus* shown = bus())
      shown->finishProgress(id, message, title, type);
    else
      withdraw(id);
  }
  // Takes the progress message away while the scope lives: it was shown in the parish left.
  void withdraw(int id) const {
    platform::ProviderContainer* live = scope_.container();
    if (!live) return;
    // Dismisses the message only while the bus still holds one with this id; when none is found it
    // does nothing.
    AppMessageBus& messages = live->notifier(appMessageBusProvider);
    for (const AppMessage& message : messages.messages())
      if (message.id == id) return messages.dismiss(id);
  }

 private:
  TenantMessages parish_;
  platform::ScopeHandle scope_;
};

// The texts of one direction of transfer, built when a run starts so the whole run keeps one
// language.
struct TransferTexts {
  QString title;
  QString preparing;
  QString running;
  QString doneWithErrors;
  QString done;
  QString failedTitle;
  QString failedText;
};

// The seven strings initialize TransferTexts by position, so their order must follow its fields:
// title, preparing, running, doneWithErrors, done, failedTitle, failedText.
TransferTexts importTexts(const AppLocalizations& l10n) {
  return {
      localizedText(l10n, QStringLiteral("Dokumentimport"), QStringLiteral("Document import"),
                    QStringLiteral("Importation de documents"), QStringLiteral("Importazione documenti")),
      localizedText(l10n, QStringLiteral("Import wird vorbereitet..."), QStringLiteral("Preparing import..."),
                    QStringLiteral("Préparation de l’importation..."),
                    QStringLiteral("Preparazione importazione...")),
      localizedText(l10n, QStringLiteral("Dateien werden importiert..."),
                    QStringLiteral("Importing files..."), QStringLiteral("Importation des fichiers..."),
                    QStringLiteral("Importazione dei file...")),
      localizedText(l10n, QStringLiteral("Import abgeschlossen mit Fehlern"),
                    QStringLiteral("Import completed with errors"),
                    QStringLiteral("Importation terminée avec des erreurs"),
                    QStringLiteral("Importazione completata con errori")),
      localizedText(l10n, QStringLiteral("Import abgeschlossen"), QStringLiteral("Import completed"),
                    QStringLiteral("Importation terminée"), QStringLiteral("Importazione completata")),
      localizedText(l10n, QStringLiteral("Import fehlgeschlagen"), QStringLiteral("Import failed"),
                    QStringLiteral("Échec de l’importation"), QStringLiteral("Importazione non riuscita")),
      localizedText(l10n, QStringLiteral("Dateien oder Ordner konnten nicht importiert werden."),
                    QStringLiteral("Files or folders could not be imported."),
                    QStringLiteral("Les fichiers ou dossiers n’ont pas pu être importés."),
                    QStringLiteral("Non è stato possibile importare file o cartelle.")),
  };
}

// Same positional order as importTexts, with the export wording.
TransferTexts exportTexts(const AppLocalizations& l10n) {
  return {
      localizedText(l10n, QStringLiteral("Dokumentexport"), QStringLiteral("Document export"),
                    QStringLiteral("Exportation de documents"), QStringLiteral("Esportazione documenti")),
      localizedText(l10n, QStringLiteral("Export wird vorbereitet..."), QStringLiteral("Preparing export..."),
                    QStringLiteral("Préparation de l’exportation..."),
                    QStringLiteral("Preparazione esportazione...")),
      localizedText(l10n, QStringLiteral("Dateien werden exportiert..."),
                    QStringLiteral("Exporting files..."), QStringLiteral("Exportation des fichiers..."),
                    QStringLiteral("Esportazione dei file...")),
      localizedText(l10n, QStringLiteral("Export abgeschlossen mit Fehlern"),
                    QStringLiteral("Export completed with errors"),
                    QStringLiteral("Exportation terminée avec des erreurs"),
                    QStringLiteral("Esportazione completata con errori")),
      localizedText(l10n, QStringLiteral("Export abgeschlossen"), QStringLiteral("Export completed"),
                    QStringLiteral("Exportation terminée"), QStringLiteral("Esportazione completata")),
      localizedText(l10n, QStringLiteral("Export fehlgeschlagen"), QStringLiteral("Export failed"),
                    QStringLiteral("Échec de l’exportation"), QStringLiteral("Esportazione non riuscita")),
      localizedText(l10n, QStringLiteral("Der Ordner konnte nicht exportiert werden."),
                    QStringLiteral("The folder could not be exported."),
                    QStringLiteral("Le dossier n’a pas pu être exporté."),
                    QStringLiteral("Non è stato possibile esportare la cartella.")),
  };
}

// Builds the count, the verb and, when there were errors, their count. Example: an import of 12
// files with 2 errors in English gives "12 file(s) imported, 2 error(s)."; without errors it gives
// "12 file(s) imported.".
QString transferSummary(const AppLocalizations& l10n, const DocumentFileSystemResult& result, bool import) {
  const QString files = QString::number(result.fileCount);
  const QString errors = QString::number(result.errors.size());
  if (import) {
    if (result.hasErrors()) {
      return files +
             localizedText(l10n, QStringLiteral(" Datei(en) importiert, "),
                           QStringLiteral(" file(s) imported, "), QStringLiteral(" fichier(s) importé(s), "),
                           QStringLiteral(" file importati, ")) +
             errors +
             localizedText(l10n, QStringLiteral(" Fehler."), QStringLiteral(" error(s)."),
                           QStringLiteral(" erreur(s)."), QStringLiteral(" errori."));
    }
    return files +
           localizedText(l10n, QStringLiteral(" Datei(en) importiert."), QStringLiteral(" file(s) imported."),
                         QStringLiteral(" fichier(s) importé(s)."), QStringLiteral(" file importati."));
  }
  if (result.hasErrors()) {
    return files +
           localizedText(l10n, QStringLiteral(" Datei(en) exportiert, "),
                         QStringLiteral(" file(s) exported, "), QStringLiteral(" fichier(s) exporté(s), "),
                         QStringLiteral(" file esportati, ")) +
           errors +
           localizedText(l10n, QStringLiteral(" Fehler."), QStringLiteral(" error(s)."),
                         QStringLiteral(" erreur(s)."), QStringLiteral(" errori."));
  }
  return files + localizedText(l10n, QStringLiteral(" Datei(en) exportiert."),
                               QStringLiteral(" file(s) exported."),
                               QStringLiteral(" fichier(s) exporté(s)."), QStringLiteral(" file esportati."));
}

// Ends the progress message of a run that failed as a whole (or shows the text as an error when
// no progress message was shown yet).
void transferFailed(const TransferMessages& messages, std::optional<int> progressId,
                    const TransferTexts& texts) {
  // A set progressId means showProgress already ran, so that message is ended as an error.
  // Otherwise a separate error message is shown, and only while the transfer's parish is still
  // shown.
  if (progressId) {
    messages.finish(*progressId, texts.failedText, texts.failedTitle, AppMessageType::error);
  } else if (AppMessageBus* bus = messages.bus()) {
    bus->error(texts.failedText);
  }
}

}  // namespace

QString DocumentTreeTransfer::importSummary(const AppLocalizations& l10n,
                                            const DocumentFileSystemResult& result) {
  return transferSummary(l10n, result, true);
}

QString DocumentTreeTransfer::exportSummary(const AppLocalizations& l10n,
                                            const DocumentFileSystemResult& result) {
  return transferSummary(l10n, result, false);
}

// Builds the question text with the quoted target folder and the drop's counts. Example in
// English: target Archive with 3 files and 1 folder gives "Target folder: "Archive"", a blank
// line, "Import:", "3 file(s)", "1 folder(s)", a blank line and the question.
QString DocumentTreeTransfer::confirmationText(const AppLocalizations& l10n, const QString& targetTitle,
                                               const DocumentFileSystemDropSummary& summary) {
  const QString quoted = QLatin1Char('"') + targetTitle + QLatin1Char('"');
  const QString files = QString::number(summary.fileCount);
  const QString folders = QString::number(summary.folderCount);
  switch (languageOf(l10n)) {
    case AppLanguage::en:
      return QStringLiteral("Target folder: ") + quoted + QStringLiteral("\n\nImport:\n") + files +
             QStringLiteral(" file(s)\n") + folders +
             QStringLiteral(" folder(s)\n\nDo you want to start the import?");
    case AppLanguage::fr:
      return QStringLiteral("Dossier cible : ") + quoted + QStringLiteral("\n\nImportation :\n") + files +
             QStringLiteral(" fichier(s)\n") + folders +
             QStringLiteral(" dossier(s)\n\nVoulez-vous lancer l’importation ?");
    case AppLanguage::it:
      return QStringLiteral("Cartella di destinazione: ") + quoted + QStringLiteral("\n\nImportazione:\n") +
             files + QStringLiteral(" file\n") + folders +
             QStringLiteral(" cartella/e\n\nVuoi avviare l’importazione?");
    case AppLanguage::de:
      break;
  }
  // German is returned for AppLanguage::de and for any value the switch does not handle.
  return QStringLiteral("Zielordner: ") + quoted + QStringLiteral("\n\nImport:\n") + files +
         QStringLiteral(" Datei(en)\n") + folders +
         QStringLiteral(" Ordner\n\nMöchten Sie den Import starten?");
}

QCoro::Task<void> DocumentTreeTransfer::importUrls(QWidget* context, platform::ProviderContainer& scope,
                                                   int64_t tenantId, int64_t targetFolderId,
                                                   QString targetTitle, QList<QUrl> urls) {
  DocumentFileSystemDropData dropData = DocumentFileSystemDropData::fromUrls(urls);
  auto run = confirmAndImportDrop(context, scope, std::move(dropData), tenantId, targetFolderId, targetTitle);
  co_await std::move(run);
}

QCoro::Task<void> DocumentTreeTransfer::confirmAndImportDrop(QWidget* context,
                                                             platform::ProviderContainer& scope,
                                                             DocumentFileSystemDropData dropData,
                                                             int64_t tenantId, int64_t targetFolderId,
                                                             QString targetTitle) {
  // An empty drop ends here without a question.
  if (dropData.isEmpty()) co_return;
  // The QPointer becomes null if the widget is destroyed, so it is checked after the summary and
  // again after the question.
  QPointer<QWidget> view(context);
  const DocumentFileSystemDropSummary summary = dropData.analyze();
  if (!view) co_return;
  const AppLocalizations& l10n = *scope.read(appLocalizationsProvider);
  const QString title =
      localizedText(l10n, QStringLiteral("Dateien importieren?"), QStringLiteral("Import files?"),
                    QStringLiteral("Importer les fichiers ?"), QStringLiteral("Importare i file?"));
  const QString cancel = localizedText(l10n, QStringLiteral("Abbrechen"), QStringLiteral("Cancel"),
                                       QStringLiteral("Annuler"), QStringLiteral("Annulla"));
  const QString confirm = localizedText(l10n, QStringLiteral("Importieren"), QStringLiteral("Import"),
                                        QStringLiteral("Importer"), QStringLiteral("Importa"));
  const QString text = confirmationText(l10n, targetTitle, summary);
  // The scope is taken before the question is shown, and its container is checked once the user
  // has answered.
  const TenantScope parish(&scope);
  auto question = showConfirmationDialog(view, title, text, cancel, confirm);
  const bool confirmed = co_await std::move(question);
  platform::ProviderContainer* container = parish.container();
  // Imports only when the user confirmed, the view still exists and is visible, and the scope
  // still yields a container.
  if (!confirmed || !view || !view->isVisible() || !container) co_return;
  auto run = importDrop(*container, std::move(dropData), tenantId, targetFolderId);
  co_await std::move(run);
}

QCoro::Task<void> DocumentTreeTransfer::importDrop(platform::ProviderContainer& scope,
                                                   DocumentFileSystemDropData dropData, int64_t tenantId,
                                                   int64_t targetFolderId,
                                                   std::function<void()> onFoldersChanged) {
  // importDrop can be called without confirmAndImportDrop, so an empty drop is turned away here as
  // well.
  if (dropData.isEmpty()) co_return;
  // container starts as the scope itself and is read again from messages after each await, because
  // the scope can end while the coroutine waits.
  platform::ProviderContainer* container = &scope;
  const TransferMessages messages(scope);
  const AppLocalizations* l10n = scope.read(appLocalizationsProvider);
  const TransferTexts texts = importTexts(*l10n);
  // Stays empty until a progress message is shown; transferFailed uses it to tell whether to end
  // that message or show a plain error.
  std::optional<int> progressId;
  try {
    // The session is needed for its userId, which the import service receives.
    const auto session = co_await container->future(sessionManagerProvider);
    container = messages.container();
    if (!container) co_return;
    const auto repository = co_await container->future(documentRepositoryProvider);
    container = messages.container();
    // Not started in front of a parish the user has switched to meanwhile.
    if (!container || !messages.bus()) co_return;
    // The drop's file count becomes the total of the progress message.
    const int total = dropData.analyze().fileCount;
    progressId = messages.bus()->showProgress(texts.preparing, texts.title, total);
    const int id = *progressId;
    DocumentFileSystemImportService service(repository);
    auto run = service.importDrop(
        dropData,
        [messages, id, texts, pace = ProgressPace()](const DocumentFileSystemEvent& event) mutable {
          if (event.type == DocumentFileSystemEvent::Type::progress && pace.shows(event))
            messages.progress(id, event, texts.running, texts.title);
        },
        tenantId, targetFolderId, session.userId);
    const DocumentFileSystemResult result = co_await std::move(run);
    container = messages.container();
    // If the scope ended during the run, nothing is reported or invalidated, although the import
    // itself has finished.
    if (container) {
      // Any error in the result turns the outcome into a warning with the "with errors" title;
      // otherwise it is a success.
      messages.finish(id, importSummary(*l10n, result),
                      result.hasErrors() ? texts.doneWithErrors : texts.done,
                      result.hasErrors() ? AppMessageType::warning : AppMessageType::success);
      // New folders from the drop show only once the tenant's folder list is loaded again.
      container->invalidate(foldersByTenantProvider(tenantId));
      // The dropped files themselves went into the target folder: its list shows them.
      DocumentActions::invalidateDocumentView(container, tenantId, targetFolderId);
      // The caller's callback runs only after both invalidations.
      if (onFoldersChanged) onFoldersChanged();
    }
  } catch (const std::exception& error) {
    // Only std::exception is caught; the failure is logged with the tenant and target folder, then
    // reported through transferFailed.
    AppLogger::error(QStringLiteral("importDrop failed"),
                     ErrorLogArgs{.data = {{QStringLiteral("tenantId"), qint64(tenantId)},
                                           {QStringLiteral("targetFolderId"), qint64(targetFolderId)}},
                                  .source = QStringLiteral("FolderActions/importDrop"),
                                  .error = QString::fromUtf8(error.what())});
    transferFailed(messages, progressId, texts);
  }
}

QCoro::Task<void> DocumentTreeTransfer::exportFolder(platform::ProviderContainer& scope, int64_t tenantId,
                                                     int64_t folderId, QString targetDirectoryPath) {
  // The path is trimmed, so an empty or whitespace-only path returns without any message.
  const QString target = targetDirectoryPath.trimmed();
  if (target.isEmpty()) co_return;
  const TransferMessages messages(scope);
  const AppLocalizations* l10n = scope.read(appLocalizationsProvider);
  const TransferTexts texts = exportTexts(*l10n);
  std::optional<int> progressId;
  try {
    // Unlike the import, the progress message is shown before the repository is awaited, so the
    // user sees the export at once.
    AppMessageBus* bus = messages.bus();
    // Without a bus (the scope ended or another parish is shown) the export does not start at all.
    if (!bus) co_return;
    // The total starts at 1, and later progress updates replace it with the total that each
    // service event carries.
    progressId = bus->showProgress(texts.preparing, texts.title, 1);
    const int id = *progressId;
    const auto repository = co_await scope.future(documentRepositoryProvider);
    // If the scope ended while the repository was awaited, the export is not started.
    if (!messages.container()) co_return;
    DocumentFileSystemExportService service(repository);
    auto run = service.exportFolder(tenantId, folderId, target,
                                    [messages, id, texts, pace = ProgressPace()](
                                        const DocumentFileSystemEvent& event) mutable {
                                      if (event.type == DocumentFileSystemEvent::Type::progress &&
                                          pace.shows(event))
                                        messages.progress(id, event, texts.running, texts.title);
                                    });
    const DocumentFileSystemResult result = co_await std::move(run);
    // The outcome is reported only while the scope lives; an export invalidates no provider.
    if (messages.container()) {
      messages.finish(id, exportSummary(*l10n, result),
                      result.hasErrors() ? texts.doneWithErrors : texts.done,
                      result.hasErrors() ? AppMessageType::warning : AppMessageType::success);
    }
  } catch (const std::exception& error) {
    // Logs the target path together with the ids, then reports the failure like the import does.
    AppLogger::error(QStringLiteral("exportFolder failed"),
                     ErrorLogArgs{.data = {{QStringLiteral("tenantId"), qint64(tenantId)},
                                           {QStringLiteral("folderId"), qint64(folderId)},
                                           {QStringLiteral("targetDirectoryPath"), target}},
                                  .source = QStringLiteral("FolderActions/exportFolder"),
                                  .error = QString::fromUtf8(error.what())});
    transferFailed(messages, progressId, texts);
  }
}

}  // namespace velmora
