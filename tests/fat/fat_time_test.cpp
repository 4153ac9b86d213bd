// DOS time stamps: local time in two-second steps from 1980 to 2107, the
// years outside clamped, and back again to the host's time.
#include <gtest/gtest.h>

#include <ctime>

#include "berlin_time.h"
#include "fat_time.h"

namespace {

using dos::fat::Timestamp;

// Years count from 1980 above bit 9, the month sits in bits 5 to 8 and the day in the low five: 15
// March 2024 gives 44, 3 and 15, or 0x586F. Nothing is range-checked here.
std::uint16_t date(int year, int month, int day) { return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day); }
std::uint16_t time(int hour, int minute, int second) { return static_cast<std::uint16_t>((hour << 11) | (minute << 5) | (second / 2)); }

class FatTime : public ::testing::Test {
 protected:
  // Held for the whole of each test, since the expected stamps are local: 1720000000 is 09:46:40
  // UTC but 11:46:40 in the summer case.
  mlogtest::BerlinTime zone_;
};

TEST_F(FatTime, HostTimesBecomeLocalDosStamps) {
  struct Case {
    const char* what;
    std::time_t host;
    Timestamp dos;
  };
  const Case cases[] = {
      {"the first a FAT entry holds", 315529200, {date(1980, 1, 1), time(0, 0, 0)}},
      {"before 1980: the first", 0, {date(1980, 1, 1), time(0, 0, 0)}},
      {"odd seconds round down", 1710494431, {date(2024, 3, 15), time(10, 20, 30)}},
      {"summer time", 1720000000, {date(2024, 7, 3), time(11, 46, 40)}},
      {"a leap day", 1709215199, {date(2024, 2, 29), time(14, 59, 58)}},
      {"after 2107: the last", 4354819200, {date(2107, 12, 31), time(23, 59, 58)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(dos::fat::dosTimestamp(c.host), c.dos);
  }
  // The odd second is lost for good: 1710494431 went in above, 1710494430 comes back.
  EXPECT_EQ(dos::fat::hostTime({date(2024, 3, 15), time(10, 20, 30)}), 1710494430);
  EXPECT_EQ(dos::fat::hostTime({date(2024, 7, 3), time(11, 46, 40)}), 1720000000);
}

TEST_F(FatTime, ImpossibleFieldsAreClampedOnTheWayBack) {
  // Month 15, day 0, hour 31, minute 63, second 62.
  Timestamp wild{static_cast<std::uint16_t>((44 << 9) | (15 << 5) | 0), static_cast<std::uint16_t>(0xFFFF)};
  std::time_t host = dos::fat::hostTime(wild);
  std::tm local{};
  ::localtime_r(&host, &local);
  // tm_year counts from 1900, so 1980 + 44 reads as 124.
  EXPECT_EQ(local.tm_year, 124);
  // tm_mon counts from 0: month 15 is held to December.
  EXPECT_EQ(local.tm_mon, 11);
  EXPECT_EQ(local.tm_mday, 1);
  EXPECT_EQ(local.tm_hour, 23);
  EXPECT_EQ(local.tm_min, 59);
  // The largest even second, as stamps step by two.
  EXPECT_EQ(local.tm_sec, 58);
}

}  // namespace
