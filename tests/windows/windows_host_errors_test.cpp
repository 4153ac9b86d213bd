// Windows error codes as DOS numbers: each situation gets the number the
// errno table gives it on Linux, so the error trap acts alike on both hosts
// (71 retries after its message, 57 ends the program, 53 goes on).
#include "windows_host_errors.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "dos_error.h"

namespace dos {
namespace {

TEST(WindowsHostErrors, EachWindowsErrorHasTheNumberOfItsDosCondition) {
  struct Case {
    const char* what;
    unsigned long code;
    int reading, writing;
  };
  const std::vector<Case> cases = {
      {"a name that is not there (ENOENT)", ERROR_FILE_NOT_FOUND, 76, 76},
      {"a folder of the path is missing", ERROR_PATH_NOT_FOUND, 76, 76},
      {"a file where a folder is wanted (ENOTDIR)", ERROR_DIRECTORY, 76, 76},
      {"links that loop (ELOOP)", ERROR_CANT_RESOLVE_FILENAME, 76, 76},
      {"a name too long for the host", ERROR_FILENAME_EXCED_RANGE, 64, 64},
      {"a name the host refuses", ERROR_INVALID_NAME, 64, 64},
      {"access denied: unreadable, or a write-protected diskette", ERROR_ACCESS_DENIED, 75, 70},
      {"the write-protect tab", ERROR_WRITE_PROTECT, 70, 70},
      {"a file another program has open", ERROR_SHARING_VIOLATION, 70, 70},
      {"a range another program has locked", ERROR_LOCK_VIOLATION, 70, 70},
      {"a file being deleted", ERROR_DELETE_PENDING, 70, 70},
      {"no space", ERROR_DISK_FULL, 61, 61},
      {"no space for the handle's write", ERROR_HANDLE_DISK_FULL, 61, 61},
      {"a file too large", ERROR_FILE_TOO_LARGE, 61, 61},
      {"no memory", ERROR_NOT_ENOUGH_MEMORY, 7, 7},
      {"too many open files", ERROR_TOO_MANY_OPEN_FILES, 67, 67},
      {"a drive letter with nothing behind it", ERROR_INVALID_DRIVE, 68, 68},
      {"no diskette in the drive", ERROR_NOT_READY, 71, 71},
      {"no medium in a removable drive", ERROR_NO_MEDIA_IN_DRIVE, 71, 71},
      {"the wrong diskette", ERROR_WRONG_DISK, 71, 71},
      {"a network drive gone away", ERROR_NETNAME_DELETED, 71, 71},
      {"a sector that fails its check", ERROR_CRC, 57, 57},
      {"a sector that is not there", ERROR_SECTOR_NOT_FOUND, 57, 57},
      {"the drive fails", ERROR_GEN_FAILURE, 57, 57},
      {"a corrupt file system", ERROR_DISK_CORRUPT, 57, 57},
      {"anything else is an access fault", ERROR_INVALID_PARAMETER, 75, 75},
      {"an operation the file system lacks", ERROR_NOT_SUPPORTED, 75, 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(dosErrorFromWindows(c.code, Access::read), c.reading);
    EXPECT_EQ(dosErrorFromWindows(c.code, Access::write), c.writing);
    if (c.code != ERROR_FILE_NOT_FOUND) {
      EXPECT_EQ(dosErrorOpeningFileWindows(c.code, Access::read), c.reading);
      EXPECT_EQ(dosErrorOpeningFileWindows(c.code, Access::write), c.writing);
    }
  }
  EXPECT_EQ(dosErrorOpeningFileWindows(ERROR_FILE_NOT_FOUND, Access::read), 53);   // the file is not there
  EXPECT_EQ(dosErrorOpeningFileWindows(ERROR_FILE_NOT_FOUND, Access::write), 76);  // nowhere to create it
}

// A real failed call: the code it leaves, its DOS number, and the system's
// text of it as the reason told when the program ends.
TEST(WindowsHostErrors, AFailedCallThrowsItsNumberWithTheSystemsText) {
  HANDLE file = ::CreateFileW(L"C:\\no-such-folder-here\\LOG.DAT", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_EQ(file, INVALID_HANDLE_VALUE);
  unsigned long code = ::GetLastError();
  EXPECT_EQ(code, static_cast<unsigned long>(ERROR_PATH_NOT_FOUND));
  try {
    throwWindowsError(code, Access::read);
    FAIL() << "nothing thrown";
  } catch (const HostError& error) {
    EXPECT_EQ(error.number(), dos_error::pathNotFound);
    EXPECT_EQ(error.hostError(), static_cast<int>(code));
    std::string text = explanation(error);
    EXPECT_EQ(text, windowsErrorText(code));
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text, dosErrorText(dos_error::pathNotFound));  // the host's words, not DOS's
  }
}

TEST(WindowsHostErrors, ACodeWithoutTextIsNamedByItsNumber) {
  EXPECT_EQ(windowsErrorText(0x2000FFFFul), "Windows error 536936447");
}

}  // namespace
}  // namespace dos
