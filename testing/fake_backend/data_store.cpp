/*
 * Keeps the fake's records as JSON arrays by tenant and collection, with tenant 0 holding the
 * shared ones that each tenant sees before its own unless an override hides them for that tenant.
 * Every public method except the constructor takes the one mutex, and the private helpers rely on
 * it being held. Two caches serve the frequent paths: the highest id per collection and id key,
 * which upsert uses to number new records, and per-array maps from id to index, which find uses.
 * Every change keeps them right: appends note their index, removals and put drop the affected
 * maps, and an id at or above the kept highest drops that count.
 */
#include "testing/fake_backend/data_store.h"

namespace velmora::fake {

// No lock is taken here, as no other thread can reach the object yet.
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
  // Example: tenant 5 gets the shared records followed by its own, only its own once overridden,
  // and tenant 0 gets only the shared ones.
  if (!overridden(tenantId, collection)) append(0);
  if (tenantId != 0) append(tenantId);
  return result;
}

bool DataStore::overridden(int tenantId, const QString& collection) const {
  return tenantId != 0 && overridden_.count({tenantId, collection}) > 0;
}

// Ascending because std::map iterates its keys in order; key 0, the shared set, is left out.
std::vector<int> DataStore::tenantIds() const {
  std::lock_guard lock(mutex_);
  std::vector<int> ids;
  for (const auto& [tenantId, collections] : collections_)
    if (tenantId != 0) ids.push_back(tenantId);
  return ids;
}

std::optional<QJsonObject> DataStore::find(int tenantId, const QString& collection, qint64 id,
                                           const QString& idKey) const {
  // In the order of records(), without copying the collections first.
  std::lock_guard lock(mutex_);
  // For tenant 0 the list is {0, 0}, and the break below keeps the shared set from being searched
  // twice.
  for (const int key : {0, tenantId}) {
    if (key == 0 && overridden(tenantId, collection)) continue;
    const auto tenant = collections_.find(key);
    if (tenant == collections_.end()) continue;
    const auto it = tenant->second.find(collection);
    if (it == tenant->second.end()) continue;
    // The id-to-index map is built on first use for this array and id key, then reused by later
    // look-ups.
    const Positions& at = positions(key, collection, idKey);
    // Only the first record of an id can be found, as building the map keeps the earliest index of
    // a repeated id.
    if (const auto found = at.find(id); found != at.end()) return it->second.at(found->second).toObject();
    if (tenantId == 0) break;  // the shared records are the tenant's then
  }
  return std::nullopt;
}

QJsonObject DataStore::upsert(int tenantId, const QString& collection, QJsonObject record,
                              const QString& idKey) {
  std::lock_guard lock(mutex_);
  QJsonArray& own = collections_[tenantId][collection];
  const qint64 id = record.value(idKey).toInteger();
  // Example: records with ids 3 and 7 across all tenants give the first new record 8 and the next
  // 9, without reading the records again.
  if (id == 0) {
    // The highest id of the collection over all tenants, counted once and then kept up to date
    // (a store of thousands of records otherwise read every one of them for each new record).
    auto known = highestIds_.find({collection, idKey});
    if (known == highestIds_.end()) {
      qint64 highest = 0;
      for (const auto& [tenant, collections] : collections_) {
        const auto it = collections.find(collection);
        if (it == collections.end()) continue;
        for (const auto& existing : it->second)
          highest = std::max(highest, existing.toObject().value(idKey).toInteger());
      }
      known = highestIds_.emplace(std::make_pair(collection, idKey), highest).first;
    }
    record.insert(idKey, ++known->second);
    own.append(record);
    noteAppended(tenantId, collection, idKey, known->second, own.size() - 1);
    return record;
  }
  // A caller-chosen id at or above the kept highest drops the count, so the next new record is
  // numbered past it after a fresh count.
  forgetHighestId(collection, idKey, id);
  // The tenant's own record first, then a shared one of that id.
  for (int key : {tenantId, 0}) {
    // An overridden tenant never writes into the shared records.
    if (key == 0 && overridden(tenantId, collection)) continue;
    // Replacing a shared record here changes it for every tenant that sees the shared set, not
    // just for this one.
    QJsonArray& list = collections_[key][collection];
    for (qsizetype i = 0; i < list.size(); ++i) {
      if (list.at(i).toObject().value(idKey).toInteger() == id) {
        list.replace(i, record);  // the same id: every position stays
        return record;
      }
    }
  }
  // With no record of that id, the record is added to the tenant's own records, keeping the id the
  // caller gave it.
  own.append(record);
  noteAppended(tenantId, collection, idKey, id, own.size() - 1);
  return record;
}

