/*
 * Writes and reads a working copy's metadata file. toJson prints the fields in a fixed key order,
 * turning each instant into the module's UTC text through AppTime's zone and each absent value
 * into null. fromJson parses the text, requires both ids as integers and accepts the instants and
 * the hash as text or null. It throws std::runtime_error at the first field that does not fit.
 */
#include "modules/documents/models/local_document_metadata.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>
#include <stdexcept>

#include "core/utils/app_time.h"
#include "modules/documents/models/document_instant.h"

namespace velmora {

namespace {

// Example: "ab" becomes {"v":"ab"}, ten bytes; mid(5, 4) skips the five bytes {"v": and the
// closing brace, leaving "ab" with its quotes.
QByteArray metadataJsonText(const std::optional<QString>& text) {
  if (!text) return QByteArrayLiteral("null");
  // A JSON string literal with every escape the format needs.
  QByteArray quoted = QJsonDocument(QJsonObject{{QStringLiteral("v"), *text}}).toJson(QJsonDocument::Compact);
  // {"v":"..."} -> "..."
  return quoted.mid(5, quoted.size() - 6);
}

// An unset or invalid date is written as null.
std::optional<QString> metadataIso(const std::optional<QDateTime>& instant) {
  if (!instant || !instant->isValid()) return std::nullopt;
  return documentInstantText(AppTime::inAppZone(*instant));
}

int64_t metadataId(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  const double number = value.toDouble(std::nan(""));
  // JSON numbers arrive as doubles. A missing or non-numeric value, NaN, infinity, a fraction or a
  // magnitude above 9e15 is refused; that bound stays below 2^53, where every integer is exact in
  // a double, so the cast loses nothing.
  if (!value.isDouble() || !std::isfinite(number) || number != std::floor(number) || std::fabs(number) > 9.0e15) {
    throw std::runtime_error("metadata: \"" + key.toStdString() + "\" is not an integer");
  }
  return static_cast<int64_t>(number);
}

std::optional<QDateTime> metadataInstant(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  // A missing key reads the same as null and gives none, but text that AppTime cannot read throws
  // instead of becoming none.
  if (value.isNull() || value.isUndefined()) return std::nullopt;
  if (!value.isString()) throw std::runtime_error("metadata: \"" + key.toStdString() + "\" is not text");
  const auto parsed = AppTime::tryParse(value.toString());
  if (!parsed) throw std::runtime_error("metadata: \"" + key.toStdString() + "\" is not an instant");
  return parsed->toUtc();
}

}  // namespace

QByteArray LocalDocumentMetadata::toJson() const {
  // QJsonObject sorts its keys; the file keeps the documented order, so it is written by hand.
  QByteArray out = "{\n";
  out += "  \"tenantId\": " + QByteArray::number(static_cast<qlonglong>(tenantId)) + ",\n";
  out += "  \"documentId\": " + QByteArray::number(static_cast<qlonglong>(documentId)) + ",\n";
  out += "  \"serverChangedAtUtc\": " + metadataJsonText(metadataIso(serverChangedAtUtc)) + ",\n";
  out += "  \"localChangedAtUtc\": " + metadataJsonText(metadataIso(localChangedAtUtc)) + ",\n";
  out += "  \"localSyncedHash\": " + metadataJsonText(localSyncedHash) + "\n";
  out += "}\n";
  return out;
}

LocalDocumentMetadata LocalDocumentMetadata::fromJson(const QByteArray& json) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    throw std::runtime_error("metadata: not a JSON object");
  }
  const QJsonObject object = document.object();
  LocalDocumentMetadata metadata;
  metadata.tenantId = metadataId(object, QStringLiteral("tenantId"));
  metadata.documentId = metadataId(object, QStringLiteral("documentId"));
  metadata.serverChangedAtUtc = metadataInstant(object, QStringLiteral("serverChangedAtUtc"));
  metadata.localChangedAtUtc = metadataInstant(object, QStringLiteral("localChangedAtUtc"));
  const QJsonValue hash = object.value(QStringLiteral("localSyncedHash"));
  if (hash.isString()) {
    metadata.localSyncedHash = hash.toString();
  } else if (!hash.isNull() && !hash.isUndefined()) {
    throw std::runtime_error("metadata: \"localSyncedHash\" is not text");
  }
  return metadata;
}

}  // namespace velmora
