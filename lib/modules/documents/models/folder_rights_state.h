#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "modules/documents/models/document_folder_rights.h"

namespace velmora {

enum class FolderRightsUserUpdateValidation { valid = 0, userNotFound = 1, lastAdminRequired = 2 };

enum class FolderRightsApplyStatus {
  success = 0,
  lastAdminRequired = 1,
  saveFailed = 2,
  propagationFailed = 3,
  alreadyInProgress = 4,
};

// How an apply of the collected changes ended.
struct FolderRightsApplyResult {
  FolderRightsApplyStatus status = FolderRightsApplyStatus::success;
  int64_t affectedChildren = 0;
  bool partiallySaved = false;
  bool reloadFailed = false;

  bool operator==(const FolderRightsApplyResult&) const = default;
};

// The users and roles of a folder as edited in the permissions page, with the values they had
// when loaded, so that each edited row is known (it is "dirty") until the next load.
class FolderRightsState {
 public:
  struct UserFlags {
    bool admin = false;
    bool read = false;
    bool write = false;
    bool operator==(const UserFlags&) const = default;
  };
  struct RoleFlags {
    bool read = false;
    bool write = false;
    bool operator==(const RoleFlags&) const = default;
  };

  FolderRightsState() = default;
  static FolderRightsState fromCurrent(std::vector<DocumentFolderUserRights> users,
                                       std::vector<DocumentFolderRoleRights> roles);

  const std::vector<DocumentFolderUserRights>& users() const { return users_; }
  const std::vector<DocumentFolderRoleRights>& roles() const { return roles_; }

  // Replaces the rows; the loaded values stay.
  FolderRightsState withUsers(std::vector<DocumentFolderUserRights> users) const;
  FolderRightsState withRoles(std::vector<DocumentFolderRoleRights> roles) const;

  bool isUserDirty(const DocumentFolderUserRights& user) const;
  bool isRoleDirty(const DocumentFolderRoleRights& role) const;
  std::vector<DocumentFolderUserRights> dirtyUsers() const;
  std::vector<DocumentFolderRoleRights> dirtyRoles() const;
  int dirtyCount() const;
  bool hasChanges() const { return dirtyCount() > 0; }
  int adminCount() const;
  FolderRightsUserUpdateValidation validateUserUpdate(const DocumentFolderUserRights& updated) const;

  bool operator==(const FolderRightsState&) const = default;

 private:
  std::vector<DocumentFolderUserRights> users_;
  std::vector<DocumentFolderRoleRights> roles_;
  std::map<int64_t, UserFlags> loadedUsers_;
  std::map<int64_t, RoleFlags> loadedRoles_;
};

// The columns of the permission grids whose boxes can be ticked.
enum class FolderRightsColumn { read, write, admin };

// What ticking or unticking a box makes of a row: admin implies write, write implies read;
// unticking a lower level while a higher one is set steps the row down to that level.
DocumentFolderUserRights folderRightsUserToggled(const DocumentFolderUserRights& user,
                                                 FolderRightsColumn column, bool ticked);
DocumentFolderRoleRights folderRightsRoleToggled(const DocumentFolderRoleRights& role,
                                                 FolderRightsColumn column, bool ticked);

}  // namespace velmora
