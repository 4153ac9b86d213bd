#pragma once
// Whether this build runs under AddressSanitizer, whose own handler reports
// a SIGSEGV, SIGBUS or SIGFPE and exits with a status of its own instead of
// letting the signal end the process.
namespace mlogtest {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool sanitizerReportsFaults = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool sanitizerReportsFaults = true;
#else
inline constexpr bool sanitizerReportsFaults = false;
#endif
#else
inline constexpr bool sanitizerReportsFaults = false;
#endif

}  // namespace mlogtest
