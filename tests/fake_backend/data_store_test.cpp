// The fake backend's record store: new records get the next id over all tenants, also after
// records were removed, replaced or put in place of a collection; a lookup sees the shared records
// first, then the tenant's own, and never another tenant's.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <functional>
#include <string>
#include <vector>

#include "testing/fake_backend/data_store.h"
#include "testing/fake_backend/demo_data.h"

namespace velmora::fake {
namespace {

QJsonObject record(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// Shared notes 1 and 5, tenant 101's notes 3 and 9, tenant 102's note 4; tenant 101's "rooms"
// keyed by "roomId".
DataStore store() {
  return DataStore(DemoData::fromJson(record(R"({"signingKey": "k", "tenants": [
      {"id": 101, "tenantName": "A",
       "data": {"notes": [{"id": 3, "text": "a3"}, {"id": 9, "text": "a9"}], "rooms": [{"roomId": 2}]}},
      {"id": 102, "tenantName": "B", "data": {"notes": [{"id": 4, "text": "b4"}]}}],
    "sharedData": {"notes": [{"id": 1, "text": "s1"}, {"id": 5, "text": "s5"}]}})")));
}

qint64 addNote(DataStore& data, int tenantId) {
  return data.upsert(tenantId, QStringLiteral("notes"), record(R"({"id": 0})")).value("id").toInteger();
}

TEST(FakeDataStore, ANewRecordTakesTheNextIdOverAllTenantsWhateverHappenedBefore) {
  struct Case {
    const char* what;
    std::function<void(DataStore&)> before;
    std::vector<qint64> nextIds;  // of three new notes of tenant 102
  };
  const std::vector<Case> cases = {
      {"nothing", [](DataStore&) {}, {10, 11, 12}},
      {"the highest removed before any new one",
       [](DataStore& d) { d.remove(101, QStringLiteral("notes"), 9); }, {6, 7, 8}},
      {"a new one, then the highest removed",
       [](DataStore& d) {
         addNote(d, 101);  // 10
         d.remove(101, QStringLiteral("notes"), 10);
         d.remove(101, QStringLiteral("notes"), 9);
       },
       {6, 7, 8}},
      {"a lower one removed",
       [](DataStore& d) {
         addNote(d, 101);  // 10
         d.remove(102, QStringLiteral("notes"), 4);
       },
       {11, 12, 13}},
      {"a record stored under an id above all",
       [](DataStore& d) {
         addNote(d, 101);  // 10
         d.upsert(101, QStringLiteral("notes"), record(R"({"id": 40})"));
       },
       {41, 42, 43}},
      {"a record replaced under its id",
       [](DataStore& d) {
         addNote(d, 101);  // 10
         d.upsert(101, QStringLiteral("notes"), record(R"({"id": 3, "text": "neu"})"));
       },
       {11, 12, 13}},
      {"the tenant's collection put anew",
       [](DataStore& d) {
         addNote(d, 101);  // 10
         d.put(101, QStringLiteral("notes"), QJsonArray{record(R"({"id": 2})")});
       },
       {6, 7, 8}},
      {"another collection's records", [](DataStore& d) { d.upsert(101, QStringLiteral("rooms"), record(R"({"roomId": 0})"), QStringLiteral("roomId")); },
       {10, 11, 12}},
  };
  for (const Case& c : cases) {
    DataStore data = store();
    c.before(data);
    std::vector<qint64> ids;
    for (int i = 0; i < 3; ++i) ids.push_back(addNote(data, 102));
    EXPECT_EQ(ids, c.nextIds) << c.what;
    for (const qint64 id : ids) EXPECT_TRUE(data.find(102, QStringLiteral("notes"), id)) << c.what << " " << id;
  }
  // Records of another id key count on their own.
  DataStore data = store();
  EXPECT_EQ(data.upsert(101, QStringLiteral("rooms"), record(R"({"roomId": 0})"), QStringLiteral("roomId"))
                .value("roomId")
                .toInteger(),
            3);
  EXPECT_EQ(data.upsert(101, QStringLiteral("rooms"), record(R"({"roomId": 0})"), QStringLiteral("roomId"))
                .value("roomId")
                .toInteger(),
            4);
}

TEST(FakeDataStore, ALookupSeesTheSharedRecordsFirstThenTheTenantsOwnAndNoOtherTenants) {
  DataStore data = store();
  // A tenant record of a shared record's id: the shared one is found.
  data.upsert(0, QStringLiteral("notes"), record(R"({"id": 3, "text": "s3"})"));
  struct Case {
    int tenantId;
    qint64 id;
    const char* text;  // none: not found
  };
  const Case cases[] = {
      {101, 1, "s1"}, {101, 3, "s3"}, {101, 9, "a9"}, {101, 4, nullptr}, {102, 4, "b4"},
      {102, 9, nullptr}, {0, 5, "s5"}, {0, 9, nullptr}, {101, 77, nullptr}, {103, 1, "s1"},
  };
  for (const Case& c : cases) {
    const auto found = data.find(c.tenantId, QStringLiteral("notes"), c.id);
    if (!c.text) {
      EXPECT_FALSE(found) << c.tenantId << "/" << c.id;
    } else {
      ASSERT_TRUE(found) << c.tenantId << "/" << c.id;
      EXPECT_EQ(found->value("text").toString().toStdString(), std::string(c.text)) << c.tenantId << "/" << c.id;
    }
  }
  EXPECT_FALSE(data.find(101, QStringLiteral("missing"), 1));
  // By another key.
  const auto room = data.find(101, QStringLiteral("rooms"), 2, QStringLiteral("roomId"));
  ASSERT_TRUE(room);
  EXPECT_EQ(room->value("roomId").toInteger(), 2);
}

// A parish's own records in place of the shared ones: it sees only those (listed, found, changed),
// and the other parishes still see the shared records.
TEST(FakeDataStore, AnOverriddenCollectionShowsOnlyTheParishsOwnRecords) {
  DataStore data = store();
  data.override(101, QStringLiteral("notes"), QJsonArray{record(R"({"id": 7, "text": "o7"})")});
  const auto texts = [&](int tenantId) {
    std::vector<std::string> out;
    for (const QJsonValue& value : data.records(tenantId, QStringLiteral("notes")))
      out.push_back(value.toObject().value("text").toString().toStdString());
    return out;
  };
  EXPECT_EQ(texts(101), (std::vector<std::string>{"o7"}));
  EXPECT_EQ(texts(102), (std::vector<std::string>{"s1", "s5", "b4"}));
  EXPECT_FALSE(data.find(101, QStringLiteral("notes"), 1));
  EXPECT_TRUE(data.find(102, QStringLiteral("notes"), 1));
  // Changing or removing a record of a shared id touches the parish's own list only.
  data.upsert(101, QStringLiteral("notes"), record(R"({"id": 5, "text": "o5"})"));
  EXPECT_FALSE(data.remove(101, QStringLiteral("notes"), 1));
  EXPECT_EQ(texts(101), (std::vector<std::string>{"o7", "o5"}));
  EXPECT_EQ(texts(0), (std::vector<std::string>{"s1", "s5"}));
}

// Lookups made before a change (which the store may remember) never hide what the change did.
TEST(FakeDataStore, ALookupAfterAChangeFindsTheRecordAsItIsNow) {
  struct Case {
    const char* what;
    std::function<void(DataStore&)> change;
    std::vector<std::pair<qint64, const char*>> expected;  // tenant 101's notes by id; none: not found
  };
  const std::vector<Case> cases = {
      {"a record removed before others",
       [](DataStore& d) { d.remove(101, QStringLiteral("notes"), 3); },
       {{3, nullptr}, {9, "a9"}, {1, "s1"}}},
      {"a shared record removed",
       [](DataStore& d) { d.remove(0, QStringLiteral("notes"), 1); },
       {{1, nullptr}, {5, "s5"}, {9, "a9"}}},
      {"a record replaced under its id",
       [](DataStore& d) { d.upsert(101, QStringLiteral("notes"), record(R"({"id": 9, "text": "neu"})")); },
       {{9, "neu"}, {3, "a3"}}},
      {"records added, with and without an id",
       [](DataStore& d) {
         d.upsert(101, QStringLiteral("notes"), record(R"({"id": 0, "text": "n10"})"));
         d.upsert(101, QStringLiteral("notes"), record(R"({"id": 20, "text": "n20"})"));
       },
       {{10, "n10"}, {20, "n20"}, {9, "a9"}}},
      {"the collection put anew",
       [](DataStore& d) {
         d.put(101, QStringLiteral("notes"),
               QJsonArray{record(R"({"id": 7, "text": "p7"})"), record(R"({"id": 3, "text": "p3"})")});
       },
       {{7, "p7"}, {3, "p3"}, {9, nullptr}}},
      {"removed, then added again",
       [](DataStore& d) {
         d.remove(101, QStringLiteral("notes"), 3);
         d.upsert(101, QStringLiteral("notes"), record(R"({"id": 3, "text": "wieder"})"));
       },
       {{3, "wieder"}, {9, "a9"}}},
  };
  for (const Case& c : cases) {
    DataStore data = store();
    for (const qint64 id : {1, 3, 5, 9, 10}) data.find(101, QStringLiteral("notes"), id);
    c.change(data);
    for (const auto& [id, text] : c.expected) {
      const auto found = data.find(101, QStringLiteral("notes"), id);
      if (!text) {
        EXPECT_FALSE(found) << c.what << " " << id;
      } else {
        ASSERT_TRUE(found) << c.what << " " << id;
        EXPECT_EQ(found->value("text").toString().toStdString(), std::string(text)) << c.what << " " << id;
      }
    }
  }
}

}  // namespace
}  // namespace velmora::fake
