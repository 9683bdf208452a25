#pragma once

#include <cstdint>
#include <optional>

#include <QHash>
#include <QString>

namespace velmora {

// The arguments of the detail route "/members/:id?tenantId=..&name=..", read without trusting
// the location: ids are decimal digits only and fit the backend's 32-bit key ids.
struct MemberDetailRoute {
  enum class Status {
    ok,
    // The path's id is not a person key id: nothing to show.
    invalidId,
    // The query parameter "tenantId" is missing.
    missingTenant,
    // "tenantId" is present but not a tenant id.
    invalidTenant,
  };

  Status status = Status::invalidId;
  int64_t personId = 0;
  int64_t tenantId = 0;
  std::optional<QString> displayName;

  static MemberDetailRoute parse(const QHash<QString, QString>& pathParameters,
                                 const QHash<QString, QString>& queryParameters);

  // A key id: 1 to 10 decimal digits, at most 2147483647.
  static std::optional<int64_t> parseId(const QString& text);
};

}  // namespace velmora
