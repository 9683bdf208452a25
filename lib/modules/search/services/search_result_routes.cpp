#include "modules/search/services/search_result_routes.h"

#include "modules/documents/models/result_document_model.h"
#include "platform/router/route_path.h"

namespace velmora {

std::optional<QString> SearchResultRoutes::routeForResult(const ResultModel& result, int64_t tenantId) {
  if (result.entityId.isEmpty()) return std::nullopt;
  switch (result.category) {
    case SearchCategory::persons:
      return QStringLiteral("/members/") + platform::encodeRouteParameter(result.entityId) +
             QStringLiteral("?tenantId=") + QString::number(tenantId) + QStringLiteral("&name=") +
             platform::encodeRouteParameter(result.title);
    case SearchCategory::events:
      return QStringLiteral("/events");
    case SearchCategory::documents:
      // The document's own page in the documents tab: "/documents/:id/:ext".
      if (const auto* document = dynamic_cast<const ResultDocumentModel*>(&result))
        return QStringLiteral("/documents/") + platform::encodeRouteParameter(result.entityId) +
               QLatin1Char('/') +
               platform::encodeRouteParameter(document->model().ending.value_or(QString()));
      return QStringLiteral("/documents");
    case SearchCategory::all:
      break;
  }
  return std::nullopt;
}

QString SearchResultRoutes::locationAfterSubmit(std::optional<SearchCategory> category, int64_t tenantId) {
  // Only the members' list shows the hits of a submitted search in place; the calendar and the
  // document tree have no list for them, so their hits (or "no results") show on the full page.
  if (category == SearchCategory::persons) return QStringLiteral("/members");
  return QStringLiteral("/fullsearch?tenantId=") + QString::number(tenantId);
}

std::optional<int64_t> SearchResultRoutes::parseTenantId(const std::optional<QString>& text) {
  if (!text || text->isEmpty() || text->size() > 18) return std::nullopt;
  for (const QChar c : *text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
  bool ok = false;
  const qlonglong value = text->toLongLong(&ok);
  if (!ok) return std::nullopt;
  return value;
}

}  // namespace velmora
