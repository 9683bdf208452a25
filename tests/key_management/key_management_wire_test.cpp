/*
 * Checks the key-management conversions between app models and wire messages with table-driven
 * tests. The key_ticks functions turn epoch milliseconds into ticks and back. On reading, small
 * values are taken as milliseconds and larger ones as ticks. The mappers copy models to and from
 * protos under the caller's tenant, and they refuse ids too wide for the wire. The count helpers
 * tally distributions by key set id. Most tables stream the input of a row into its failure
 * message, so a failing row names itself.
 */
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// The key-management wire forms: instants as ticks (and back, in either form), ids and tenants on
// sending, versions copied through, the option labels, the receipt template's empty values and
// the counts of distributions per key set.
#include <gtest/gtest.h>

#include <limits>

#include "event.pb.h"
#include "key_management.pb.h"
#include "modules/key_management/data/key_management_ticks.h"
#include "modules/key_management/mappers/key_management_key_distribution_mapper.h"
#include "modules/key_management/mappers/key_management_key_mappers.h"
#include "modules/key_management/mappers/key_management_room_key_mapper.h"
#include "modules/key_management/mappers/key_receipt_template_mapper.h"

namespace velmora::test {
namespace {

// Both ends of int64_t, used to probe the saturation and truncation at the edges of the tick
// conversions.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// toWire sends ms * 10000 + kEpochTicks, so 1 ms gives 10000 + 621355968000000000 =
// 621355968000010000. Zero and every negative instant go out as 0. Any instant whose ticks would
// pass the int64 maximum saturates at kMax instead of wrapping, as the pair of boundary rows
// shows.
TEST(KeyTicks, InstantsGoOutAsTicks) {
  const struct {
    int64_t epochMs;
    int64_t wire;
  } cases[] = {
      {0, 0},
      {-1, 0},
      {kMin, 0},
      {1, 621355968000010000LL},
      {1704556800000LL, 638401536000000000LL},  // 2024-01-06
      // The largest instant whose ticks fit, and the first that would overflow.
      {(kMax - key_ticks::kEpochTicks) / 10000,
       (kMax - key_ticks::kEpochTicks) / 10000 * 10000 + key_ticks::kEpochTicks},
      {(kMax - key_ticks::kEpochTicks) / 10000 + 1, kMax},
      {kMax, kMax},
  };
  for (const auto& c : cases) EXPECT_EQ(key_ticks::toWire(c.epochMs), c.wire) << c.epochMs;
}

// fromWire takes values within ±8640000000000000 unchanged as milliseconds and reads anything
// beyond as ticks: (wire - kEpochTicks) / 10000, truncated toward zero. So 621355967999980000,
// which is 20000 below kEpochTicks, reads as -2, while 621355967999990001, only 9999 below, reads
// as 0. The kMin row computes its expected value in __int128 because kMin - kEpochTicks overflows
// int64.
TEST(KeyTicks, ReadingAcceptsMillisecondsAndTicks) {
  const struct {
    int64_t wire;
    int64_t epochMs;
  } cases[] = {
      {0, 0},
      {1704556800000LL, 1704556800000LL},
      {8640000000000000LL, 8640000000000000LL},    // the largest value read as milliseconds
      {-8640000000000000LL, -8640000000000000LL},  // and the smallest
      {8640000000000001LL, (8640000000000001LL - key_ticks::kEpochTicks) / 10000},
      {621355968000000000LL, 0},
      {638401536000000000LL, 1704556800000LL},
      {621355968000009999LL, 0},  // truncated toward zero
      {621355967999990001LL, 0},  // from below too
      {621355967999980000LL, -2},
      {kMax, (kMax - key_ticks::kEpochTicks) / 10000},
      {kMin, static_cast<int64_t>((static_cast<__int128>(kMin) - key_ticks::kEpochTicks) / 10000)},
  };
  // The round trip below uses only positive instants, because toWire sends every negative one as
  // 0.
  for (const auto& c : cases) EXPECT_EQ(key_ticks::fromWire(c.wire), c.epochMs) << c.wire;
  // What goes out comes back.
  for (int64_t ms : {int64_t{1}, int64_t{1704556800000LL}, int64_t{253402300799999LL}})
    EXPECT_EQ(key_ticks::fromWire(key_ticks::toWire(ms)), ms) << ms;
}

// A date is held to what a date can mean (0001-01-02 to 9999-12-30, UTC), and the caller told.
TEST(KeyTicks, ReadingHoldsADateToTheRangeItCanMean) {
  // fromWireClamped holds the result between kEarliestMs and kLatestMs and raises the flag only
  // when it had to move the value. Values exactly at either bound pass unflagged. kEpochTicks is
  // still read as ticks and gives 0.
  const struct {
    int64_t wire;
    int64_t epochMs;
    bool clamped;
  } cases[] = {
      {0, 0, false},
      {1704556800000LL, 1704556800000LL, false},
      {key_ticks::kEarliestMs, key_ticks::kEarliestMs, false},
      {key_ticks::kLatestMs, key_ticks::kLatestMs, false},
      {key_ticks::kEarliestMs - 1, key_ticks::kEarliestMs, true},
      {-8640000000000000LL, key_ticks::kEarliestMs, true},
      {key_ticks::kEpochTicks, 0, false},  // ticks
      {kMax, key_ticks::kLatestMs, true},
      {kMin, key_ticks::kEarliestMs, true},
  };
  for (const auto& c : cases) {
    // Reset for each row, so that a clamp in one row cannot carry into the next.
    bool clamped = false;
    EXPECT_EQ(key_ticks::fromWireClamped(c.wire, clamped), c.epochMs) << c.wire;
    EXPECT_EQ(clamped, c.clamped) << c.wire;
  }
}

// toProtoSchluessel always writes the tenant passed in (5), not the model's pfarreiId (3). With
// forceIdZero it sends id 0, as for an add; otherwise it sends the model's id. ts goes out
// whenever the model holds one, add or not.
TEST(KeyManagementMappers, AKeySetTakesTheCallersTenantAndItsIdOnlyWhenNotAdded) {
  KeyModel key;
  key.schluesselId = 17;
  key.pfarreiId = 3;
  key.schluesselNummer = QStringLiteral("HS-01");
  key.schluesselActiv = 1;
  const struct {
    std::optional<QByteArray> ts;
    bool forceIdZero;
    int32_t id;
    bool hasTs;
  } cases[] = {
      {std::nullopt, true, 0, false},
      {QByteArray("v1"), false, 17, true},
      {QByteArray("v1"), true, 0, true},  // an add keeps the version it holds
  };
  for (const auto& c : cases) {
    key.ts = c.ts;
    const auto proto = KeyManagementKeyMappers::toProtoSchluessel(key, 5, c.forceIdZero);
    EXPECT_EQ(proto.schluesselid(), c.id);
    EXPECT_EQ(proto.pfarreiid(), 5);
    EXPECT_EQ(!proto.ts().empty(), c.hasTs);
    EXPECT_EQ(proto.schluesselnummer(), "HS-01");
  }
  // fromProtoSchluessel takes no tenant, so the round trip compares equal only once the model's
  // pfarreiId matches the tenant that was sent.
  key.ts = QByteArray("v1");
  key.pfarreiId = 5;
  EXPECT_EQ(KeyManagementKeyMappers::fromProtoSchluessel(KeyManagementKeyMappers::toProtoSchluessel(key, 5)),
            key);
}

// Ids are int64_t in the models but must fit int32 on the wire. 2^31 is one past the int32 maximum
// and throws std::out_of_range, unless forceIdZero replaces it with 0. The tenant is checked too
// (2^32), and so is a distribution's schluesselId, here far below the int32 minimum.
TEST(KeyManagementMappers, IdsThatDoNotFitTheWireAreRefused) {
  KeyModel key;
  key.schluesselId = int64_t{1} << 31;
  EXPECT_THROW(KeyManagementKeyMappers::toProtoSchluessel(key, 101), std::out_of_range);
  EXPECT_NO_THROW(KeyManagementKeyMappers::toProtoSchluessel(key, 101, true));  // an add sends 0
  key.schluesselId = 1;
  EXPECT_THROW(KeyManagementKeyMappers::toProtoSchluessel(key, int64_t{1} << 32), std::out_of_range);
  KeyDistribution distribution;
  distribution.schluesselId = -(int64_t{1} << 40);
  EXPECT_THROW(KeyManagementKeyDistributionMapper::toProtoSchluesselausgabe(distribution, 101),
               std::out_of_range);
}

// The issue time 1704556800000 ms goes out as 638401536000000000 ticks, and the unset return time
// stays 0 on the wire. fromProtoSchluesselausgabe therefore restores the model exactly, including
// the two-byte ts and the non-ASCII first name. The third argument zeroes the id, as for an add.
TEST(KeyManagementMappers, ADistributionTravelsWithTicksAndComesBackUnchanged) {
  KeyDistribution d;
  d.schluesselausgabeId = 9;
  d.pfarreiId = 101;
  d.keyId = 4;
  d.schluesselId = 4;
  d.schluesselausgabeDepot = 20.5;
  d.schluesselausgabeAusgabe = 1704556800000LL;
  d.schluesselausgabeVorname = QString::fromUtf8("Jürg");
  d.schluesselausgabeNachname = QStringLiteral("Roth");
  d.schluesselausgabeInfo = QStringLiteral("Info");
  d.ts = QByteArray("\x01\x02", 2);
  const auto proto = KeyManagementKeyDistributionMapper::toProtoSchluesselausgabe(d, 101);
  EXPECT_EQ(proto.schluesselausgabeausgabe(), 638401536000000000LL);
  EXPECT_EQ(proto.schluesselausgabezurueck(), 0);
  EXPECT_EQ(KeyManagementKeyDistributionMapper::fromProtoSchluesselausgabe(proto), d);
  EXPECT_EQ(KeyManagementKeyDistributionMapper::toProtoSchluesselausgabe(d, 101, true).schluesselausgabeid(),
            0);
}

// empfaengerName trims each part and joins the non-blank ones with a single space. Two blank parts
// give an empty string.
TEST(KeyManagementMappers, RecipientNamesLeaveBlankPartsOut) {
  const struct {
    const char* first;
    const char* last;
    const char* name;
  } cases[] = {
      {"Hans", "Müller", "Hans Müller"},
      {"  ", "Müller", "Müller"},
      {" Hans ", "", "Hans"},
      {"", " ", ""},
  };
  for (const auto& c : cases) {
    KeyDistribution d;
    d.schluesselausgabeVorname = QString::fromUtf8(c.first);
    d.schluesselausgabeNachname = QString::fromUtf8(c.last);
    EXPECT_EQ(d.empfaengerName(), QString::fromUtf8(c.name)) << c.first << "|" << c.last;
  }
}

TEST(KeyManagementMappers, RoomsAndBuildingsGetTheirLabels) {
  event::ProtoRoom room;
  room.set_id(12);
  room.set_adrid(1);
  // A room without a name is labelled by its id, as "(ID: 12)"; once it has a name, the name alone
  // is the label.
  EXPECT_EQ(KeyManagementRoomKeyMapper::fromProtoRoom(room),
            (KeyRoomOptionModel{12, QStringLiteral("(ID: 12)"), 1}));
  room.set_name("Sitzungszimmer");
  EXPECT_EQ(KeyManagementRoomKeyMapper::fromProtoRoom(room).label, QStringLiteral("Sitzungszimmer"));

  // The name is joined to the rest by " – ", the street to the postcode and location by ", ", and
  // the postcode to the location by a space. Blank or whitespace-only parts drop out together with
  // their separators. An address with nothing left falls back to "(ID: 7)".
  const struct {
    const char* name;
    const char* street;
    const char* plz;
    const char* location;
    const char* label;
  } cases[] = {
      {"Pfarreizentrum", "Kirchweg 3", "4051", "", "Pfarreizentrum – Kirchweg 3, 4051"},
      {"Pfarreizentrum", "Kirchweg 3", "4051", "Basel", "Pfarreizentrum – Kirchweg 3, 4051 Basel"},
      {"", "Kirchweg 3", " ", "Basel", "Kirchweg 3, Basel"},
      {"Kirche", " ", "", "", "Kirche"},
      {"", "", "4051", "Basel", "4051 Basel"},
      {" ", "", "", "", "(ID: 7)"},
  };
  for (const auto& c : cases) {
    event::ProtoAddress address;
    // Every row shares id 7, which shows only in the fallback row.
    address.set_id(7);
    address.set_name(c.name);
    address.set_street(c.street);
    address.set_plz(c.plz);
    address.set_location(c.location);
    EXPECT_EQ(KeyManagementRoomKeyMapper::fromProtoAddress(address).label, QString::fromUtf8(c.label))
        << c.label;
  }
}

TEST(KeyManagementMappers, ARoomAssignmentTakesTheCallersTenant) {
  const RoomKeyModel assignment{33, 12, 4, QStringLiteral("Eingang"), QByteArray("v"), 0};
  // With the flag, toProto sends id 0 under tenant 101. The round trip without the flag restores
  // every field of the assignment.
  const auto added = KeyManagementRoomKeyMapper::toProto(assignment, 101, true);
  EXPECT_EQ(added.raumschluesselid(), 0);
  EXPECT_EQ(added.pfarreiid(), 101);
  EXPECT_EQ(KeyManagementRoomKeyMapper::fromProto(KeyManagementRoomKeyMapper::toProto(assignment, 101)),
            assignment);
}

TEST(KeyManagementMappers, TheReceiptTemplateKeepsEmptyValuesAbsent) {
  key_management::ProtoKeyReceiptTemplate proto;
  proto.set_pfarreiid(101);
  proto.set_headertext("Quittung");
  proto.set_showdepot(true);
  // Fields never set on the proto (the colour, the logo) come back as empty optionals rather than
  // empty values. toProto leaves them unset again, so the serialized bytes match the input.
  const KeyReceiptTemplateModel model = KeyReceiptTemplateMapper::fromProto(proto);
  EXPECT_EQ(model.headerText, QStringLiteral("Quittung"));
  EXPECT_FALSE(model.primaryColor.has_value());
  EXPECT_FALSE(model.logoBytes.has_value());
  EXPECT_TRUE(model.showDepot);
  EXPECT_EQ(KeyReceiptTemplateMapper::toProto(model).SerializeAsString(), proto.SerializeAsString());

  // A change can set a part to absent, keep it, or set it; the flags are always given.
  const KeyReceiptTemplateModel changed = model.copyWith(
      {true, false, false, false, true}, KeyReceiptTemplateModel::Change<QByteArray>::to(QByteArray("png")),
      KeyReceiptTemplateModel::Change<QString>::to(QStringLiteral("#2E5C8A")),
      KeyReceiptTemplateModel::Change<QString>::to(std::nullopt));
  // The flag list replaces the model's flags, so showDepot, true before, is false afterwards.
  // Change::to(std::nullopt) clears headerText instead of keeping it.
  EXPECT_EQ(changed.logoBytes, QByteArray("png"));
  EXPECT_EQ(changed.primaryColor, QStringLiteral("#2E5C8A"));
  EXPECT_FALSE(changed.headerText.has_value());
  EXPECT_FALSE(changed.showDepot);
  EXPECT_TRUE(changed.showAddress && changed.showInfo);
}

// countsByKeyId counts each distribution under both its schluesselId and its keyId, and only once
// when the two are equal. A returned distribution (nonzero schluesselausgabeZurueck) raises only
// the second number: two distributions on key set 4, one of them returned, give {1, 2}.
TEST(KeyDistributionCountsTest, EachDistinctKeySetIdCountsOnce) {
  // Builds a distribution with only the two ids and the return time set.
  const auto distribution = [](int64_t schluesselId, int64_t keyId, int64_t returned) {
    KeyDistribution d;
    d.schluesselId = schluesselId;
    d.keyId = keyId;
    d.schluesselausgabeZurueck = returned;
    return d;
  };
  using Counts = std::map<int64_t, KeyDistributionCounts>;
  const struct {
    std::vector<KeyDistribution> list;
    Counts counts;
  } cases[] = {
      {{distribution(4, 9, 0)}, Counts{{4, {1, 1}}, {9, {1, 1}}}},
      {{distribution(4, 4, 0)}, Counts{{4, {1, 1}}}},
      {{distribution(4, 4, 0), distribution(4, 4, 1704556800000LL)}, Counts{{4, {1, 2}}}},
      {{}, Counts{}},
  };
  for (const auto& c : cases) EXPECT_EQ(countsByKeyId(c.list), c.counts);

  KeyModel key;
  key.schluesselId = 9;
  const std::vector<KeyDistribution> list{distribution(4, 9, 0), distribution(9, 9, 5), distribution(9, 1, 0),
                                          distribution(3, 3, 0)};
  // For key set 9: (4, 9, 0) counts through its keyId and (9, 1, 0) through its schluesselId. (9,
  // 9, 5) is returned and (3, 3, 0) does not match, which gives 2.
  EXPECT_EQ(openDistributionCountForKey(list, key), 2);
}

}  // namespace
}  // namespace velmora::test
