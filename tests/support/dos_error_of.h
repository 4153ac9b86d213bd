#pragma once
// The DOS error number a call fails with, for tables of failing calls.
#include <functional>

#include "dos_error.h"

namespace mlogtest {

// The DOS number the action fails with; 0 when it does not fail.
inline int dosErrorOf(const std::function<void()>& action) {
  try {
    action();
    return 0;
  } catch (const dos::DosError& error) {
    return error.number();
  }
}

}  // namespace mlogtest
