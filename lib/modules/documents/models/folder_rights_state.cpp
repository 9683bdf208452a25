/*
 * Tracks the edited user and role rows of a folder's permission grid against the flags they had
 * when loaded, and computes how ticking a box changes a row. fromCurrent takes a snapshot keyed by
 * user id and profile id. withUsers and withRoles replace the rows but keep that snapshot, so the
 * dirty checks compare each edited row with its loaded flags until the next fromCurrent.
 * validateUserUpdate guards against taking away the last admin, and the two free toggle functions
 * keep admin implying write and write implying read.
 */
#include "modules/documents/models/folder_rights_state.h"

#include <algorithm>

namespace velmora {

// When a user or profile id repeats, the later row's flags overwrite the earlier one's in the
// loaded maps.
FolderRightsState FolderRightsState::fromCurrent(std::vector<DocumentFolderUserRights> users,
                                                 std::vector<DocumentFolderRoleRights> roles) {
  FolderRightsState state;
  for (const DocumentFolderUserRights& user : users)
    state.loadedUsers_[user.userId] = {user.folderRightsAdmin, user.folderRightsRead, user.folderRightsWrite};
  for (const DocumentFolderRoleRights& role : roles)
    state.loadedRoles_[role.profileId] = {role.folderRightsRead, role.folderRightsWrite};
  state.users_ = std::move(users);
  state.roles_ = std::move(roles);
  return state;
}

FolderRightsState FolderRightsState::withUsers(std::vector<DocumentFolderUserRights> users) const {
  FolderRightsState copy = *this;
  copy.users_ = std::move(users);
  return copy;
}

FolderRightsState FolderRightsState::withRoles(std::vector<DocumentFolderRoleRights> roles) const {
  FolderRightsState copy = *this;
  copy.roles_ = std::move(roles);
  return copy;
}

// A user with no loaded entry is a new row: it counts as changed only once some box is ticked, so
// adding a row with every box clear changes nothing.
bool FolderRightsState::isUserDirty(const DocumentFolderUserRights& user) const {
  const UserFlags now{user.folderRightsAdmin, user.folderRightsRead, user.folderRightsWrite};
  const auto loaded = loadedUsers_.find(user.userId);
  if (loaded == loadedUsers_.end()) return now.admin || now.read || now.write;
  return loaded->second != now;
}

bool FolderRightsState::isRoleDirty(const DocumentFolderRoleRights& role) const {
  const RoleFlags now{role.folderRightsRead, role.folderRightsWrite};
  const auto loaded = loadedRoles_.find(role.profileId);
  if (loaded == loadedRoles_.end()) return now.read || now.write;
  return loaded->second != now;
}

std::vector<DocumentFolderUserRights> FolderRightsState::dirtyUsers() const {
  std::vector<DocumentFolderUserRights> out;
  std::copy_if(users_.begin(), users_.end(), std::back_inserter(out),
               [this](const DocumentFolderUserRights& user) { return isUserDirty(user); });
  return out;
}

std::vector<DocumentFolderRoleRights> FolderRightsState::dirtyRoles() const {
  std::vector<DocumentFolderRoleRights> out;
  std::copy_if(roles_.begin(), roles_.end(), std::back_inserter(out),
               [this](const DocumentFolderRoleRights& role) { return isRoleDirty(role); });
  return out;
}

// Rebuilds both dirty lists on every call; hasChanges goes through it as well.
int FolderRightsState::dirtyCount() const {
  return static_cast<int>(dirtyUsers().size() + dirtyRoles().size());
}

// Counts admins among the current, edited rows, not the loaded ones.
int FolderRightsState::adminCount() const {
  return static_cast<int>(
      std::count_if(users_.begin(), users_.end(),
                    [](const DocumentFolderUserRights& user) { return user.folderRightsAdmin; }));
}

FolderRightsUserUpdateValidation FolderRightsState::validateUserUpdate(
    const DocumentFolderUserRights& updated) const {
  const auto current = std::find_if(users_.begin(), users_.end(), [&](const DocumentFolderUserRights& user) {
    return user.userId == updated.userId;
  });
  if (current == users_.end()) return FolderRightsUserUpdateValidation::userNotFound;
  // Only taking admin away is checked. With two admins, removing one sees a count of 2 and passes;
  // with one left, it is refused.
  if (current->folderRightsAdmin && !updated.folderRightsAdmin && adminCount() <= 1)
    return FolderRightsUserUpdateValidation::lastAdminRequired;
  return FolderRightsUserUpdateValidation::valid;
}

DocumentFolderUserRights folderRightsUserToggled(const DocumentFolderUserRights& user,
                                                 FolderRightsColumn column, bool ticked) {
  const bool read = user.folderRightsRead;
  const bool write = user.folderRightsWrite;
  const bool admin = user.folderRightsAdmin;
  // Ticking sets the column and every lower one; unticking admin keeps read and write as they
  // were.
  switch (column) {
    case FolderRightsColumn::admin:
      return ticked ? user.withRights(true, true, true) : user.withRights(read, write, false);
    case FolderRightsColumn::write:
      if (ticked) return user.withRights(true, true, admin);
      // Unticking write while admin is set drops only admin, leaving read and write.
      if (admin) return user.withRights(true, true, false);
      return user.withRights(read, false, false);
    case FolderRightsColumn::read:
      if (ticked) return user.withRights(true, write, admin);
      // Unticking read while write or admin is set leaves read ticked and clears the rest;
      // otherwise all three clear.
      if (write || admin) return user.withRights(true, false, false);
      return user.withRights(false, false, false);
  }
  // Reached only for a column value outside the enum; the row comes back unchanged.
  return user;
}

DocumentFolderRoleRights folderRightsRoleToggled(const DocumentFolderRoleRights& role,
                                                 FolderRightsColumn column, bool ticked) {
  const bool read = role.folderRightsRead;
  const bool write = role.folderRightsWrite;
  switch (column) {
    case FolderRightsColumn::write:
      return ticked ? role.withRights(true, true) : role.withRights(read, false);
    case FolderRightsColumn::read:
      if (ticked) return role.withRights(true, write);
      if (write) return role.withRights(true, false);
      return role.withRights(false, false);
    // Roles have no admin column, so the row comes back unchanged.
    case FolderRightsColumn::admin:
      return role;
  }
  return role;
}

}  // namespace velmora
