#pragma once

#include <cstdint>
#include <cstring>
#include <string>

// A tiny protobuf wire encoder written independently of the generated code, so that the
// expected bytes of a test come from the field tags and types of the protocol tables and
// not from the classes under test.
namespace velmora::test::wire {

inline std::string varint(uint64_t value) {
  std::string out;
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
  return out;
}

enum WireType : uint32_t { kVarint = 0, kFixed64 = 1, kLen = 2, kFixed32 = 5 };

inline std::string key(uint32_t field, WireType type) {
  return varint((uint64_t{field} << 3) | type);
}

inline std::string varintField(uint32_t field, uint64_t value) {
  return key(field, kVarint) + varint(value);
}

// int32/int64 negatives are sign-extended to ten bytes on the wire.
inline std::string intField(uint32_t field, int64_t value) {
  return varintField(field, static_cast<uint64_t>(value));
}

inline std::string lenField(uint32_t field, const std::string& payload) {
  return key(field, kLen) + varint(payload.size()) + payload;
}

inline std::string doubleField(uint32_t field, double value) {
  char bytes[8];
  std::memcpy(bytes, &value, 8);  // little-endian hosts only, as everywhere we build
  return key(field, kFixed64) + std::string(bytes, 8);
}

}  // namespace velmora::test::wire
