#pragma once
// How long mlogbar may take, at the most, to find out that no window can be
// had and to go on to the terminal or end. The sanitizers slow every start
// several times; their builds get more.
#include <chrono>

namespace mlogtest {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr std::chrono::milliseconds headless_bound{3000};
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr std::chrono::milliseconds headless_bound{3000};
#else
inline constexpr std::chrono::milliseconds headless_bound{1000};
#endif
#else
inline constexpr std::chrono::milliseconds headless_bound{1000};
#endif

}  // namespace mlogtest
