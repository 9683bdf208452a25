/*
 * Builds the fake's demo data from a JSON root file with the signing settings, users and their
 * grants, the two permission catalogues, tenants and their records, then appends the records of
 * each area file found beside it. Every bad input ends in std::runtime_error through fail,
 * including any std::invalid_argument thrown while reading users and catalogues. followYear shifts
 * the dated work-time records afterwards so that each user's latest year becomes a chosen one.
 */
#include "testing/fake_backend/demo_data.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTimeZone>
#include <stdexcept>

#include "testing/fake_backend/backend_areas.h"

namespace velmora::fake {
namespace {

// Every failure shares this prefix, so a test log shows that the fixture, not the code under test,
// is at fault.
[[noreturn]] void fail(const QString& what) {
  throw std::runtime_error(("fake backend fixture: " + what).toStdString());
}

std::map<QString, QJsonArray> readCollections(const QJsonObject& object) {
  std::map<QString, QJsonArray> collections;
  for (auto it = object.begin(); it != object.end(); ++it) {
    // Each member of a data object must be a list of records; any other JSON value stops the load.
    if (!it.value().isArray()) fail("collection \"" + it.key() + "\" is not a list");
    collections[it.key()] = it.value().toArray();
  }
  return collections;
}

QJsonObject readObject(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) fail("cannot open " + path);
  QJsonParseError error{};
  const auto doc = QJsonDocument::fromJson(file.readAll(), &error);
  // A file that parses but is not an object, such as a top-level list, fails here as well.
  if (error.error != QJsonParseError::NoError || !doc.isObject()) {
    fail(path + ": " + error.errorString() + " at offset " + QString::number(error.offset));
  }
  return doc.object();
}

// Records go after those already under a name, and a name new to `into` starts an empty list.
void appendCollections(std::map<QString, QJsonArray>& into, const std::map<QString, QJsonArray>& added) {
  for (const auto& [name, records] : added) {
    QJsonArray& target = into[name];
    for (const auto& record : records) target.append(record);
  }
}

}  // namespace

DemoData DemoData::fromJson(const QJsonObject& root) {
  DemoData data;
  // The key is the UTF-8 bytes of the string; a missing or empty key stops the load.
  data.signingKey = root.value("signingKey").toString().toUtf8();
  if (data.signingKey.isEmpty()) fail("no signingKey");
  // The algorithm is optional and stays HS256 when absent; an unknown name stops the load.
  if (root.contains("signingAlgorithm")) {
    const auto algorithm = JwtCodec::algorithmFromName(root.value("signingAlgorithm").toString());
    if (!algorithm) fail("signingAlgorithm must be HS256, HS384 or HS512");
    data.signingAlgorithm = *algorithm;
  }
  // 900 seconds when the member is absent or not a number.
  data.accessTokenLifetimeSeconds = root.value("accessTokenLifetimeSeconds").toInt(900);

  try {
    for (const auto& value : root.value("users").toArray()) {
      const auto object = value.toObject();
      FakeUser user;
      user.id = object.value("id").toInteger();
      user.userName = object.value("userName").toString();
      user.password = object.value("password").toString();
      user.confirmationCode = object.value("confirmationCode").toString();
      user.confirmationBypass = object.value("confirmationBypass").toBool();
      // Checked after the other fields are read; grants follow, with tenantId 0 for a grant that
      // names none.
      if (user.id <= 0 || user.userName.isEmpty()) fail("a user needs an id and a userName");
      for (const auto& grantValue : object.value("grants").toArray()) {
        const auto grant = grantValue.toObject();
        user.grants.push_back({grant.value("tenantId").toInt(),
                               PermissionMask::fromJson(grant.value("actionBits").toArray()),
                               PermissionMask::fromJson(grant.value("fieldBits").toArray())});
      }
      data.users.push_back(std::move(user));
    }
    const auto catalogue = root.value("catalogue").toObject();
    for (const auto& value : catalogue.value("actions").toArray()) {
      const auto object = value.toObject();
      data.actionCatalogue.push_back({object.value("profileactionSys").toString(),
                                      PermissionMask::fromJson(object.value("readBits").toArray()),
                                      PermissionMask::fromJson(object.value("writeBits").toArray())});
    }
    for (const auto& value : catalogue.value("fields").toArray()) {
      const auto object = value.toObject();
      data.fieldCatalogue.push_back({object.value("fieldId").toInt(), object.value("fieldSys").toString(),
                                     PermissionMask::fromJson(object.value("readBits").toArray()),
                                     PermissionMask::fromJson(object.value("writeBits").toArray()),
                                     PermissionMask::fromJson(object.value("invisibleBits").toArray())});
    }
  } catch (const std::invalid_argument& error) {
    // Rethrown as std::runtime_error with the fixture prefix, so callers need to catch only one
    // type.
    fail(QString::fromUtf8(error.what()));
  }

  for (const auto& value : root.value("tenants").toArray()) {
    const auto object = value.toObject();
    // Tenants are read outside the try block; a tenant without "data" gets an empty set of
    // collections.
    FakeTenant tenant{object.value("id").toInt(), object.value("tenantName").toString()};
    if (tenant.id <= 0) fail("a tenant needs a positive id");
    data.tenants.push_back(tenant);
    data.tenantCollections[tenant.id] = readCollections(object.value("data").toObject());
  }
  data.sharedCollections = readCollections(root.value("sharedData").toObject());
  return data;
}

