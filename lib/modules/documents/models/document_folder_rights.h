#pragma once

#include <cstdint>

#include <QString>

namespace velmora {

// One user's rights on a folder. `ordnerRightId` 0: the user has no entry on the folder.
// Admin implies write, write implies read.
struct DocumentFolderUserRights {
  int64_t ordnerRightId = 0;
  int64_t userId = 0;
  int64_t folderId = 0;
  QString userName;
  bool folderRightsRead = false;
  bool folderRightsWrite = false;
  bool folderRightsAdmin = false;
  QString mandant;  // the user's tenant

  bool operator==(const DocumentFolderUserRights&) const = default;

  DocumentFolderUserRights withRights(bool read, bool write, bool admin) const {
    DocumentFolderUserRights copy = *this;
    copy.folderRightsRead = read;
    copy.folderRightsWrite = write;
    copy.folderRightsAdmin = admin;
    return copy;
  }
};

// One role's rights on a folder (read and write only).
struct DocumentFolderRoleRights {
  int64_t ordnerRightId = 0;
  int64_t profileId = 0;
  int64_t folderId = 0;
  QString roleName;
  bool folderRightsRead = false;
  bool folderRightsWrite = false;

  bool operator==(const DocumentFolderRoleRights&) const = default;

  DocumentFolderRoleRights withRights(bool read, bool write) const {
    DocumentFolderRoleRights copy = *this;
    copy.folderRightsRead = read;
    copy.folderRightsWrite = write;
    return copy;
  }
};

}  // namespace velmora
