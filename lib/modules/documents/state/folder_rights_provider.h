#pragma once

#include <cstdint>

#include <qcoro/qcorotask.h>

#include "modules/documents/models/folder_rights_state.h"
#include "modules/documents/state/documents_by_folder_provider.h"
#include "platform/state/notifier.h"
#include "platform/state/notifier_provider.h"

namespace velmora {

// The users and roles of a folder with their rights, as the permissions page edits them; the key
// is the tenant and the folder. Loading fails with the server's message, or with the could-not
// text of the users or the roles when it has none.
class FolderRights : public platform::AsyncNotifier<FolderRightsState> {
 public:
  explicit FolderRights(DocumentStoreKey key) : key_(key) {}
  QCoro::Task<FolderRightsState> build() override;

  // Takes the changed row unless the last admin would lose admin; nothing without a state.
  FolderRightsUserUpdateValidation replaceUserRights(const DocumentFolderUserRights& updated);
  void replaceRoleRights(const DocumentFolderRoleRights& updated);

 private:
  DocumentStoreKey key_;
};

extern const platform::AsyncNotifierProviderFamily<FolderRights, DocumentStoreKey> folderRightsProvider;

// Saves the collected changes of a folder's rights: users first, then roles, one command each,
// then (when asked) the propagation to the subfolders; every way out reloads the rights from the
// server. The state tells whether an apply is running.
class FolderRightsActions : public platform::Notifier<bool> {
 public:
  explicit FolderRightsActions(DocumentStoreKey key) : key_(key) {}
  bool build() override { return false; }

  QCoro::Task<FolderRightsApplyResult> saveCurrentFolder();
  QCoro::Task<FolderRightsApplyResult> saveAndPropagate(bool overwriteAll = false);

 private:
  QCoro::Task<FolderRightsApplyResult> apply(bool propagate, bool overwriteAll);
  QCoro::Task<FolderRightsApplyResult> reloadAndBuildResult(FolderRightsApplyResult result,
                                                            bool savedSomething);

  DocumentStoreKey key_;
};

extern const platform::NotifierProviderFamily<FolderRightsActions, DocumentStoreKey>
    folderRightsActionsProvider;

}  // namespace velmora
