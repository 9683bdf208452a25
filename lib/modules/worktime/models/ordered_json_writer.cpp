/*
 * Builds a compact JSON object as raw text, so keys stay in the order they are added. Each add
 * overload encodes its value and hands it to addRaw, which appends the key, a colon and the
 * encoded value to body_. toJson wraps the accumulated body in braces. Keys and string values are
 * escaped by QJsonDocument itself.
 */
#include "modules/worktime/models/ordered_json_writer.h"

#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace velmora {

namespace {

// A single JSON value in its compact text form (strings escaped as QJsonDocument does).
QByteArray orderedJsonValue(const QJsonValue& value) {
  // QJsonDocument only serialises arrays and objects, so the value is wrapped in a one-element
  // array. For example, the string a"b gives ["a\"b"], and mid drops the first and last byte to
  // leave "a\"b".
  QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
  return array.mid(1, array.size() - 2);  // strip "[" and "]"
}

}  // namespace

OrderedJsonWriter& OrderedJsonWriter::addRaw(const char* key, const QByteArray& encodedValue) {
  // A comma goes before every pair except the first. Adding a=1 and then b=2 gives the body
  // "a":1,"b":2 and the object {"a":1,"b":2}.
  if (!body_.isEmpty()) body_.append(',');
  body_.append(orderedJsonValue(QJsonValue(QString::fromUtf8(key))));
  body_.append(':');
  body_.append(encodedValue);
  return *this;
}

OrderedJsonWriter& OrderedJsonWriter::add(const char* key, int64_t value) {
  return addRaw(key, QByteArray::number(static_cast<qlonglong>(value)));
}

OrderedJsonWriter& OrderedJsonWriter::add(const char* key, double value) {
  // JSON has no NaN or infinity; they are written as null.
  if (!std::isfinite(value)) return addNull(key);
  return addRaw(key, orderedJsonValue(QJsonValue(value)));
}

OrderedJsonWriter& OrderedJsonWriter::add(const char* key, bool value) {
  return addRaw(key, value ? QByteArray("true") : QByteArray("false"));
}

OrderedJsonWriter& OrderedJsonWriter::add(const char* key, const QString& value) {
  return addRaw(key, orderedJsonValue(QJsonValue(value)));
}

OrderedJsonWriter& OrderedJsonWriter::add(const char* key, const std::optional<int64_t>& value) {
  return value ? add(key, *value) : addNull(key);
}

OrderedJsonWriter& OrderedJsonWriter::add(const char* key, const std::optional<QString>& value) {
  return value ? add(key, *value) : addNull(key);
}

OrderedJsonWriter& OrderedJsonWriter::addNull(const char* key) {
  return addRaw(key, QByteArray("null"));
}

// With nothing added the body is empty, so the result is "{}".
QByteArray OrderedJsonWriter::toJson() const {
  return '{' + body_ + '}';
}

}  // namespace velmora
