#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "testing/fake_backend/demo_data.h"

namespace velmora::fake {

// The in-memory data set behind the action handlers: named collections of records in the
// JSON form of their protocol message. A tenant sees the shared records and its own.
// Thread-safe; handlers run on the server threads, tests seed and inspect from theirs.
class DataStore {
 public:
  explicit DataStore(const DemoData& data);

  // Shared records first, then the tenant's own, in insertion order.
  QJsonArray records(int tenantId, const QString& collection) const;
  std::optional<QJsonObject> find(int tenantId, const QString& collection, qint64 id,
                                  const QString& idKey = QStringLiteral("id")) const;

  // Adds the record when its id is 0 or absent (giving it the next free id) or replaces the
  // tenant's record with that id (adding it when there is none); returns what was stored.
  QJsonObject upsert(int tenantId, const QString& collection, QJsonObject record,
                     const QString& idKey = QStringLiteral("id"));
  bool remove(int tenantId, const QString& collection, qint64 id,
              const QString& idKey = QStringLiteral("id"));
  // The tenants that hold records of their own (never 0), in ascending order.
  std::vector<int> tenantIds() const;
  // Replaces the tenant's records of a collection (tenant 0: the shared ones).
  void put(int tenantId, const QString& collection, QJsonArray records);
  // The tenant sees exactly these records of the collection, the shared ones no longer (a parish's
  // own view fields, code tables or layout in place of those every parish has); others are untouched.
  void override(int tenantId, const QString& collection, QJsonArray records);

 private:
  // Drops the kept highest id of a collection when a record of this id (or above) may change it.
  void forgetHighestId(const QString& collection, const QString& idKey, qint64 id);
  // Where the first record of each id stands in one tenant's collection, made on the first need and
  // kept up to date as records are added (a look-up by id otherwise reads every record before it).
  using Positions = std::unordered_map<qint64, qsizetype>;
  const Positions& positions(int tenantKey, const QString& collection, const QString& idKey) const;
  void noteAppended(int tenantKey, const QString& collection, const QString& idKey, qint64 id, qsizetype at);
  void forgetPositions(int tenantKey, const QString& collection);

  // Whether the tenant's collection stands alone, without the shared records (under the lock).
  bool overridden(int tenantId, const QString& collection) const;

  mutable std::mutex mutex_;
  std::map<int, std::map<QString, QJsonArray>> collections_;  // tenant 0 holds the shared ones
  std::set<std::pair<int, QString>> overridden_;  // tenant and collection that hide the shared ones
  // By collection and id key: the highest id over all tenants, once counted.
  std::map<std::pair<QString, QString>, qint64> highestIds_;
  // By tenant (0: shared), collection and id key.
  mutable std::map<std::tuple<int, QString, QString>, Positions> positions_;
};

}  // namespace velmora::fake
