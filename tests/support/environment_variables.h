#pragma once
// Setting and removing a variable of the test's own environment on every
// host: setenv and unsetenv on POSIX, _putenv_s on Windows (where an empty
// value removes the variable), so that getenv sees the change.
#include <stdlib.h>

namespace mlogtest {

inline void setVariable(const char* name, const char* value) {
#ifdef _WIN32
  ::_putenv_s(name, value);
#else
  ::setenv(name, value, 1);
#endif
}

inline void unsetVariable(const char* name) {
#ifdef _WIN32
  ::_putenv_s(name, "");
#else
  ::unsetenv(name);
#endif
}

}  // namespace mlogtest
