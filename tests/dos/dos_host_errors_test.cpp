#include "dos_host_errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dos_error.h"

namespace dos {
namespace {

// The host failures mlogarch and mlogcmd meet, and the DOS numbers a DOS
// program would have met there; the error trap acts on these numbers
// (71 retries after its message, 57 ends the program, 53 goes on).
TEST(DosHostErrors, EachHostErrorHasTheNumberOfItsDosCondition) {
  struct Case {
    const char* what;
    int error;
    int reading, writing;
  };
  const std::vector<Case> cases = {
      {"a folder of the path is missing", ENOENT, 76, 76},
      {"a file where a folder of the path is wanted", ENOTDIR, 76, 76},
      {"symbolic links that loop", ELOOP, 76, 76},
      {"a name too long for the host", ENAMETOOLONG, 64, 64},
      {"no permission: access denied, or a write-protected diskette", EACCES, 75, 70},
      {"not permitted", EPERM, 75, 70},
      {"a read-only file system: write-protected", EROFS, 70, 70},
      {"a file in use", ETXTBSY, 70, 70},
      {"a busy device", EBUSY, 70, 70},
      {"a lock held elsewhere", EAGAIN, 70, 70},
      {"a folder where a file is wanted", EISDIR, 75, 75},
      {"no space", ENOSPC, 61, 61},
      {"over the quota", EDQUOT, 61, 61},
      {"a file too large", EFBIG, 61, 61},
      {"no memory", ENOMEM, 7, 7},
      {"too many open files", EMFILE, 67, 67},
      {"too many open files in the system", ENFILE, 67, 67},
      {"no such device", ENXIO, 68, 68},
      {"no device for it", ENODEV, 68, 68},
      {"no medium in the drive", ENOMEDIUM, 71, 71},
      {"a network file system gone stale", ESTALE, 71, 71},
      {"a user-space file system whose server is gone", ENOTCONN, 71, 71},
      {"the medium fails", EIO, 57, 57},
      {"a corrupt file system", EUCLEAN, 57, 57},
      {"anything else is an access fault", EINVAL, 75, 75},
      {"an operation the file system lacks", EOPNOTSUPP, 75, 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(dosErrorFromErrno(c.error, Access::read), c.reading);
    EXPECT_EQ(dosErrorFromErrno(c.error, Access::write), c.writing);
    // Opening the named file itself differs only where the file is missing.
    if (c.error != ENOENT) {
      EXPECT_EQ(dosErrorOpeningFile(c.error, Access::read), c.reading);
      EXPECT_EQ(dosErrorOpeningFile(c.error, Access::write), c.writing);
    }
  }
  EXPECT_EQ(dosErrorOpeningFile(ENOENT, Access::read), 53);   // the file is not there
  EXPECT_EQ(dosErrorOpeningFile(ENOENT, Access::write), 76);  // creating it needs its folder
}

TEST(DosHostErrors, ExplanationsUseTheHostsWordsWhereThereAreAny) {
  EXPECT_EQ(explanation(HostError(70, EACCES)), std::strerror(EACCES));
  EXPECT_EQ(HostError(70, EACCES).number(), 70);
  EXPECT_EQ(explanation(DosError(71)), "Disk not ready");
  EXPECT_EQ(explanation(DosError(75)), "Path/File access error");
  EXPECT_EQ(explanation(DosError(99)), "DOS error 99");
}

}  // namespace
}  // namespace dos
