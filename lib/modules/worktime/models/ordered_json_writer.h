#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

namespace velmora {

// Writes one JSON object whose keys keep the order in which they are added (QJsonObject sorts
// them). Used where a record's serialised form has a fixed key order.
class OrderedJsonWriter {
 public:
  OrderedJsonWriter& add(const char* key, int64_t value);
  OrderedJsonWriter& add(const char* key, int value) { return add(key, static_cast<int64_t>(value)); }
  OrderedJsonWriter& add(const char* key, const char* value) = delete;  // would silently become a bool
  OrderedJsonWriter& add(const char* key, double value);
  OrderedJsonWriter& add(const char* key, bool value);
  OrderedJsonWriter& add(const char* key, const QString& value);
  OrderedJsonWriter& add(const char* key, const std::optional<int64_t>& value);
  OrderedJsonWriter& add(const char* key, const std::optional<QString>& value);
  OrderedJsonWriter& addNull(const char* key);

  // The compact object, "{...}".
  QByteArray toJson() const;

 private:
  OrderedJsonWriter& addRaw(const char* key, const QByteArray& encodedValue);
  QByteArray body_;
};

}  // namespace velmora