void DemoData::mergeArea(const QJsonObject& area, const QString& what) {
  appendCollections(sharedCollections, readCollections(area.value("sharedData").toObject()));
  const QJsonObject tenantData = area.value("tenantData").toObject();
  for (auto it = tenantData.begin(); it != tenantData.end(); ++it) {
    bool ok = false;
    // Example: the key "12" names tenant 12 and must match a tenant of the root file; a key such
    // as "x" stops the load.
    const int tenantId = it.key().toInt(&ok);
    if (!ok || !tenantCollections.count(tenantId)) fail(what + ": unknown tenant \"" + it.key() + "\"");
    appendCollections(tenantCollections[tenantId], readCollections(it.value().toObject()));
  }
}

DemoData DemoData::load(const QString& path) {
  DemoData data = fromJson(readObject(path));
  const QDir folder = QFileInfo(path).absoluteDir();
  // Areas are merged in the order backendAreas() gives them, so their records follow that order
  // within each collection.
  for (const BackendArea& area : backendAreas()) {
    // An area without a fixture file, or whose file is not in the root file's folder, is skipped.
    if (area.fixtureFile.isEmpty() || !folder.exists(area.fixtureFile)) continue;
    const QString areaPath = folder.filePath(area.fixtureFile);
    data.mergeArea(readObject(areaPath), areaPath);
  }
  return data;
}

QString DemoData::defaultFixturePath() {
  // The folder comes from the build as a string literal, joined to the file name at compile time.
  return QStringLiteral(VELMORA_FAKE_FIXTURE_DIR "/demo_parish.json");
}

DemoData DemoData::loadDefault() {
  return load(defaultFixturePath());
}

namespace {

// The work-time collections whose records carry a day, and the field that holds it.
const std::pair<const char*, const char*> kDatedWorktime[] = {
    {"hours", "date"}, {"requiredHours", "date"}, {"yearBalances", "perYearDate"}};

// Built once on first use and shared by the two passes of followYear.
const QTimeZone& parishZone() {
  static const QTimeZone zone("Europe/Zurich");
  return zone;
}

// An instant written as "2025-03-23T23:00:00Z", as a time of the parishes' zone.
QDateTime localInstant(const QJsonValue& value) {
  // A value that is not an ISO date-time yields an invalid time, and followYear leaves that record
  // as it is.
  const QDateTime utc = QDateTime::fromString(value.toString(), Qt::ISODate);
  return utc.isValid() ? utc.toTimeZone(parishZone()) : QDateTime();
}

}  // namespace

void DemoData::followYear(int year) {
  for (auto& [tenant, collections] : tenantCollections) {
    // The latest year of each user's records, and how far that is from `year`.
    std::map<qint64, int> latest;
    // First pass: the latest local year per userId across all three collections; a record without
    // userId counts under user 0.
    for (const auto& [collection, field] : kDatedWorktime) {
      for (const QJsonValue& value : collections[QString::fromLatin1(collection)]) {
        const QJsonObject record = value.toObject();
        const QDateTime local = localInstant(record.value(QLatin1String(field)));
        if (!local.isValid()) continue;
        int& last = latest[record.value("userId").toInteger()];
        last = std::max(last, local.date().year());
      }
    }
    for (const auto& [collection, field] : kDatedWorktime) {
      QJsonArray& records = collections[QString::fromLatin1(collection)];
      for (qsizetype i = 0; i < records.size(); ++i) {
        QJsonObject record = records.at(i).toObject();
        const QDateTime local = localInstant(record.value(QLatin1String(field)));
        const auto user = latest.find(record.value("userId").toInteger());
        // Skipped when the date is unreadable or the user's latest year already equals `year`.
        if (!local.isValid() || user == latest.end() || user->second == year) continue;
        // Example: "2023-03-23T23:00:00Z" is 24 March 2023, 00:00 in the zone; for a user whose
        // latest year is 2023 and a year of 2025, it moves to 24 March 2025, 00:00 local, stored
        // as "2025-03-23T23:00:00Z".
        const QDateTime moved(local.date().addYears(year - user->second), local.time(), parishZone());
        // Written back as UTC in ISO form, so a local day whose offset differs between the two
        // years keeps its local date.
        record.insert(QLatin1String(field), moved.toUTC().toString(Qt::ISODate));
        records.replace(i, record);
      }
    }
  }
}

}  // namespace velmora::fake
