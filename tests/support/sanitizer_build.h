#pragma once
// Whether this build runs under AddressSanitizer. Its own handler reports a
// SIGSEGV, SIGBUS or SIGFPE and exits with a status of its own instead of
// letting the signal end the process, and it slows every start several times.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstring>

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

// Whether the wait status `status` is that of a program the signal `sig`
// ended, or, for a fault the sanitizer reports in this build, of one that
// exited with a failing status of the sanitizer's own.
inline ::testing::AssertionResult endedBySignal(int sig, int status) {
  if (sanitizerReportsFaults && (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE)) {
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << strsignal(sig) << ": not reported by the sanitizer, wait status "
                                         << status;
  }
  if (WIFSIGNALED(status) && WTERMSIG(status) == sig) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << strsignal(sig) << ": the signal no longer ends it, wait status " << status;
}

}  // namespace mlogtest
