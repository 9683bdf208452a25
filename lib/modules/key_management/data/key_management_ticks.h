#pragma once

#include <cstdint>
#include <optional>

namespace velmora::key_ticks {

// 0001-01-01T00:00:00 UTC to the Unix epoch in 100-nanosecond ticks.
inline constexpr int64_t kEpochTicks = 621355968000000000LL;
// Values up to this size either way are read as epoch milliseconds, larger ones as ticks.
inline constexpr int64_t kMaxEpochMs = 8640000000000000LL;

// The wire form of an instant (epoch milliseconds): ticks; 0 or less is sent as 0. An instant
// whose ticks would not fit 64 bits is sent as the largest value.
int64_t toWire(int64_t epochMs);
// An instant as read from the wire: epoch milliseconds taken unchanged, ticks converted (toward
// zero); no value overflows.
int64_t fromWire(int64_t value);

// The instants a key list's date can mean, in epoch milliseconds: from 0001-01-02 to the end of
// 9999-12-30, UTC (the ticks start at 0001-01-01; a day's margin keeps the year of four digits in
// every time zone).
inline constexpr int64_t kEarliestMs = -62135510400000LL;
inline constexpr int64_t kLatestMs = 253402214399999LL;
// fromWire held to [kEarliestMs, kLatestMs]; `clamped` is set when the value lay outside.
int64_t fromWireClamped(int64_t value, bool& clamped);

// The value as received, when the instant read from it (fromWireClamped) would not go back as the
// same instant (held to the dates the client shows, or before 1970, which toWire sends as 0); none
// for every other value.
std::optional<int64_t> keptWireValue(int64_t value);
// The wire form of an instant that may have come from the server as `received` (keptWireValue):
// while the instant is still the one read from it, the received value unchanged; else toWire.
int64_t toWireAsReceived(int64_t epochMs, std::optional<int64_t> received);

}  // namespace velmora::key_ticks
