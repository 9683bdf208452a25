#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

namespace velmora {

// A non-negative bit mask of any width. Catalogue masks and token claims can carry more than
// 64 bits, so the bytes are kept as they are (least significant first, without high zero bytes).
class PermissionMask {
 public:
  PermissionMask() = default;

  static PermissionMask fromLittleEndian(const QByteArray& bytes);
  static PermissionMask fromBigEndian(const QByteArray& bytes);
  static PermissionMask fromUInt64(uint64_t value);

  // Catalogue form: Base64 (standard alphabet) of the bytes, least significant first.
  // An empty text is 0; a text that is no valid Base64 gives nothing.
  static std::optional<PermissionMask> fromCatalogueText(const QString& base64);
  // Token-claim form: Base64 of gzip-compressed bytes, most significant first.
  static std::optional<PermissionMask> fromClaimText(const QString& base64);

  bool isZero() const { return bytes_.isEmpty(); }
  bool sharesBitWith(const PermissionMask& other) const;
  // The value when it fits into 64 bits.
  std::optional<uint64_t> toUInt64() const;
  // Lower-case hexadecimal, most significant first ("0" for zero).
  QString toHex() const;

  bool operator==(const PermissionMask& other) const { return bytes_ == other.bytes_; }
  bool operator!=(const PermissionMask& other) const { return !(*this == other); }

 private:
  QByteArray bytes_;  // least significant byte first, no trailing zero bytes
};

// Inflates gzip (or zlib) data; nothing when it is not valid compressed data.
std::optional<QByteArray> gunzipBytes(const QByteArray& compressed);

}  // namespace velmora
