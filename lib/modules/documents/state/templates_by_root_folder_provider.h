#pragma once

#include <vector>

#include <qcoro/qcorotask.h>

#include "modules/documents/models/document_model.h"
#include "modules/documents/models/template_root_folder_link_option.h"
#include "modules/documents/state/documents_by_folder_provider.h"
#include "platform/state/notifier.h"
#include "platform/state/notifier_provider.h"

namespace velmora {

// The templates offered in a root folder; the key is the tenant and the root folder. Loading fails
// with the server's message, or "Vorlagen konnten nicht geladen werden." when it has none.
class TemplatesByRootFolder : public platform::AsyncNotifier<std::vector<DocumentModel>> {
 public:
  explicit TemplatesByRootFolder(DocumentStoreKey key) : key_(key) {}
  QCoro::Task<std::vector<DocumentModel>> build() override;

 private:
  DocumentStoreKey key_;
};

extern const platform::AsyncNotifierProviderFamily<TemplatesByRootFolder, DocumentStoreKey>
    templatesByRootFolderProvider;

// The root folders of the tenant with whether a template is offered there (action 128); the key
// is the tenant and the template. Loading fails with the server's message, or
// "Template-Zuordnungen konnten nicht geladen werden." when it has none.
class TemplateRootFolderAssignments
    : public platform::AsyncNotifier<std::vector<TemplateRootFolderAssignment>> {
 public:
  explicit TemplateRootFolderAssignments(DocumentStoreKey key) : key_(key) {}
  QCoro::Task<std::vector<TemplateRootFolderAssignment>> build() override;

 private:
  DocumentStoreKey key_;
};

extern const platform::AsyncNotifierProviderFamily<TemplateRootFolderAssignments, DocumentStoreKey>
    templateRootFolderAssignmentsProvider;

}  // namespace velmora
