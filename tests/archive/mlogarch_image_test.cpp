// The real mlogarch in a pseudo-terminal with a FAT disk image made by
// mkfs.fat as drive B: a backup and a restore through the scripts, read
// back by mtools; and each fault of the medium as the user meets it: the
// image missing (then made, and the backup goes on), not formatted,
// write protected, full, and a device without a medium (as root).
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

#include "fat_images.h"
#include "file_helpers.h"
#include "mlogarch_workspace.h"

namespace {

namespace fs = std::filesystem;
using mlogtest::put;
using mlogtest::slurp;

class MlogarchImage : public mlogtest::MlogarchWorkspace {
 protected:
  MlogarchImage() : MlogarchWorkspace("mlogarch_image") {}

  fs::path image = dir / "drive-b.img";

  // From the menu through the file name to drive B.
  void toDriveB(const std::string& choice, const std::string& fileSpec) {
    ASSERT_NO_FATAL_FAILURE(reachDrivePrompt(choice, fileSpec));
    app->send("B\r");
  }
};

TEST_F(MlogarchImage, BackupToAnImageAndRestoreFromIt) {
  mlogtest::makeImage(image, 1440);
  put(data / "LOG.DAT", "1,03/12/1990,Oil and filter\r\n");
  put(data / "FUEL.DAT", "1,03/14/1990,12.4\r\n");
  startWithDrives(driveA, image);
  toDriveB("B", "*.DAT");
  finishScript("Backup Complete ......");
  EXPECT_EQ(mlogtest::fsckProblems(image), "");
  EXPECT_EQ(mlogtest::mtype(image, "MNTDATA/LOG.DAT"), slurp(data / "LOG.DAT"));
  EXPECT_EQ(mlogtest::mtype(image, "MNTDATA/FUEL.DAT"), slurp(data / "FUEL.DAT"));

  fs::remove(data / "LOG.DAT");
  put(data / "FUEL.DAT", "changed since");
  startWithDrives(driveA, image);
  toDriveB("R", "*.*");
  finishScript("Restore Complete ......");
  EXPECT_EQ(slurp(data / "LOG.DAT"), "1,03/12/1990,Oil and filter\r\n");
  EXPECT_EQ(slurp(data / "FUEL.DAT"), "1,03/14/1990,12.4\r\n");
}

TEST_F(MlogarchImage, AMissingImageIsNotReadyUntilItIsThere) {
  put(data / "LOG.DAT", "log records");
  startWithDrives(driveA, image);
  toDriveB("B", "LOG.DAT");
  ASSERT_TRUE(shows(9, 23, "Disk Drive not ready !"));
  app->send("x");
  ASSERT_TRUE(shows(9, 23, "Disk Drive not ready !"));
  mlogtest::makeImage(image, 720);
  app->send("x");
  finishScript("Backup Complete ......");
  EXPECT_EQ(mlogtest::mtype(image, "MNTDATA/LOG.DAT"), "log records");
}

TEST_F(MlogarchImage, AnImageWithoutAFileSystemIsNotFormatted) {
  for (const char* blank : {"zeroed", "filled as FORMAT leaves it"}) {
    SCOPED_TRACE(blank);
    put(image, std::string(1474560, blank[0] == 'z' ? '\0' : '\xF6'));
    startWithDrives(driveA, image);
    toDriveB("B", "LOG.DAT");
    ASSERT_TRUE(shows(9, 23, "Diskette not formatted !"));
    app->send("x");
    EXPECT_EQ(app->exitCode(patience), 0);
    EXPECT_NE(app->transcript().find("mlogarch: cannot list B: test.txt in " + image.string() + ": Device I/O error"),
              std::string::npos);
    EXPECT_TRUE(slurp(image) == std::string(1474560, blank[0] == 'z' ? '\0' : '\xF6'));
  }
}

// The probe only reads; the copy meets the write protection and asks.
TEST_F(MlogarchImage, AWriteProtectedOrFullImageEndsTheBackupAbnormally) {
  struct Case {
    const char* what;
    std::function<void()> spoil;
    std::string prompt;  // what mlogcmd asks, answered with F; "" none
    std::string message;
  };
  const Case cases[] = {
      {"no write permission", [&] { fs::permissions(image, fs::perms::owner_read | fs::perms::group_read); },
       "Write protect error writing drive B", ""},
      {"full", [&] {
         put(dir / "filler", std::string(mlogtest::mdirFreeBytes(image) - 1024, 'f'));
         mlogtest::mcopyIn(image, dir / "filler", "FILLER");
       },
       "", "Insufficient disk space"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(image);
    mlogtest::makeImage(image, 1440);
    mlogtest::mtools({"mmd", "-i", image.string(), "::MNTDATA"});
    put(dir / "old", "last week");
    mlogtest::mcopyIn(image, dir / "old", "MNTDATA/LOG.DAT");
    c.spoil();
    put(data / "LOG.DAT", std::string(4096, 'n'));
    std::string before = slurp(image);
    startWithDrives(driveA, image);
    toDriveB("B", "LOG.DAT");
    if (!c.prompt.empty()) {
      ASSERT_TRUE(anywhere(c.prompt));
      ASSERT_TRUE(anywhere("Abort, Retry, Fail?"));
      app->send("F");
    } else {
      ASSERT_TRUE(anywhere(c.message));
    }
    finishScript("Backup terminated abnormally ....");
    EXPECT_TRUE(slurp(image) == before) << "the image changed";
    EXPECT_EQ(mlogtest::mtype(image, "MNTDATA/LOG.DAT"), "last week");
  }
}

TEST_F(MlogarchImage, ADeviceWithoutAMediumIsNotReady) {
  if (::geteuid() != 0) GTEST_SKIP() << "loop devices need root";
  std::string device = mlogtest::unattachedLoopDevice();
  if (device.empty()) GTEST_SKIP() << "no unattached loop device";
  startWithDrives(driveA, device);
  toDriveB("B", "LOG.DAT");
  ASSERT_TRUE(shows(9, 23, "Disk Drive not ready !"));
  app->send("\x1b");
  EXPECT_EQ(app->exitCode(patience), 0);
}

}  // namespace
