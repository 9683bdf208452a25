// The fake backend's areas: each brings its demo records in a fixture file of its own, merged into
// the parish the fake serves.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <stdexcept>

#include "testing/fake_backend/backend_areas.h"
#include "testing/fake_backend/demo_data.h"

namespace velmora::fake {
namespace {

QJsonObject json(const char* text) {
  return QJsonDocument::fromJson(QByteArray(text)).object();
}

DemoData parish() {
  return DemoData::fromJson(json(R"({"signingKey": "k", "tenants": [
      {"id": 101, "tenantName": "A", "data": {"txts": [{"id": 1}]}},
      {"id": 102, "tenantName": "B"}],
    "sharedData": {"fields": [{"id": 1}]}})"));
}

// An area's records go after those already there, shared and per tenant; collections it brings
// new are created.
TEST(BackendAreas, AnAreasRecordsAreAddedAfterThoseAlreadyThere) {
  DemoData data = parish();
  data.mergeArea(json(R"({"sharedData": {"fields": [{"id": 2}], "rooms": [{"id": 7}]},
                          "tenantData": {"101": {"txts": [{"id": 3}]}, "102": {"txts": [{"id": 4}]}}})"),
                 QStringLiteral("events.json"));
  EXPECT_EQ(data.sharedCollections["fields"].size(), 2);
  EXPECT_EQ(data.sharedCollections["fields"][1].toObject().value("id").toInt(), 2);
  EXPECT_EQ(data.sharedCollections["rooms"].size(), 1);
  EXPECT_EQ(data.tenantCollections[101]["txts"].size(), 2);
  EXPECT_EQ(data.tenantCollections[101]["txts"][1].toObject().value("id").toInt(), 3);
  EXPECT_EQ(data.tenantCollections[102]["txts"].size(), 1);
}

// A record for a tenant the parish does not have, or a collection that is not a list, stops the
// load with a text that names the file.
TEST(BackendAreas, AnInconsistentAreaFixtureIsRejectedByName) {
  const struct {
    const char* fixture;
    const char* expected;
  } cases[] = {
      {R"({"tenantData": {"999": {"txts": []}}})", "events.json: unknown tenant \"999\""},
      {R"({"tenantData": {"abc": {"txts": []}}})", "events.json: unknown tenant \"abc\""},
      {R"({"sharedData": {"rooms": {"id": 1}}})", "collection \"rooms\" is not a list"},
  };
  for (const auto& c : cases) {
    DemoData data = parish();
    try {
      data.mergeArea(json(c.fixture), QStringLiteral("events.json"));
      ADD_FAILURE() << "accepted " << c.fixture;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
    }
  }
}

// The default parish carries every area's fixture file: the profile core's records come from
// its own file, and every listed area's file exists.
TEST(BackendAreas, TheDefaultParishCarriesEveryAreasFixture) {
  const DemoData data = DemoData::loadDefault();
  EXPECT_FALSE(data.sharedCollections.at("txts").isEmpty());
  // Two search fields from the profile core's file, one ("ort") from the search area's.
  EXPECT_EQ(data.tenantCollections.at(101).at("fieldConfSearch").size(), 3);
  const QDir folder = QFileInfo(DemoData::defaultFixturePath()).absoluteDir();
  for (const BackendArea& area : backendAreas()) {
    if (area.fixtureFile.isEmpty()) continue;
    EXPECT_TRUE(folder.exists(area.fixtureFile)) << area.fixtureFile.toStdString();
  }
}

// The demo follows the year it runs in: each user's latest year of work-time records becomes that
// year, whichever year the fixture was written in, and every date keeps its day in Zurich.
TEST(BackendAreas, TheDemosWorkTimeRecordsFollowTheYearTheyAreShownIn) {
  DemoData data = DemoData::loadDefault();
  data.followYear(2031);
  const auto datesOf = [&](const char* collection, const char* field, qint64 user) {
    QStringList dates;
    for (const QJsonValue& value : data.tenantCollections.at(101).at(QString::fromLatin1(collection))) {
      const QJsonObject record = value.toObject();
      if (record.value("userId").toInteger() == user) dates << record.value(QLatin1String(field)).toString();
    }
    return dates;
  };
  const struct {
    const char* collection;
    const char* field;
    qint64 user;
    const char* first;
  } cases[] = {
      // Anna's records were of 2025 (balances of 2025 and 2024), Carla's of 2026.
      {"hours", "date", 4711, "2031-03-23T23:00:00Z"},
      {"requiredHours", "date", 4711, "2031-03-23T23:00:00Z"},
      {"yearBalances", "perYearDate", 4711, "2030-12-31T23:00:00Z"},
      {"requiredHours", "date", 4714, "2030-12-31T23:00:00Z"},
      {"yearBalances", "perYearDate", 4714, "2030-12-31T23:00:00Z"},
  };
  for (const auto& c : cases) {
    const QStringList dates = datesOf(c.collection, c.field, c.user);
    ASSERT_FALSE(dates.isEmpty()) << c.collection;
    EXPECT_EQ(dates.front(), QString::fromLatin1(c.first)) << c.collection << " of " << c.user;
  }
  EXPECT_EQ(datesOf("yearBalances", "perYearDate", 4711).last(), QStringLiteral("2029-12-31T23:00:00Z"));
  bool summer = false;
  for (const QString& date : datesOf("hours", "date", 4714))
    if (date.startsWith(QStringLiteral("2031-07-")))
      summer = summer || date.endsWith(QStringLiteral("T22:00:00Z"));
  EXPECT_TRUE(summer) << "a July day is midnight of summer time";

  // Records already of the year stay as they are.
  DemoData now = DemoData::loadDefault();
  now.followYear(2026);
  data = now;
  EXPECT_EQ(datesOf("requiredHours", "date", 4714).front(), QStringLiteral("2025-12-31T23:00:00Z"));
  EXPECT_EQ(datesOf("hours", "date", 4711).front(), QStringLiteral("2026-03-23T23:00:00Z"));
}

}  // namespace
}  // namespace velmora::fake
