// The rules of the permissions page without the page: what a ticked or unticked box makes of a
// row, which rows count as changed, and the last-admin check.
#include <gtest/gtest.h>

#include "modules/documents/models/folder_rights_state.h"

namespace velmora {
namespace {

// Builds a user row with the given boxes, named "User <id>", with entry 1 unless given. The third
// field is always 1.
DocumentFolderUserRights user(int64_t id, bool read, bool write, bool admin, int64_t entry = 1) {
  return DocumentFolderUserRights{entry, id,    1,     QStringLiteral("User %1").arg(id),
                                  read,  write, admin, QStringLiteral("Pfarrei")};
}

// Builds a role row named "Role <id>". Roles have read and write only.
DocumentFolderRoleRights role(int64_t id, bool read, bool write) {
  return DocumentFolderRoleRights{1, id, 1, QStringLiteral("Role %1").arg(id), read, write};
}

// One row of the table: the boxes before, the column clicked, whether it was ticked, and the boxes
// expected after.
struct BoxCase {
  const char* name;
  bool read, write, admin;  // before
  FolderRightsColumn column;
  bool ticked;
  bool readAfter, writeAfter, adminAfter;
};

// Ticking sets every box below the ticked one. Unticking leaves the row at the level below the
// box: unticking write on "rwa" gives "rw", unticking read on "rwa" gives "r", and only read
// unticked alone gives nothing.
TEST(FolderRightsRules, ABoxStepsTheUserRowUpOrDown) {
  using C = FolderRightsColumn;
  const BoxCase cases[] = {
      {"admin ticked on nothing sets all three", false, false, false, C::admin, true, true, true, true},
      {"admin unticked keeps write and read", true, true, true, C::admin, false, true, true, false},
      {"write ticked sets read, admin stays off", false, false, false, C::write, true, true, true, false},
      {"write ticked keeps admin", true, true, true, C::write, true, true, true, true},
      {"write unticked under admin steps down to write", true, true, true, C::write, false, true, true,
       false},
      {"write unticked without admin leaves read", true, true, false, C::write, false, true, false, false},
      {"read ticked alone", false, false, false, C::read, true, true, false, false},
      {"read unticked under admin steps down to read", true, true, true, C::read, false, true, false, false},
      {"read unticked under write steps down to read", true, true, false, C::read, false, true, false, false},
      {"read unticked alone removes it", true, false, false, C::read, false, false, false, false},
  };
  for (const BoxCase& c : cases) {
    const auto after = folderRightsUserToggled(user(7, c.read, c.write, c.admin), c.column, c.ticked);
    EXPECT_EQ(after.folderRightsRead, c.readAfter) << c.name;
    EXPECT_EQ(after.folderRightsWrite, c.writeAfter) << c.name;
    EXPECT_EQ(after.folderRightsAdmin, c.adminAfter) << c.name;
  }
}

// Same steps for roles. adminAfter stays false in every case, as role() takes no admin.
TEST(FolderRightsRules, ABoxStepsTheRoleRowUpOrDown) {
  using C = FolderRightsColumn;
  const BoxCase cases[] = {
      {"write ticked sets read", false, false, false, C::write, true, true, true, false},
      {"write unticked leaves read", true, true, false, C::write, false, true, false, false},
      {"read unticked under write steps down to read", true, true, false, C::read, false, true, false, false},
      {"read unticked alone removes it", true, false, false, C::read, false, false, false, false},
  };
  for (const BoxCase& c : cases) {
    // The admin fields of the cases are ignored here.
    const auto after = folderRightsRoleToggled(role(3, c.read, c.write), c.column, c.ticked);
    EXPECT_EQ(after.folderRightsRead, c.readAfter) << c.name;
    EXPECT_EQ(after.folderRightsWrite, c.writeAfter) << c.name;
  }
}

TEST(FolderRightsRules, ChangedRowsAreCountedAgainstTheLoadedValues) {
  // fromCurrent holds the loaded rows as the reference. User 3 has entry 0 and no rights.
  const auto state = FolderRightsState::fromCurrent(
      {user(1, true, true, true), user(2, true, false, false), user(3, false, false, false, 0)},
      {role(10, true, true), role(11, false, false)});
  EXPECT_FALSE(state.hasChanges());
  EXPECT_EQ(state.adminCount(), 1);

  // A change and its undoing: only rows that differ from the load count.
  auto changed =
      state.withUsers({user(1, true, true, true), user(2, true, true, false), user(3, true, false, false, 0)})
          .withRoles({role(10, true, true), role(11, true, false)});
  // Three rows differ from the load: user 2 gained write, user 3 gained read and role 11 gained
  // read. User 1 and role 10 are unchanged.
  EXPECT_EQ(changed.dirtyCount(), 3);
  // The changed users are listed in their order in the given rows.
  ASSERT_EQ(changed.dirtyUsers().size(), 2u);
  EXPECT_EQ(changed.dirtyUsers()[0].userId, 2);
  EXPECT_EQ(changed.dirtyUsers()[1].userId, 3);
  EXPECT_EQ(changed.dirtyRoles().size(), 1u);
  // Putting the loaded rows back clears every change.
  const auto undone = changed.withUsers(state.users()).withRoles(state.roles());
  EXPECT_FALSE(undone.hasChanges());

  // A row the load did not know counts as changed once it holds any right.
  const auto unknown = state.withUsers({user(1, true, true, true), user(9, false, false, false)});
  // User 9 is unknown to the load but holds no rights, so it does not count. User 1 is unchanged,
  // which makes 0.
  EXPECT_EQ(unknown.dirtyCount(), 0);
  EXPECT_EQ(state.withUsers({user(9, true, false, false)}).dirtyCount(), 1);
}

// User 1 is the only admin and cannot lose admin. User 2 may gain it, and id 5 is not in the state
// at all.
TEST(FolderRightsRules, TheLastAdminCannotLoseAdmin) {
  const auto single =
      FolderRightsState::fromCurrent({user(1, true, true, true), user(2, true, false, false)}, {});
  EXPECT_EQ(single.validateUserUpdate(user(1, true, true, false)),
            FolderRightsUserUpdateValidation::lastAdminRequired);
  EXPECT_EQ(single.validateUserUpdate(user(2, true, true, true)), FolderRightsUserUpdateValidation::valid);
  EXPECT_EQ(single.validateUserUpdate(user(5, true, true, true)),
            FolderRightsUserUpdateValidation::userNotFound);
  // With a second admin, user 1 may drop admin.
  const auto two = single.withUsers({user(1, true, true, true), user(2, true, true, true)});
  EXPECT_EQ(two.validateUserUpdate(user(1, true, true, false)), FolderRightsUserUpdateValidation::valid);
}

}  // namespace
}  // namespace velmora
