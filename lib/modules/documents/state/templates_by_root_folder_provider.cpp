/*
 * Two providers keyed by tenant and an id: one loads the templates of a root folder, the other the
 * root-folder links of a template. Both await the repository provider, then unwrap the result
 * through dataOrThrow with their own fallback text.
 */
#include "modules/documents/state/templates_by_root_folder_provider.h"

#include <stdexcept>

#include "modules/documents/data/document_repository.h"
#include "modules/documents/state/document_infra_providers.h"

namespace velmora {

namespace {

// Returns the result's value, or throws std::runtime_error. A failure and a success without data
// both throw; a message of only spaces counts as none, so "  " gives the fallback text.
template <class T>
T dataOrThrow(const RepoResult<T>& result, const char* fallback) {
  if (result.isFailure() || !result.data()) {
    const auto message = result.message();
    throw std::runtime_error(message && !message->trimmed().isEmpty() ? message->toStdString()
                                                                      : std::string(fallback));
  }
  return *result.data();
}

}  // namespace

QCoro::Task<std::vector<DocumentModel>> TemplatesByRootFolder::build() {
  auto self = keepSelf();
  auto repository = co_await ref().future(documentRepositoryProvider);
  // The key's id is the root folder here; below it is the template.
  const auto result = co_await repository->queryTemplatesByRootFolder(key_.tenantId, key_.id);
  co_return dataOrThrow(result, "Vorlagen konnten nicht geladen werden.");
}

const platform::AsyncNotifierProviderFamily<TemplatesByRootFolder, DocumentStoreKey>
    templatesByRootFolderProvider(platform::ProviderOptions{.name = "templatesByRootFolderProvider"});

QCoro::Task<std::vector<TemplateRootFolderAssignment>> TemplateRootFolderAssignments::build() {
  auto self = keepSelf();
  auto repository = co_await ref().future(documentRepositoryProvider);
  const auto result = co_await repository->queryStreamTemplateRootFolderLinks(key_.tenantId, key_.id);
  co_return dataOrThrow(result, "Template-Zuordnungen konnten nicht geladen werden.");
}

const platform::AsyncNotifierProviderFamily<TemplateRootFolderAssignments, DocumentStoreKey>
    templateRootFolderAssignmentsProvider(platform::ProviderOptions{
        .name = "templateRootFolderAssignmentsProvider"});

}  // namespace velmora
