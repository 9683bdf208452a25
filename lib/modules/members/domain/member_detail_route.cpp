/*
 * Reads the detail route from the path and query parameters. The checks run in order (person id,
 * then tenant presence, then tenant id); the first one that fails sets the status and keeps the
 * fields read so far.
 */
#include "modules/members/domain/member_detail_route.h"

#include <limits>

namespace velmora {

std::optional<int64_t> MemberDetailRoute::parseId(const QString& text) {
  // Ten digits at most keep the running value far below the int64 limit, so the 32-bit check after
  // the loop cannot be fooled by overflow.
  if (text.isEmpty() || text.size() > 10) return std::nullopt;
  int64_t value = 0;
  for (const QChar c : text) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    value = value * 10 + (c.unicode() - '0');
  }
  if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return value;
}

MemberDetailRoute MemberDetailRoute::parse(const QHash<QString, QString>& pathParameters,
                                           const QHash<QString, QString>& queryParameters) {
  MemberDetailRoute route;
  // A missing id reads as an empty string and leaves status at invalidId.
  const std::optional<int64_t> id = parseId(pathParameters.value(QStringLiteral("id")));
  if (!id) return route;
  route.personId = *id;
  const auto tenant = queryParameters.constFind(QStringLiteral("tenantId"));
  // constFind tells an absent tenantId (missingTenant) from an empty one (invalidTenant).
  if (tenant == queryParameters.constEnd()) {
    route.status = Status::missingTenant;
    return route;
  }
  const std::optional<int64_t> tenantId = parseId(*tenant);
  if (!tenantId) {
    route.status = Status::invalidTenant;
    return route;
  }
  route.tenantId = *tenantId;
  const auto name = queryParameters.constFind(QStringLiteral("name"));
  if (name != queryParameters.constEnd()) route.displayName = *name;
  route.status = Status::ok;
  return route;
}

}  // namespace velmora
