#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace velmora {

// What a working copy's "metadata.json" records: the server version the copy is based on and the
// hash of the bytes last synchronised.
struct LocalDocumentMetadata {
  int64_t tenantId = 0;
  int64_t documentId = 0;
  std::optional<QDateTime> serverChangedAtUtc;
  std::optional<QDateTime> localChangedAtUtc;
  std::optional<QString> localSyncedHash;  // lowercase hexadecimal SHA-256

  bool operator==(const LocalDocumentMetadata&) const = default;

  // One JSON object with the keys in this order: "tenantId", "documentId", "serverChangedAtUtc",
  // "localChangedAtUtc", "localSyncedHash"; instants as ISO-8601 UTC text, absent values null.
  QByteArray toJson() const;
  // Throws std::runtime_error when `json` is not such an object (ids must be integers, instants
  // readable ISO-8601 text or null, the hash text or null).
  static LocalDocumentMetadata fromJson(const QByteArray& json);
};

}  // namespace velmora
