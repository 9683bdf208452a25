/*
 * Checks that MembersMapper turns protobuf member records into the app's models. Each test builds
 * a message, maps it, and reads the model back. A field that was never set on the message becomes
 * an empty optional, while the same field set to 0 or to empty text is kept as a present value.
 * Repeated entries keep the order in which they were added.
 */
#include "modules/members/mappers/members_mapper.h"

#include <gtest/gtest.h>

#include "core/utils/app_time.h"

namespace velmora::test {
namespace {

// The same summary is mapped twice, once without a birth timestamp and once with it set to 0. This
// checks that field presence, not the value, decides whether birthDate exists.
TEST(MembersMapperTest, SummaryKeepsAnUnsetBirthDateApartFromTheEpoch) {
  member::ProtoMemberSummary unset;
  unset.set_bwid(1001);
  unset.set_firstname("Hans");
  unset.set_lastname("Müller");
  const PersonSummaryModel withoutBirthDate = MembersMapper::fromProtoToSummary(unset);
  EXPECT_EQ(withoutBirthDate.bwId, 1001);
  EXPECT_EQ(withoutBirthDate.lastName, QStringLiteral("Müller"));
  EXPECT_FALSE(withoutBirthDate.birthDate.has_value());

  // Copied from the unset message so that the birth timestamp is the only difference between the
  // two mapped results.
  member::ProtoMemberSummary epoch = unset;
  epoch.set_birthdatets(0);
  const PersonSummaryModel atEpoch = MembersMapper::fromProtoToSummary(epoch);
  // ASSERT rather than EXPECT, because the lines below dereference birthDate and would crash if it
  // were empty.
  ASSERT_TRUE(atEpoch.birthDate.has_value());
  // 1 January 1970 01:00 in Zurich (winter time), whatever the machine's zone.
  EXPECT_EQ(atEpoch.birthDate->millisecondsSinceEpoch(), 0);
  EXPECT_EQ(atEpoch.birthDate->year(), 1970);
  EXPECT_EQ(atEpoch.birthDate->month(), 1);
  EXPECT_EQ(atEpoch.birthDate->day(), 1);
  EXPECT_EQ(atEpoch.birthDate->hour(), 1);
}

TEST(MembersMapperTest, OptionalFieldsOfEveryRecordTellUnsetFromZero) {
  member::ProtoGroupHeader header;
  header.set_id(7);
  header.set_name("Kirchenchor");
  const GroupHeaderModel bare = MembersMapper::mapGroupHeader(header);
  EXPECT_FALSE(bare.nameEn.has_value());
  EXPECT_FALSE(bare.nameFr.has_value());
  EXPECT_FALSE(bare.nameIt.has_value());
  EXPECT_FALSE(bare.groupFolderId.has_value());

  // Setting the English name to empty text still marks it as present, so the model holds an empty
  // string instead of nullopt.
  header.set_nameen("");
  header.set_namefr("Chœur");
  header.set_groupfolderid(0);
  header.set_isrulebased(true);
  const GroupHeaderModel set = MembersMapper::mapGroupHeader(header);
  ASSERT_TRUE(set.nameEn.has_value());
  EXPECT_TRUE(set.nameEn->isEmpty());
  EXPECT_EQ(set.nameFr, QStringLiteral("Chœur"));
  EXPECT_EQ(set.groupFolderId, 0);  // a set 0 names a folder
  EXPECT_TRUE(set.isRuleBased);

  member::ProtoGroupFolder folder;
  folder.set_id(11);
  folder.set_name("Chöre");
  EXPECT_FALSE(MembersMapper::mapGroupFolder(folder).parentId.has_value());
  // The folder's parentId follows the same rule: unset gives nullopt, while an explicit 0 gives a
  // present 0.
  folder.set_parentid(0);
  EXPECT_EQ(MembersMapper::mapGroupFolder(folder).parentId, 0);

  member::ProtoData data;
  data.set_id(1);
  data.set_keyid(1001);
  data.set_fieldid(3);
  // value is compared as plain text with no optional, so an unset value and empty text both read
  // as an empty QString.
  EXPECT_EQ(MembersMapper::mapData(data).value, QString());  // unset: empty text
  data.set_value("14.03.1958");
  EXPECT_EQ(MembersMapper::mapData(data).value, QStringLiteral("14.03.1958"));

  member::ProtoUpcomingBirthday birthday;
  birthday.set_bwid(5);
  birthday.set_fullname("Margrit Keller");
  const UpcomingBirthdayModel noDates = MembersMapper::mapUpcomingBirthday(birthday);
  EXPECT_FALSE(noDates.birthDate.has_value());
  EXPECT_FALSE(noDates.nextBirthday.has_value());
  EXPECT_FALSE(noDates.turningAge.has_value());
  // All three fields set to 0 map to present values: both dates become the epoch through AppTime,
  // and the age becomes 0.
  birthday.set_birthdatets(0);
  birthday.set_nextbirthdayts(0);
  birthday.set_turningage(0);
  const UpcomingBirthdayModel zeros = MembersMapper::mapUpcomingBirthday(birthday);
  EXPECT_EQ(zeros.birthDate, AppTime::fromMillisecondsSinceEpoch(0));
  EXPECT_EQ(zeros.nextBirthday, AppTime::fromMillisecondsSinceEpoch(0));
  EXPECT_EQ(zeros.turningAge, 0);
}

TEST(MembersMapperTest, FamilyAndMovementsKeepTheirOrder) {
  member::ProtoHhBwFamily family;
  // The ids are deliberately out of numeric order, so a mapper that sorted them would fail. Each
  // id is bw - 1000, giving 3, 1, 2 in that order.
  for (int bw : {1003, 1001, 1002}) {
    auto* entry = family.add_entries();
    entry->set_id(bw - 1000);
    entry->set_keyidhh(5001);
    entry->set_keyidbw(bw);
    entry->set_stateid(10);
  }
  auto* value = family.add_datas();
  value->set_keyid(5001);
  value->set_ishh(true);
  value->set_fieldid(1);
  value->set_value("Familie Müller");
  const FamilyModel mapped = MembersMapper::mapFamily(family);
  ASSERT_EQ(mapped.entries.size(), 3u);
  // The first entry added was bw 1003, so it maps to id 1003 - 1000 = 3, household 5001 and state
  // 10.
  EXPECT_EQ(mapped.entries[0], (HouseholdMemberModel{3, 5001, 1003, 10}));
  EXPECT_EQ(mapped.entries[2].keyIdBw, 1002);
  ASSERT_EQ(mapped.datas.size(), 1u);
  EXPECT_TRUE(mapped.datas[0].isHh);

  member::ProtoMemberMovementDashboardGroup group;
  group.set_type(member::MEMBER_MOVEMENT_TYPE_MOVE_IN);
  group.set_count(2);
  for (const char* name : {"Élodie Dubois", "Nicolas Dubois"}) {
    auto* item = group.add_items();
    item->set_displayname(name);
    item->set_type(member::MEMBER_MOVEMENT_TYPE_MOVE_IN);
    // Both items get the same timestamp, and it must come back unchanged in milliseconds.
    item->set_date(1786752000000);
  }
  const MemberMovementGroupModel movements = MembersMapper::mapMemberMovementGroup(group);
  EXPECT_EQ(movements.count, 2);
  ASSERT_EQ(movements.items.size(), 2u);
  EXPECT_EQ(movements.items[0].displayName, QStringLiteral("Élodie Dubois"));
  EXPECT_EQ(movements.items[1].date.millisecondsSinceEpoch(), 1786752000000);
}

}  // namespace
}  // namespace velmora::test
