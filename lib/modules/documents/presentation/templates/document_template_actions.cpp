// The two template commands: creating a document from a template and setting the root folders a
// template is offered in.
#include "core/logging/app_logger.h"
#include "core/providers/app_localizations_provider.h"
#include "core/shell/app_message/tenant_messages.h"
#include "core/utils/localized_text.h"
#include "core/utils/repo_result.h"
#include "core/utils/server_text.h"
#include "modules/documents/data/document_repository.h"
#include "modules/documents/presentation/document_actions.h"
#include "modules/documents/state/document_infra_providers.h"
#include "modules/documents/state/templates_by_root_folder_provider.h"
#include "platform/state/provider_container.h"
#include "platform/state/scope_handle.h"

namespace velmora {

namespace {

// Four language variants in the de, en, fr, it order that sayT passes to localizedText.
struct TemplateTexts {
  const char* de;
  const char* en;
  const char* fr;
  const char* it;
};

// Reads the localizations from the container at the time of the call, so the text follows the
// current language.
QString sayT(platform::ProviderContainer* container, const TemplateTexts& t) {
  return localizedText(*container->read(appLocalizationsProvider), t.de, t.en, t.fr, t.it);
}

constexpr TemplateTexts kCreated{"Dokument wurde erstellt.", "The document was created.",
                                 "Le document a été créé.", "Il documento è stato creato."};
constexpr TemplateTexts kNotCreatedFromTemplate{"Dokument konnte nicht aus Vorlage erstellt werden.",
                                                "The document could not be created from the template.",
                                                "Le document n’a pas pu être créé à partir du modèle.",
                                                "Non è stato possibile creare il documento dal modello."};
constexpr TemplateTexts kAssignmentsSaved{
    "Vorlagen-Zuordnungen wurden gespeichert.", "The template assignments were saved.",
    "Les affectations des modèles ont été enregistrées.", "Le assegnazioni dei modelli sono state salvate."};
constexpr TemplateTexts kAssignmentsNotSaved{"Vorlagen-Zuordnungen konnten nicht gespeichert werden.",
                                             "The template assignments could not be saved.",
                                             "Les affectations des modèles n’ont pas pu être enregistrées.",
                                             "Non è stato possibile salvare le assegnazioni dei modelli."};

// Both speak only while the parish the action was started in is still shown.
template <class T>
void showTemplateFailure(const TenantMessages& messages, const RepoResult<T>& result,
                         const TemplateTexts& couldNot) {
  platform::ProviderContainer* live = messages.container();
  if (!live) return;
  const std::optional<QString> message = result.message();
  // A non-blank server message is preferred. A missing or whitespace-only message, for example "
  // ", falls back to the localized couldNot text.
  messages.error(message && !message->trimmed().isEmpty() ? shownServerText(*message) : sayT(live, couldNot));
}

// failed chooses between an error message and an info message for the same kind of text.
void showTemplateText(const TenantMessages& messages, const TemplateTexts& text, bool failed) {
  platform::ProviderContainer* live = messages.container();
  if (!live) return;
  if (failed)
    messages.error(sayT(live, text));
  else
    messages.info(sayT(live, text));
}

// Logs "<operation> failed" with the source "DocumentActions/<operation>", so each command's
// failures can be told apart.
void logTemplateFailure(const QString& operation, const QVariantMap& data, const QString& error) {
  AppLogger::error(operation + QStringLiteral(" failed"),
                   {.data = data, .source = QStringLiteral("DocumentActions/") + operation, .error = error});
}

}  // namespace

// Returns true only when the repository reports success with a document. The container is
// rechecked after each await, and a vanished container ends with false and no message. Every path
// inside the try returns, so the lines after the catch run only after an exception: it is logged,
// then the generic failure is shown.
QCoro::Task<bool> DocumentActions::createDocumentFromTemplate(platform::ProviderContainer* container,
                                                              int64_t tenantId, int64_t targetFolderId,
                                                              int64_t templateDocumentId,
                                                              QString documentName) {
  const platform::ScopeHandle alive(container);
  const TenantMessages messages(container, tenantId);
  try {
    auto repository = co_await container->future(documentRepositoryProvider);
    if (!alive) co_return false;
    const RepoResult<DocumentModel> result = co_await repository->commandCreateDocumentFromTemplate(
        tenantId, templateDocumentId, targetFolderId, documentName);
    platform::ProviderContainer* live = alive.container();
    if (!live) co_return false;
    // A success result without data is treated as a failure. With no server message, the fallback
    // text is shown.
    if (result.isFailure() || !result.data()) {
      showTemplateFailure(messages, result, kNotCreatedFromTemplate);
      co_return false;
    }
    // On success only the target folder's document view is invalidated.
    invalidateDocumentView(live, tenantId, targetFolderId);
    showTemplateText(messages, kCreated, false);
    co_return true;
  } catch (const std::exception& error) {
    logTemplateFailure(QStringLiteral("createDocumentFromTemplate"),
                       {{QStringLiteral("tenantId"), QVariant::fromValue(tenantId)},
                        {QStringLiteral("targetFolderId"), QVariant::fromValue(targetFolderId)},
                        {QStringLiteral("templateDocumentId"), QVariant::fromValue(templateDocumentId)},
                        {QStringLiteral("documentName"), documentName}},
                       QString::fromUtf8(error.what()));
  }
  showTemplateText(messages, kNotCreatedFromTemplate, true);
  co_return false;
}

// Has the same shape as createDocumentFromTemplate. Only a failure result counts as failure here,
// since the data is just a bool.
QCoro::Task<bool> DocumentActions::saveRootFolderAssignments(platform::ProviderContainer* container,
                                                             int64_t tenantId, int64_t templateDocumentId,
                                                             std::vector<int64_t> rootFolderIds) {
  const platform::ScopeHandle alive(container);
  const TenantMessages messages(container, tenantId);
  try {
    auto repository = co_await container->future(documentRepositoryProvider);
    if (!alive) co_return false;
    const RepoResult<bool> result =
        co_await repository->commandSetTemplateRootFolderLinks(tenantId, templateDocumentId, rootFolderIds);
    platform::ProviderContainer* live = alive.container();
    if (!live) co_return false;
    if (result.isFailure()) {
      showTemplateFailure(messages, result, kAssignmentsNotSaved);
      co_return false;
    }
    live->invalidate(templateRootFolderAssignmentsProvider(DocumentStoreKey{tenantId, templateDocumentId}));
    // The template list provider is invalidated as a whole rather than for one DocumentStoreKey.
    // Changing the links changes which root folders show the template, so every root folder's list
    // has to reload.
    live->invalidate(templatesByRootFolderProvider);
    showTemplateText(messages, kAssignmentsSaved, false);
    co_return true;
  } catch (const std::exception& error) {
    // The ids are converted to a QVariantList so they fit into the log's QVariantMap data.
    QVariantList ids;
    for (int64_t id : rootFolderIds) ids << QVariant::fromValue(id);
    logTemplateFailure(QStringLiteral("saveRootFolderAssignments"),
                       {{QStringLiteral("tenantId"), QVariant::fromValue(tenantId)},
                        {QStringLiteral("templateDocumentId"), QVariant::fromValue(templateDocumentId)},
                        {QStringLiteral("rootFolderIds"), ids}},
                       QString::fromUtf8(error.what()));
  }
  showTemplateText(messages, kAssignmentsNotSaved, true);
  co_return false;
}

}  // namespace velmora
