#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <map>
#include <vector>

#include "testing/fake_backend/jwt_codec.h"
#include "testing/fake_backend/permission_mask.h"

namespace velmora::fake {

// What a user may do in one tenant: the action and field masks carried by the token claims.
struct TenantGrant {
  int tenantId = 0;
  PermissionMask actions;
  PermissionMask fields;
};

struct FakeUser {
  qint64 id = 0;
  QString userName;
  QString password;                 // demo password in the clear; the service compares its MD5 digest
  QString confirmationCode;         // the code the service "sends" after a successful login
  bool confirmationBypass = false;  // the reviewer account may skip the code
  std::vector<TenantGrant> grants;
};

struct CatalogueAction {
  QString profileactionSys;
  PermissionMask read;
  PermissionMask write;
};

struct CatalogueField {
  int fieldId = 0;
  QString fieldSys;
  PermissionMask read;
  PermissionMask write;
  PermissionMask invisible;
};

struct FakeTenant {
  int id = 0;
  QString tenantName;
};

// The demo parish: configuration of the fake (signing key, token lifetime), its users,
// the two permission catalogues, the tenants and the initial records of every collection.
// Records are kept in the JSON form of their protocol message ("shared" ones are seen by
// every tenant, the others by their tenant only).
struct DemoData {
  QByteArray signingKey;
  JwtCodec::Algorithm signingAlgorithm = JwtCodec::Algorithm::HS256;
  int accessTokenLifetimeSeconds = 900;
  std::vector<FakeUser> users;
  std::vector<CatalogueAction> actionCatalogue;
  std::vector<CatalogueField> fieldCatalogue;
  std::vector<FakeTenant> tenants;
  std::map<QString, QJsonArray> sharedCollections;
  std::map<int, std::map<QString, QJsonArray>> tenantCollections;

  // Throws std::runtime_error with a clear text for an unreadable or inconsistent fixture.
  static DemoData fromJson(const QJsonObject& root);
  // The parish file, then the fixture file of every area (backend_areas.h) found in the same
  // folder, merged in area order; an area whose file is not there adds nothing.
  static DemoData load(const QString& path);

  // Adds an area's records: {"sharedData": {collection: [records]}, "tenantData": {"<tenant id>":
  // {collection: [records]}}}. Records go after those already there; an unknown tenant throws.
  void mergeArea(const QJsonObject& area, const QString& what);
  // The demo parish from the fixture folder of the build.
  static DemoData loadDefault();

  // Moves each user's work-time records (hours, required hours, year balances) by whole years,
  // so that the latest year the fixture gives that user becomes `year`: the demo shows the
  // current year whenever it runs. Dates keep their local day in the parishes' zone.
  void followYear(int year);
  static QString defaultFixturePath();
};

}  // namespace velmora::fake
