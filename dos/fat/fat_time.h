#pragma once
// Time stamps as a FAT directory entry holds them: local time, two-second
// steps, years 1980 to 2107.
#include <cstdint>
#include <ctime>

namespace dos::fat {

struct Timestamp {
  std::uint16_t date = (1 << 5) | 1;  // 1980-01-01
  std::uint16_t time = 0;
  bool operator==(const Timestamp&) const = default;
};

// A host time in local time; times before 1980 or after 2107 are clamped
// to the first or last a FAT entry can hold.
Timestamp dosTimestamp(std::time_t when);
// Back to a host time; impossible fields (month 13, hour 25) are clamped.
std::time_t hostTime(Timestamp stamp);

}  // namespace dos::fat
