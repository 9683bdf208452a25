/*
 * Pads a name field in every record of a stored collection to a given length, then writes the
 * collection back as a whole. The second function runs this over a fixed table of collection and
 * field pairs, one megabyte each.
 */
#include "testing/fake_backend/huge_names.h"

#include <QJsonArray>
#include <QJsonObject>

#include "testing/fake_backend/data_store.h"

namespace velmora::fake {

void giveHugeNames(DataStore& store, int tenantId, const QString& collection, const QString& field,
                   const QString& mark, qsizetype size) {
  QJsonArray records = store.records(tenantId, collection);
  for (qsizetype i = 0; i < records.size(); ++i) {
    QJsonObject record = records.at(i).toObject();
    QString name = mark + collection + QString::number(i);
    // For example, mark "M", collection "rooms" and position 3 give "Mrooms3", which is 7
    // characters; a size of 10 adds "xxx". When the prefix is already longer than size, max clamps
    // the padding to 0 and the name stays longer than size.
    name += QString(std::max<qsizetype>(0, size - name.size()), QLatin1Char('x'));
    record.insert(field, name);
    records.replace(i, record);
  }
  store.put(tenantId, collection, records);
}

void giveHugeNamesOnEveryTab(DataStore& store, int tenantId, const QString& mark) {
  constexpr qsizetype kMegabyte = 1 << 20;
  const struct {
    const char* collection;
    const char* field;
  } named[] = {{"appointments", "name"},       {"rooms", "name"},
               {"roomOverlays", "name"},       {"documentFolders", "name"},
               {"documents", "name"},          {"keys", "schluesselBeschreibung"},
               {"projects", "name"},           {"projectStructures", "name"},
               {"projectArticles", "name"}};
  for (const auto& [collection, field] : named)
    giveHugeNames(store, tenantId, QString::fromLatin1(collection), QString::fromLatin1(field), mark, kMegabyte);
}

}  // namespace velmora::fake
