/*
 * Holds the folder-rights store and the actions that save it. FolderRights loads the user and role
 * rights of a tenant's folder and lets the page edit them locally. FolderRightsActions reads the
 * edited state and sends one add or delete command per changed user, then per changed role. It can
 * then ask the backend to pass the rights on to child folders, and finally invalidates and reloads
 * the stores. Its own state is the running mark, true while apply runs, which turns away a second
 * call.
 */
#include "modules/documents/state/folder_rights_provider.h"

#include <stdexcept>

#include "core/logging/app_logger.h"
#include "modules/documents/data/document_repository.h"
#include "modules/documents/state/document_infra_providers.h"
#include "modules/documents/state/folders_by_tenant_provider.h"
#include "platform/state/provider_container.h"

namespace velmora {

namespace {

[[noreturn]] void failWith(const std::optional<QString>& message, const char* fallback) {
  // A message of only whitespace counts as none, so the fallback text is thrown.
  throw std::runtime_error(message && !message->trimmed().isEmpty() ? message->toStdString()
                                                                    : std::string(fallback));
}

}  // namespace

QCoro::Task<FolderRightsState> FolderRights::build() {
  auto self = keepSelf();
  auto repository = co_await ref().future(documentRepositoryProvider);
  // Users are loaded before roles, one after the other; a user failure throws before the roles are
  // asked for.
  const auto users = co_await repository->queryStreamFolderUserRights(key_.tenantId, key_.id);
  if (users.isFailure()) failWith(users.message(), "Benutzerrechte konnten nicht geladen werden.");
  const auto roles = co_await repository->queryStreamFolderRoleRights(key_.tenantId, key_.id);
  if (roles.isFailure()) failWith(roles.message(), "Rollenrechte konnten nicht geladen werden.");
  co_return FolderRightsState::fromCurrent(users.data().value_or(std::vector<DocumentFolderUserRights>{}),
                                           roles.data().value_or(std::vector<DocumentFolderRoleRights>{}));
}

FolderRightsUserUpdateValidation FolderRights::replaceUserRights(const DocumentFolderUserRights& updated) {
  const FolderRightsState* current = state().valueOrNull();
  // Without a loaded value there is nothing to update, which is reported as userNotFound.
  if (!current) return FolderRightsUserUpdateValidation::userNotFound;
  const FolderRightsUserUpdateValidation validation = current->validateUserUpdate(updated);
  if (validation != FolderRightsUserUpdateValidation::valid) return validation;
  // Works on a copy and sets a new state, so the old state object is left unchanged; every entry
  // with the user's id is replaced.
  std::vector<DocumentFolderUserRights> users = current->users();
  for (DocumentFolderUserRights& user : users)
    if (user.userId == updated.userId) user = updated;
  setState(platform::AsyncValue<FolderRightsState>::data(current->withUsers(std::move(users))));
  return validation;
}

void FolderRights::replaceRoleRights(const DocumentFolderRoleRights& updated) {
  const FolderRightsState* current = state().valueOrNull();
  if (!current) return;
  std::vector<DocumentFolderRoleRights> roles = current->roles();
  bool found = false;
  for (DocumentFolderRoleRights& role : roles) {
    if (role.profileId != updated.profileId) continue;
    role = updated;
    found = true;
  }
  // An update for a profile that is not in the list is ignored and leaves the state as it was.
  if (!found) return;
  setState(platform::AsyncValue<FolderRightsState>::data(current->withRoles(std::move(roles))));
}

const platform::AsyncNotifierProviderFamily<FolderRights, DocumentStoreKey> folderRightsProvider(
    platform::ProviderOptions{.name = "folderRightsProvider"});

QCoro::Task<FolderRightsApplyResult> FolderRightsActions::saveCurrentFolder() {
  auto task = apply(false, false);
  co_return co_await std::move(task);
}

QCoro::Task<FolderRightsApplyResult> FolderRightsActions::saveAndPropagate(bool overwriteAll) {
  auto task = apply(true, overwriteAll);
  co_return co_await std::move(task);
}

QCoro::Task<FolderRightsApplyResult> FolderRightsActions::apply(bool propagate, bool overwriteAll) {
  using Status = FolderRightsApplyStatus;
  // A second call while one runs returns alreadyInProgress and does nothing else.
  if (state()) co_return FolderRightsApplyResult{Status::alreadyInProgress};
  auto self = keepSelf();
  platform::ProviderContainer& container = ref().container();
  std::optional<FolderRightsState> current;
  try {
    // Any throw from reading the rights store is swallowed and leaves current empty, as does a
    // store without a value.
    const auto loaded = container.read(folderRightsProvider(key_));
    if (const FolderRightsState* value = loaded.valueOrNull()) current = *value;
  } catch (...) {
  }
  // Nothing is sent unless at least one admin remains in the edited state; this check also covers
  // a missing state.
  if (!current || current->adminCount() < 1) co_return FolderRightsApplyResult{Status::lastAdminRequired};
  // Only the changed entries are sent, taken from the state as it stands before the running mark
  // is set.
  const std::vector<DocumentFolderUserRights> users = current->dirtyUsers();
  const std::vector<DocumentFolderRoleRights> roles = current->dirtyRoles();
  // The page may close while the commands run: the running mark and this object stay until the end.
  auto keep = ref().keepAlive();
  setState(true);

  FolderRightsApplyResult result;
  bool saved = false;
  bool propagating = false;
  try {
    auto repository = co_await container.future(documentRepositoryProvider);
    if (!mounted()) co_return result;
    bool failed = false;
    for (const DocumentFolderUserRights& user : users) {
      // A user left with no read, write or admin right is deleted; any one right makes the command
      // an add.
      const bool none = !user.folderRightsRead && !user.folderRightsWrite && !user.folderRightsAdmin;
      const auto operation = none ? communicator::CRUD_DELETE : communicator::CRUD_ADD;
      const auto answer = co_await repository->commandFolderUserRight(key_.tenantId, user, operation);
      if (!mounted()) co_return result;  // the container went away meanwhile
      if (answer.isFailure()) {
        failed = true;
        break;
      }
      // saved records that at least one command got through, so a later failure still reports a
      // partial save and the folder list is reloaded.
      saved = true;
    }
    // Roles are sent only when every user command succeeded; the first failing command stops all
    // the rest.
    if (!failed) {
      for (const DocumentFolderRoleRights& role : roles) {
        // For roles only read and write decide between delete and add.
        const bool none = !role.folderRightsRead && !role.folderRightsWrite;
        const auto operation = none ? communicator::CRUD_DELETE : communicator::CRUD_ADD;
        const auto answer = co_await repository->commandFolderRoleRight(key_.tenantId, role, operation);
        if (!mounted()) co_return result;
        if (answer.isFailure()) {
          failed = true;
          break;
        }
        saved = true;
      }
    }
    if (failed) {
      result = {Status::saveFailed, 0, saved};
    } else if (!propagate) {
      result = {Status::success};
    } else {
      // Set before the propagation call, so an exception thrown from here on is reported as
      // propagationFailed, not saveFailed.
      propagating = true;
      std::vector<int64_t> userIds;
      for (const auto& user : users) userIds.push_back(user.userId);
      std::vector<int64_t> profileIds;
      for (const auto& role : roles) profileIds.push_back(role.profileId);
      // Only the ids of the changed users and roles are passed on, with overwriteAll as the caller
      // gave it.
      const auto answer = co_await repository->commandPropagateRights(
          key_.tenantId, key_.id, std::move(userIds), std::move(profileIds), overwriteAll);
      if (!mounted()) co_return result;
      // A success without data counts as a propagation failure.
      if (answer.isFailure() || !answer.data()) {
        result = {Status::propagationFailed, 0, saved};
      } else {
        result = {Status::success, answer.data()->affectedChildren};
      }
    }
  } catch (const std::exception& error) {
    // After disposal nothing is logged and the result gathered so far is returned.
    if (!mounted()) co_return result;
    AppLogger::error(QStringLiteral("applyFolderRights failed"),
                     {.data = {{QStringLiteral("tenantId"), QVariant::fromValue(key_.tenantId)},
                               {QStringLiteral("folderId"), QVariant::fromValue(key_.id)}},
                      .source = QStringLiteral("FolderRightsActions/apply"),
                      .error = QString::fromUtf8(error.what())});
    result = {propagating ? Status::propagationFailed : Status::saveFailed, 0, saved};
  }
  // The rights store is always reloaded; the tenant's folder list is invalidated only when a
  // command got through or propagation was requested.
  auto reload = reloadAndBuildResult(result, saved || propagate);
  result = co_await std::move(reload);
  // The running mark is cleared only after the reload, so a new apply cannot start before the
  // stores have been refreshed.
  if (mounted()) setState(false);
  co_return result;
}

QCoro::Task<FolderRightsApplyResult> FolderRightsActions::reloadAndBuildResult(FolderRightsApplyResult result,
                                                                               bool savedSomething) {
  if (!mounted()) co_return result;
  platform::ProviderContainer& container = ref().container();
  // Invalidating both stores before awaiting the rights store makes the reload fetch fresh data
  // rather than the cached state.
  if (savedSomething) container.invalidate(foldersByTenantProvider(key_.tenantId));
  container.invalidate(folderRightsProvider(key_));
  try {
    auto reload = container.future(folderRightsProvider(key_));
    (void)co_await std::move(reload);
  } catch (...) {
    // A failed reload leaves the status unchanged and only sets reloadFailed.
    result.reloadFailed = true;
  }
  co_return result;
}

const platform::NotifierProviderFamily<FolderRightsActions, DocumentStoreKey> folderRightsActionsProvider(
    platform::ProviderOptions{.name = "folderRightsActionsProvider"});

}  // namespace velmora
