/*
 * Builds bit masks of any width from bytes, integers and the two Base64 text forms, and reads them
 * back. Every factory ends in fromLittleEndian, which drops high zero bytes so that equal values
 * compare equal and zero is the empty array. Claim text is also inflated by gunzipBytes and its
 * bytes reversed, since claims carry the most significant byte first.
 */
#include "core/permissions/domain/permission_mask.h"

#include <algorithm>

#include <zlib.h>

namespace velmora {

namespace {

// Strips zero bytes from the high end: {0x01, 0x00} becomes {0x01}, and input of zeros only
// becomes empty.
QByteArray trimmed(QByteArray littleEndian) {
  while (!littleEndian.isEmpty() && littleEndian.back() == '\0') littleEndian.chop(1);
  return littleEndian;
}

std::optional<QByteArray> decodeBase64(const QString& text) {
  // Surrounding whitespace is ignored; any invalid character aborts the decoding instead of being
  // skipped.
  const auto result = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
  if (!result) return std::nullopt;
  return *result;
}

}  // namespace

PermissionMask PermissionMask::fromLittleEndian(const QByteArray& bytes) {
  PermissionMask mask;
  mask.bytes_ = trimmed(bytes);
  return mask;
}

PermissionMask PermissionMask::fromBigEndian(const QByteArray& bytes) {
  QByteArray reversed(bytes);
  std::reverse(reversed.begin(), reversed.end());
  return fromLittleEndian(reversed);
}

PermissionMask PermissionMask::fromUInt64(uint64_t value) {
  QByteArray bytes;
  // 0 appends nothing and so gives the empty, zero mask; 0x1234 gives {0x34, 0x12}.
  while (value != 0) {
    bytes.append(static_cast<char>(value & 0xFF));
    value >>= 8;
  }
  return fromLittleEndian(bytes);
}

std::optional<PermissionMask> PermissionMask::fromCatalogueText(const QString& base64) {
  const auto bytes = decodeBase64(base64);
  if (!bytes) return std::nullopt;
  return fromLittleEndian(*bytes);
}

std::optional<PermissionMask> PermissionMask::fromClaimText(const QString& base64) {
  const auto compressed = decodeBase64(base64);
  if (!compressed) return std::nullopt;
  // An empty claim text decodes to empty bytes, which gunzipBytes rejects, so unlike catalogue
  // text it gives nothing instead of zero.
  const auto plain = gunzipBytes(*compressed);
  if (!plain) return std::nullopt;
  return fromBigEndian(*plain);
}

bool PermissionMask::sharesBitWith(const PermissionMask& other) const {
  // Only the overlapping bytes need comparing, since the shorter mask has no set bits beyond its
  // length.
  const auto n = std::min(bytes_.size(), other.bytes_.size());
  for (qsizetype i = 0; i < n; ++i) {
    if ((static_cast<unsigned char>(bytes_[i]) & static_cast<unsigned char>(other.bytes_[i])) != 0) return true;
  }
  return false;
}

std::optional<uint64_t> PermissionMask::toUInt64() const {
  if (bytes_.size() > 8) return std::nullopt;
  uint64_t value = 0;
  // Walks from the most significant byte down: {0x34, 0x12} gives 0x1234. At most 8 bytes reach
  // this loop, so no bit is shifted out.
  for (qsizetype i = bytes_.size() - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes_[i]);
  return value;
}

QString PermissionMask::toHex() const {
  if (bytes_.isEmpty()) return QStringLiteral("0");
  QByteArray bigEndian(bytes_);
  std::reverse(bigEndian.begin(), bigEndian.end());
  // Bytes {0x05, 0x01} reverse to 01 05, giving hex "0105", and dropping the leading zero gives
  // "105".
  QString hex = QString::fromLatin1(bigEndian.toHex());
  while (hex.size() > 1 && hex.front() == QLatin1Char('0')) hex.remove(0, 1);
  return hex;
}

std::optional<QByteArray> gunzipBytes(const QByteArray& compressed) {
  if (compressed.isEmpty()) return std::nullopt;
  z_stream stream{};
  // 32 + MAX_WBITS: accept gzip and zlib headers alike.
  if (inflateInit2(&stream, 32 + MAX_WBITS) != Z_OK) return std::nullopt;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  QByteArray out;
  char buffer[4096];
  int rc = Z_OK;
  constexpr qsizetype kMaxOutput = 16 * 1024 * 1024;  // a mask is a few bytes; refuse bombs
  while (rc == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof(buffer);
    rc = inflate(&stream, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out.append(buffer, static_cast<qsizetype>(sizeof(buffer) - stream.avail_out));
    if (out.size() > kMaxOutput) {
      rc = Z_DATA_ERROR;
      break;
    }
    // Z_OK with all input used and output space still free means inflate needs input that will
    // never come.
    if (rc == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
      rc = Z_DATA_ERROR;  // truncated input
      break;
    }
  }
  inflateEnd(&stream);
  // Only a complete stream counts; corrupt data, the size limit and truncation all yield nothing.
  if (rc != Z_STREAM_END) return std::nullopt;
  return out;
}

}  // namespace velmora
