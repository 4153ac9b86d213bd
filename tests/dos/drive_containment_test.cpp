// ".." never leads out of a drive, however its folder is spelled: a drive
// named with a trailing slash once let "mntdata\..\..\" reach the folder
// above it.
#include <gtest/gtest.h>

#include <filesystem>

#include "dos_error.h"
#include "dos_paths.h"
#include "temp_folder.h"

namespace dos {
namespace {

namespace fs = std::filesystem;

TEST(DriveContainment, DotDotStopsAtTheDriveRoot) {
  const mlogtest::TempFolder top("drive_containment");
  fs::create_directories(top / "a/mntdata/SUB");
  fs::create_directories(top / "OUTSIDE");
  for (std::string root : {(top / "a").string(), (top / "a").string() + "/", (top / "a").string() + "//"}) {
    dos::DriveMap drives(root, "", top, "/");
    dos::DosPaths paths(drives);
    for (const char* text : {"A:..\\OUTSIDE\\X", "A:mntdata\\..\\..\\OUTSIDE\\X",
                             "A:\\mntdata\\SUB\\..\\..\\..\\..\\OUTSIDE\\X", "A:mntdata\\..\\..\\.."}) {
      SCOPED_TRACE(root + " " + text);
      try {
        dos::Located at = paths.locate(text, dos_error::pathNotFound);
        EXPECT_TRUE(fs::equivalent(at.folder, top / "a"));
      } catch (const DosError& error) {
        EXPECT_EQ(error.number(), dos_error::pathNotFound);  // OUTSIDE is not inside A:
      }
    }
  }
}

}  // namespace
}  // namespace dos
