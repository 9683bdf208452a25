#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <set>

namespace velmora::fake {

// A permission bit mask of any width, given as the numbers of its set bits (bit 0 is the
// least significant). Encodes the two wire forms: the catalogue form (Base64 of the bytes,
// least significant first) and the token-claim form (Base64 of the gzip-compressed bytes,
// most significant first).
class PermissionMask {
 public:
  PermissionMask() = default;
  explicit PermissionMask(std::set<int> bits) : bits_(std::move(bits)) {}
  static PermissionMask fromJson(const QJsonArray& bits);

  const std::set<int>& bits() const { return bits_; }
  bool isEmpty() const { return bits_.empty(); }

  // At least one byte; least significant byte first.
  QByteArray bytesLittleEndian() const;
  QByteArray catalogueValue() const;
  QByteArray claimValue() const;

  static QByteArray gzip(const QByteArray& data);

 private:
  std::set<int> bits_;
};

}  // namespace velmora::fake
