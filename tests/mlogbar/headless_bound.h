#pragma once
// How long mlogbar may take, at the most, to find out that no window can be
// had and to go on to the terminal or end. The sanitizers slow every start
// several times; their builds get more.
#include <chrono>

#include "sanitizer_build.h"

namespace mlogtest {

inline constexpr std::chrono::milliseconds headless_bound{addressSanitizerBuild ? 3000 : 1000};

}  // namespace mlogtest
