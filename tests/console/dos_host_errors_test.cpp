#include "dos_host_errors.h"

#include <gtest/gtest.h>

#include <vector>

#include "dos_error.h"

namespace console {
namespace {

// The host failures a diskette drive meets and the DOS numbers the error
// trap acts on: 71 retries after a key, 57 ends the program.
TEST(DosHostErrors, HostFailuresBecomeTheNumbersOfTheirDosConditions) {
  struct Case { int error; Access access; int number; };
  const std::vector<Case> cases = {
      {ENOMEDIUM, Access::read, dos_error::diskNotReady},
      {ENOMEDIUM, Access::write, dos_error::diskNotReady},
      {EIO, Access::read, dos_error::deviceIoError},
      {EACCES, Access::read, dos_error::deviceIoError},
      {EROFS, Access::write, dos_error::permissionDenied},
      {ENOSPC, Access::write, dos_error::diskFull},
      {ENOENT, Access::read, dos_error::pathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(dosErrorFromErrno(c.error, c.access), c.number);
  }
}

}  // namespace
}  // namespace console
