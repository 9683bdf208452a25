/*
 * Converts instants between epoch milliseconds and the wire's 100-nanosecond ticks, and keeps a
 * received wire value when converting it back would not reproduce it.
 */
#include "modules/key_management/data/key_management_ticks.h"

#include <limits>

namespace velmora::key_ticks {

int64_t toWire(int64_t epochMs) {
  if (epochMs <= 0) return 0;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  // Checked before multiplying, so epochMs * 10000 + kEpochTicks cannot overflow; for example,
  // 1000 ms goes out as 621355968010000000.
  if (epochMs > (kMax - kEpochTicks) / 10000) return kMax;
  return epochMs * 10000 + kEpochTicks;
}

int64_t fromWire(int64_t value) {
  if (value >= -kMaxEpochMs && value <= kMaxEpochMs) return value;
  // In 128 bits the difference cannot overflow; the quotient fits 64 bits again.
  return static_cast<int64_t>((static_cast<__int128>(value) - kEpochTicks) / 10000);
}

int64_t fromWireClamped(int64_t value, bool& clamped) {
  const int64_t ms = fromWire(value);
  if (ms < kEarliestMs) {
    clamped = true;
    return kEarliestMs;
  }
  if (ms > kLatestMs) {
    clamped = true;
    return kLatestMs;
  }
  return ms;
}

std::optional<int64_t> keptWireValue(int64_t value) {
  bool clamped = false;
  const int64_t ms = fromWireClamped(value, clamped);
  // Values that round-trip exactly need not be kept: for example, 0 is read as 0 ms and sent back
  // as 0.
  if (!clamped && fromWire(toWire(ms)) == ms) return std::nullopt;
  return value;
}

int64_t toWireAsReceived(int64_t epochMs, std::optional<int64_t> received) {
  if (received) {
    bool clamped = false;
    if (fromWireClamped(*received, clamped) == epochMs) return *received;
  }
  return toWire(epochMs);
}

}  // namespace velmora::key_ticks
