#pragma once
// The names the work-time service stores with an hour entry: those of its article, segment,
// structure and project, looked up by their ids (names the request brought are kept).

#include "testing/fake_backend/action_registry.h"

namespace velmora::fake {

inline void addBookingNames(const RequestContext& context, QJsonObject& hour) {
  const auto nameOf = [&](const char* collection, const char* idKey) -> std::optional<QJsonObject> {
    const qint64 id = hour.value(QLatin1String(idKey)).toInteger();
    if (id == 0) return std::nullopt;
    return context.store.find(context.tenantId, QString::fromLatin1(collection), id);
  };
  const auto fill = [&](const char* key, const std::optional<QJsonObject>& record) {
    if (record && hour.value(QLatin1String(key)).toString().isEmpty())
      hour.insert(QLatin1String(key), record->value("name").toString());
  };
  fill("projectArticleName", nameOf("projectArticles", "projectArticleId"));
  fill("projectSegmentName", nameOf("projectSegments", "projectSegmentId"));
  const auto structure = nameOf("projectStructures", "projectStructureId");
  fill("projectStructureName", structure);
  if (structure) {
    const auto project = context.store.find(context.tenantId, QStringLiteral("projects"),
                                            structure->value("projectId").toInteger());
    fill("projectName", project);
  }
}

}  // namespace velmora::fake
