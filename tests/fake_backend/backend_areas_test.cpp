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

QJsonObject json(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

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

}  // namespace
}  // namespace velmora::fake
