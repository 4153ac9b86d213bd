#pragma once
// The one assertion of the fuzz targets: a broken property aborts, which
// libFuzzer reports as a crash and saves with the input that caused it.
// Unlike assert() it holds in every build type.
#include <cstdlib>

namespace mlogtest {

inline void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace mlogtest
