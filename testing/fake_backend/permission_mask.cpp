/*
 * Turns a set of bit numbers into bytes and the two Base64 wire forms. fromJson checks each number
 * against 0..4095 and builds the set. bytesLittleEndian puts bit n into byte n/8 at position n%8.
 * catalogueValue encodes those bytes directly, while claimValue reverses their order and gzips
 * them first.
 */
#include "testing/fake_backend/permission_mask.h"

#include <zlib.h>
#include <algorithm>
#include <stdexcept>

namespace velmora::fake {

PermissionMask PermissionMask::fromJson(const QJsonArray& bits) {
  std::set<int> set;
  for (const auto& bit : bits) {
    const int value = bit.toInt(-1);
    // A non-integer entry becomes -1 through toInt's fallback and is rejected as well; repeated
    // numbers collapse in the set.
    if (value < 0 || value > 4095) throw std::invalid_argument("permission bit out of range");
    set.insert(value);
  }
  return PermissionMask(std::move(set));
}

QByteArray PermissionMask::bytesLittleEndian() const {
  // An empty mask still yields one zero byte. Example: bits {0, 9} give highest 9 and two bytes,
  // 0x01 then 0x02.
  const int highest = bits_.empty() ? 0 : *bits_.rbegin();
  QByteArray bytes(highest / 8 + 1, '\0');
  for (int bit : bits_)
    bytes[bit / 8] = static_cast<char>(static_cast<unsigned char>(bytes[bit / 8]) | (1u << (bit % 8)));
  return bytes;
}

QByteArray PermissionMask::catalogueValue() const {
  return bytesLittleEndian().toBase64();
}

QByteArray PermissionMask::claimValue() const {
  QByteArray bigEndian = bytesLittleEndian();
  std::reverse(bigEndian.begin(), bigEndian.end());
  return gzip(bigEndian).toBase64();
}

QByteArray PermissionMask::gzip(const QByteArray& data) {
  z_stream stream{};
  // 16 + 15 window bits: a gzip wrapper rather than a bare zlib stream.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size()))) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate failed");
  out.truncate(static_cast<qsizetype>(stream.total_out));
  return out;
}

}  // namespace velmora::fake
