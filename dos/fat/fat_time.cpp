/*
 * Packs host times into the two 16-bit words of a FAT entry and unpacks them again. Both ways go
 * through the host's local time zone, so the same stamp can mean another moment on another host.
 */
#include "fat_time.h"

#include <algorithm>

namespace dos::fat {

Timestamp dosTimestamp(std::time_t when) {
  std::tm local{};
  if (!::localtime_r(&when, &local) || local.tm_year < 80) return Timestamp{};
  // Year 127 is 2107, the most that seven bits hold; the time is 23:59:58.
  if (local.tm_year > 207) return Timestamp{static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31),
                                            static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29)};
  // 1 March 2024 becomes 44 << 9 | 3 << 5 | 1, which is 0x5861.
  auto date = ((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday;
  // A leap second (tm_sec 60) stays in its minute.
  auto time = (local.tm_hour << 11) | (local.tm_min << 5) | (std::min(local.tm_sec, 59) / 2);
  return Timestamp{static_cast<std::uint16_t>(date), static_cast<std::uint16_t>(time)};
}

std::time_t hostTime(Timestamp stamp) {
  std::tm local{};
  local.tm_year = 80 + (stamp.date >> 9);
  local.tm_mon = std::clamp((stamp.date >> 5) & 15, 1, 12) - 1;
  local.tm_mday = std::clamp(stamp.date & 31, 1, 31);
  local.tm_hour = std::min(stamp.time >> 11, 23);
  local.tm_min = std::min((stamp.time >> 5) & 63, 59);
  local.tm_sec = std::min((stamp.time & 31) * 2, 58);
  // Leaves it to mktime to find out whether summer time applied then.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

}  // namespace dos::fat
