#include "testing/fake_backend/data_store.h"

namespace velmora::fake {

DataStore::DataStore(const DemoData& data) {
  collections_[0] = data.sharedCollections;
  for (const auto& [tenant, collections] : data.tenantCollections) collections_[tenant] = collections;
}

QJsonArray DataStore::records(int tenantId, const QString& collection) const {
  std::lock_guard lock(mutex_);
  QJsonArray result;
  auto append = [&](int key) {
    const auto tenant = collections_.find(key);
    if (tenant == collections_.end()) return;
    const auto it = tenant->second.find(collection);
    if (it == tenant->second.end()) return;
    for (const auto& record : it->second) result.append(record);
  };
  append(0);
  if (tenantId != 0) append(tenantId);
  return result;
}

std::vector<int> DataStore::tenantIds() const {
  std::lock_guard lock(mutex_);
  std::vector<int> ids;
  for (const auto& [tenantId, collections] : collections_)
    if (tenantId != 0) ids.push_back(tenantId);
  return ids;
}

std::optional<QJsonObject> DataStore::find(int tenantId, const QString& collection, qint64 id,
                                           const QString& idKey) const {
  for (const auto& record : records(tenantId, collection)) {
    if (record.toObject().value(idKey).toInteger() == id) return record.toObject();
  }
  return std::nullopt;
}

QJsonObject DataStore::upsert(int tenantId, const QString& collection, QJsonObject record,
                              const QString& idKey) {
  std::lock_guard lock(mutex_);
  QJsonArray& own = collections_[tenantId][collection];
  const qint64 id = record.value(idKey).toInteger();
  if (id == 0) {
    qint64 highest = 0;
    for (const auto& [tenant, collections] : collections_) {
      const auto it = collections.find(collection);
      if (it == collections.end()) continue;
      for (const auto& existing : it->second)
        highest = std::max(highest, existing.toObject().value(idKey).toInteger());
    }
    record.insert(idKey, highest + 1);
    own.append(record);
    return record;
  }
  // The tenant's own record first, then a shared one of that id.
  for (int key : {tenantId, 0}) {
    QJsonArray& list = collections_[key][collection];
    for (qsizetype i = 0; i < list.size(); ++i) {
      if (list.at(i).toObject().value(idKey).toInteger() == id) {
        list.replace(i, record);
        return record;
      }
    }
  }
  own.append(record);
  return record;
}

bool DataStore::remove(int tenantId, const QString& collection, qint64 id, const QString& idKey) {
  std::lock_guard lock(mutex_);
  for (int key : {tenantId, 0}) {
    QJsonArray& list = collections_[key][collection];
    for (qsizetype i = 0; i < list.size(); ++i) {
      if (list.at(i).toObject().value(idKey).toInteger() == id) {
        list.removeAt(i);
        return true;
      }
    }
  }
  return false;
}

void DataStore::put(int tenantId, const QString& collection, QJsonArray records) {
  std::lock_guard lock(mutex_);
  collections_[tenantId][collection] = std::move(records);
}

}  // namespace velmora::fake