const DataStore::Positions& DataStore::positions(int tenantKey, const QString& collection,
                                                 const QString& idKey) const {
  const auto key = std::make_tuple(tenantKey, collection, idKey);
  if (const auto known = positions_.find(key); known != positions_.end()) return known->second;
  Positions made;
  const auto tenant = collections_.find(tenantKey);
  if (tenant != collections_.end()) {
    if (const auto it = tenant->second.find(collection); it != tenant->second.end()) {
      const QJsonArray& list = it->second;
      for (qsizetype i = 0; i < list.size(); ++i)
        made.try_emplace(list.at(i).toObject().value(idKey).toInteger(), i);
    }
  }
  return positions_.emplace(key, std::move(made)).first->second;
}

void DataStore::noteAppended(int tenantKey, const QString& collection, const QString& idKey, qint64 id,
                             qsizetype at) {
  const auto known = positions_.find(std::make_tuple(tenantKey, collection, idKey));
  // Only a map that was already built is updated; one not yet built is made complete from the
  // array on first use.
  if (known != positions_.end()) known->second.try_emplace(id, at);
}

void DataStore::forgetPositions(int tenantKey, const QString& collection) {
  for (auto it = positions_.begin(); it != positions_.end();) {
    // Drops the maps of every id key for that array, because the indexes after a removed or
    // replaced record no longer hold.
    const bool same = std::get<0>(it->first) == tenantKey && std::get<1>(it->first) == collection;
    it = same ? positions_.erase(it) : std::next(it);
  }
}

void DataStore::forgetHighestId(const QString& collection, const QString& idKey, qint64 id) {
  const auto known = highestIds_.find({collection, idKey});
  // Example: with 7 kept, changing id 5 keeps it, while id 7 or 9 drops it for a recount.
  if (known != highestIds_.end() && id >= known->second) highestIds_.erase(known);
}

bool DataStore::remove(int tenantId, const QString& collection, qint64 id, const QString& idKey) {
  std::lock_guard lock(mutex_);
  // The highest id is dropped before searching, so removing the top id leads to a fresh count on
  // the next add.
  forgetHighestId(collection, idKey, id);
  for (int key : {tenantId, 0}) {
    if (key == 0 && overridden(tenantId, collection)) continue;
    QJsonArray& list = collections_[key][collection];
    for (qsizetype i = 0; i < list.size(); ++i) {
      if (list.at(i).toObject().value(idKey).toInteger() == id) {
        list.removeAt(i);
        forgetPositions(key, collection);  // the records after it moved up
        return true;
      }
    }
  }
  return false;
}

void DataStore::put(int tenantId, const QString& collection, QJsonArray records) {
  std::lock_guard lock(mutex_);
  // New records may hold any ids, so the kept highest of this collection is dropped for every id
  // key.
  for (auto it = highestIds_.begin(); it != highestIds_.end();)
    it = it->first.first == collection ? highestIds_.erase(it) : std::next(it);
  collections_[tenantId][collection] = std::move(records);
  forgetPositions(tenantId, collection);
}

void DataStore::override(int tenantId, const QString& collection, QJsonArray records) {
  put(tenantId, collection, std::move(records));
  std::lock_guard lock(mutex_);
  // Tenant 0 is never marked, as the shared set cannot hide itself.
  if (tenantId != 0) overridden_.insert({tenantId, collection});
}

}  // namespace velmora::fake
