// The same engine on a block device: a loop device over an image made by
// mkfs.fat. Written in place, in order; a read-only device is write
// protected, a mounted one is in use (write protected too), and a device
// with no medium (an unattached loop device) is not ready. Attaching a loop
// device needs root: the tests skip for other users.
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "fat_engine_helpers.h"
#include "fat_images.h"

namespace {

using namespace mlogtest;
namespace fs = std::filesystem;
namespace dos_error = dos::dos_error;
using dos::fat::Medium;
using dos::fat::Transaction;
using dos::fat::Volume;
using dos::fat::WriteMode;

class FatBlockDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "attaching a loop device (losetup) needs root";
    makeImage(image, 1440);
  }
  TempFolder dir{"fat_block_device"};
  fs::path image = dir / "disk.img";
};

TEST_F(FatBlockDevice, IsWrittenInPlaceAndReadBackByMtools) {
  std::string log = pattern(5000, 1);
  {
    LoopDevice device(image, false);
    ASSERT_FALSE(device.path.empty()) << "no loop device";
    Volume volume(device.path, forWriting());
    EXPECT_EQ(volume.medium().kind(), Medium::Kind::blockDevice);
    EXPECT_EQ(volume.writeMode(), WriteMode::inPlace);
    Transaction transaction(volume);
    transaction.makeFolder({}, dosName("MNTDATA"), {});
    transaction.writeFile(folderPath({"MNTDATA"}), dosName("LOG.DAT"), log, {});
    transaction.commit();
    EXPECT_EQ(readAll(volume, folderPath({"MNTDATA"}), "LOG.DAT"), log);
  }
  EXPECT_EQ(fsckProblems(image), "");
  EXPECT_EQ(mtype(image, "MNTDATA/LOG.DAT"), log);
}

TEST_F(FatBlockDevice, AReadOnlyDeviceIsWriteProtected) {
  LoopDevice device(image, true);
  ASSERT_FALSE(device.path.empty()) << "no loop device";
  EXPECT_EQ(dosErrorOf([&] { Volume volume(device.path, forWriting()); }), dos_error::permissionDenied);
  EXPECT_EQ(dosErrorOf([&] { Volume volume(device.path); }), 0);
}

// An unattached loop device; others may attach one meanwhile, so a few
// are tried.
TEST_F(FatBlockDevice, ADeviceWithNoMediumIsNotReady) {
  for (int tried = 0; tried < 4; ++tried) {
    std::string path = unattachedLoopDevice();
    if (path.empty()) break;
    int error = dosErrorOf([&] { Volume volume(path); });
    if (isAttached(path)) continue;  // attached by someone else meanwhile
    EXPECT_EQ(error, dos_error::diskNotReady) << path;
    return;
  }
  GTEST_SKIP() << "no unattached loop device stayed unattached";
}

// Writing a mounted FAT behind the kernel's back would corrupt it.
TEST_F(FatBlockDevice, AMountedDeviceIsInUse) {
  LoopDevice device(image, false);
  ASSERT_FALSE(device.path.empty()) << "no loop device";
  fs::create_directories(dir / "mnt");
  pid_t child = ::fork();
  if (child == 0) {
    ::alarm(30);
    // A mount of our own, which ends with this process.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(2);
    if (::mount(device.path.c_str(), (dir / "mnt").c_str(), "vfat", 0, nullptr) != 0) ::_exit(3);
    int error = dosErrorOf([&] { Volume volume(device.path, forWriting()); });
    ::_exit(error == dos_error::permissionDenied ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "this kernel cannot mount vfat";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
