#pragma once
// Whether this build runs under AddressSanitizer. Its own handler reports a
// SIGSEGV, SIGBUS or SIGFPE and exits with a status of its own instead of
// letting the signal end the process, and it slows every start several times.
namespace mlogtest {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool addressSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool addressSanitizerBuild = true;
#else
inline constexpr bool addressSanitizerBuild = false;
#endif
#else
inline constexpr bool addressSanitizerBuild = false;
#endif

inline constexpr bool sanitizerReportsFaults = addressSanitizerBuild;

}  // namespace mlogtest
