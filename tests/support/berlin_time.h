#pragma once
// Local time is Berlin's (CET, summer time CEST) for the object's life, so
// that tests of local-time stamps have one zone whoever runs them.
// POSIX: TZ names the zone from the tz database. Windows: the zone is the
// system's, which wine takes from the TZ the test binary was started with
// (the test's registration sets it); the C runtime's own TZ, with rules of
// its own, is removed so that it follows the system's.
#include <stdlib.h>

#include <ctime>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#endif

namespace mlogtest {

class BerlinTime {
 public:
  BerlinTime() {
#ifdef _WIN32
    ::_putenv_s("TZ", "");
    ::_tzset();
    TIME_ZONE_INFORMATION zone{};
    if (::GetTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID || zone.Bias != -60 || zone.DaylightBias != -60)
      throw std::runtime_error("the system's time zone is not Berlin's: start the test with TZ=Europe/Berlin");
#else
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
#endif
  }
  ~BerlinTime() {
#ifndef _WIN32
    ::unsetenv("TZ");
    ::tzset();
#endif
  }
  BerlinTime(const BerlinTime&) = delete;
  BerlinTime& operator=(const BerlinTime&) = delete;
};

}  // namespace mlogtest
