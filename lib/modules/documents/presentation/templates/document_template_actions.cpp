// The document actions on templates and the two template commands: creating a document from a
// template (action 158) and setting the root folders a template is offered in (action 157).
#include "core/logging/app_logger.h"
#include "core/providers/app_localizations_provider.h"
#include "core/shell/app_message/app_message_provider.h"
#include "core/utils/localized_text.h"
#include "core/utils/repo_result.h"
#include "core/utils/server_text.h"
#include "modules/documents/data/document_repository.h"
#include "modules/documents/presentation/document_actions.h"
#include "modules/documents/state/document_infra_providers.h"
#include "modules/documents/state/templates_by_root_folder_provider.h"
#include "platform/state/provider_container.h"

namespace velmora {

namespace {

struct TemplateTexts {
  const char* de;
  const char* en;
  const char* fr;
  const char* it;
};

QString sayT(platform::ProviderContainer* container, const TemplateTexts& t) {
  return localizedText(*container->read(appLocalizationsProvider), t.de, t.en, t.fr, t.it);
}

constexpr TemplateTexts kTemplateRenamed{"Vorlage wurde umbenannt.", "The template was renamed.",
                                         "Le modèle a été renommé.", "Il modello è stato rinominato."};
constexpr TemplateTexts kTemplateNotRenamed{
    "Vorlage konnte nicht umbenannt werden.", "The template could not be renamed.",
    "Le modèle n’a pas pu être renommé.", "Non è stato possibile rinominare il modello."};
constexpr TemplateTexts kTemplateNotLoaded{
    "Vorlage konnte nicht geladen werden.", "The template could not be loaded.",
    "Le modèle n’a pas pu être chargé.", "Non è stato possibile caricare il modello."};
constexpr TemplateTexts kTemplateCopied{"Vorlage wurde kopiert.", "The template was copied.",
                                        "Le modèle a été copié.", "Il modello è stato copiato."};
constexpr TemplateTexts kTemplateNotCopied{
    "Vorlage konnte nicht kopiert werden.", "The template could not be copied.",
    "Le modèle n’a pas pu être copié.", "Non è stato possibile copiare il modello."};
constexpr TemplateTexts kTemplateDeleted{"Vorlage wurde gelöscht.", "The template was deleted.",
                                         "Le modèle a été supprimé.", "Il modello è stato eliminato."};
constexpr TemplateTexts kTemplateNotDeleted{
    "Vorlage konnte nicht gelöscht werden.", "The template could not be deleted.",
    "Le modèle n’a pas pu être supprimé.", "Non è stato possibile eliminare il modello."};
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

template <class T>
void showTemplateFailure(platform::ProviderContainer* container, const RepoResult<T>& result,
                         const TemplateTexts& couldNot) {
  const std::optional<QString> message = result.message();
  const QString text =
      message && !message->trimmed().isEmpty() ? shownServerText(*message) : sayT(container, couldNot);
  container->notifier(appMessageBusProvider)
      .error(text, std::chrono::seconds(6), std::nullopt, std::nullopt, nullptr, false);
}

void showTemplateSuccess(platform::ProviderContainer* container, const TemplateTexts& text) {
  container->notifier(appMessageBusProvider).info(sayT(container, text));
}

// Every template list of the tenant reloads (a template shows in its own and its linked roots).
void invalidateTemplateViews(platform::ProviderContainer* container, int64_t tenantId, int64_t folderId) {
  container->invalidate(templatesByRootFolderProvider);
  DocumentActions::invalidateDocumentView(container, tenantId, folderId);
}

void logTemplateFailure(const QString& operation, const QVariantMap& data, const QString& error) {
  AppLogger::error(operation + QStringLiteral(" failed"),
                   {.data = data, .source = QStringLiteral("DocumentActions/") + operation, .error = error});
}

}  // namespace

QCoro::Task<bool> DocumentActions::renameDocument(platform::ProviderContainer* container, int64_t tenantId,
                                                  DocumentModel document, QString newName, bool isTemplate) {
  if (!isTemplate) {
    auto task = renameDocument(container, tenantId, std::move(document), std::move(newName));
    co_return co_await std::move(task);
  }
  const std::weak_ptr<platform::detail::ContainerImpl> alive = container->implHandle();
  auto repository = co_await container->future(documentRepositoryProvider);
  const RepoResult<DocumentModel> fresh = co_await repository->queryDocumentById(tenantId, document.id);
  if (alive.expired()) co_return false;
  if (fresh.isFailure() || !fresh.data()) {
    showTemplateFailure(container, fresh, kTemplateNotLoaded);
    co_return false;
  }
  DocumentModel changed = *fresh.data();
  changed.name = newName;
  const RepoResult<DocumentModel> result = co_await repository->updateDocument(tenantId, changed);
  if (alive.expired()) co_return false;
  if (result.isFailure()) {
    showTemplateFailure(container, result, kTemplateNotRenamed);
    co_return false;
  }
  invalidateTemplateViews(container, tenantId, document.folderId);
  showTemplateSuccess(container, kTemplateRenamed);
  co_return true;
}

QCoro::Task<bool> DocumentActions::copyDocument(platform::ProviderContainer* container, int64_t tenantId,
                                                DocumentModel document, bool isTemplate) {
  if (!isTemplate) {
    auto task = copyDocument(container, tenantId, std::move(document));
    co_return co_await std::move(task);
  }
  const std::weak_ptr<platform::detail::ContainerImpl> alive = container->implHandle();
  auto repository = co_await container->future(documentRepositoryProvider);
  const RepoResult<DocumentModel> result = co_await repository->copyDocument(tenantId, document);
  if (alive.expired()) co_return false;
  if (result.isFailure()) {
    showTemplateFailure(container, result, kTemplateNotCopied);
    co_return false;
  }
  invalidateTemplateViews(container, tenantId, document.folderId);
  showTemplateSuccess(container, kTemplateCopied);
  co_return true;
}

QCoro::Task<bool> DocumentActions::deleteDocument(platform::ProviderContainer* container, int64_t tenantId,
                                                  DocumentModel document, bool isTemplate) {
  if (!isTemplate) {
    auto task = deleteDocument(container, tenantId, std::move(document));
    co_return co_await std::move(task);
  }
  const std::weak_ptr<platform::detail::ContainerImpl> alive = container->implHandle();
  auto repository = co_await container->future(documentRepositoryProvider);
  const RepoResult<DocumentModel> result = co_await repository->deleteDocument(tenantId, document);
  if (alive.expired()) co_return false;
  if (result.isFailure()) {
    showTemplateFailure(container, result, kTemplateNotDeleted);
    co_return false;
  }
  invalidateTemplateViews(container, tenantId, document.folderId);
  showTemplateSuccess(container, kTemplateDeleted);
  co_return true;
}

QCoro::Task<bool> DocumentActions::createDocumentFromTemplate(platform::ProviderContainer* container,
                                                              int64_t tenantId, int64_t targetFolderId,
                                                              int64_t templateDocumentId,
                                                              QString documentName) {
  const std::weak_ptr<platform::detail::ContainerImpl> alive = container->implHandle();
  try {
    auto repository = co_await container->future(documentRepositoryProvider);
    const RepoResult<DocumentModel> result = co_await repository->commandCreateDocumentFromTemplate(
        tenantId, templateDocumentId, targetFolderId, documentName);
    if (alive.expired()) co_return false;
    if (result.isFailure() || !result.data()) {
      showTemplateFailure(container, result, kNotCreatedFromTemplate);
      co_return false;
    }
    invalidateDocumentView(container, tenantId, targetFolderId);
    showTemplateSuccess(container, kCreated);
    co_return true;
  } catch (const std::exception& error) {
    logTemplateFailure(QStringLiteral("createDocumentFromTemplate"),
                       {{QStringLiteral("tenantId"), QVariant::fromValue(tenantId)},
                        {QStringLiteral("targetFolderId"), QVariant::fromValue(targetFolderId)},
                        {QStringLiteral("templateDocumentId"), QVariant::fromValue(templateDocumentId)},
                        {QStringLiteral("documentName"), documentName}},
                       QString::fromUtf8(error.what()));
  }
  if (alive.expired()) co_return false;
  container->notifier(appMessageBusProvider)
      .error(sayT(container, kNotCreatedFromTemplate), std::chrono::seconds(6), std::nullopt, std::nullopt,
             nullptr, false);
  co_return false;
}

QCoro::Task<bool> DocumentActions::saveRootFolderAssignments(platform::ProviderContainer* container,
                                                             int64_t tenantId, int64_t templateDocumentId,
                                                             std::vector<int64_t> rootFolderIds) {
  const std::weak_ptr<platform::detail::ContainerImpl> alive = container->implHandle();
  try {
    auto repository = co_await container->future(documentRepositoryProvider);
    const RepoResult<bool> result =
        co_await repository->commandSetTemplateRootFolderLinks(tenantId, templateDocumentId, rootFolderIds);
    if (alive.expired()) co_return false;
    if (result.isFailure()) {
      showTemplateFailure(container, result, kAssignmentsNotSaved);
      co_return false;
    }
    container->invalidate(
        templateRootFolderAssignmentsProvider(DocumentStoreKey{tenantId, templateDocumentId}));
    container->invalidate(templatesByRootFolderProvider);
    showTemplateSuccess(container, kAssignmentsSaved);
    co_return true;
  } catch (const std::exception& error) {
    QVariantList ids;
    for (int64_t id : rootFolderIds) ids << QVariant::fromValue(id);
    logTemplateFailure(QStringLiteral("saveRootFolderAssignments"),
                       {{QStringLiteral("tenantId"), QVariant::fromValue(tenantId)},
                        {QStringLiteral("templateDocumentId"), QVariant::fromValue(templateDocumentId)},
                        {QStringLiteral("rootFolderIds"), ids}},
                       QString::fromUtf8(error.what()));
  }
  if (alive.expired()) co_return false;
  container->notifier(appMessageBusProvider)
      .error(sayT(container, kAssignmentsNotSaved), std::chrono::seconds(6), std::nullopt, std::nullopt,
             nullptr, false);
  co_return false;
}

}  // namespace velmora
