#include "dos_host_errors.h"

#include <gtest/gtest.h>

#include <vector>

#include "dos_error.h"

namespace dos {
namespace {

// The host failures a diskette drive meets and the DOS numbers the error
// trap acts on: 71 retries after a key, 57 ends the program.
TEST(DosHostErrors, HostFailuresBecomeTheNumbersOfTheirDosConditions) {
  struct Case { int error; dos::Access access; int number; };
  const std::vector<Case> cases = {
      {ENOMEDIUM, dos::Access::read, dos_error::diskNotReady},
      {ENOMEDIUM, dos::Access::write, dos_error::diskNotReady},
      {EIO, dos::Access::read, dos_error::deviceIoError},
      {EACCES, dos::Access::read, dos_error::deviceIoError},
      {EROFS, dos::Access::write, dos_error::permissionDenied},
      {ENOSPC, dos::Access::write, dos_error::diskFull},
      {ENOENT, dos::Access::read, dos_error::pathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(dos::dosErrorFromErrno(c.error, c.access), c.number);
  }
}

}  // namespace
}  // namespace dos
