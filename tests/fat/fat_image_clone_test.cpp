// On a host file system with reflinks (XFS here) the changed image starts
// as a clone of the old one, so a large image is not copied; on one
// without (ext4, tmpfs) it is a copy that keeps the image's holes. Either
// way the commit replaces the image whole. Mounting the XFS volume needs
// root: the clone case skips for other users.
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "fat_engine_helpers.h"
#include "fat_images.h"
#include "file_helpers.h"
#include "image_replacement.h"

namespace {

using namespace mlogtest;
namespace fs = std::filesystem;
using dos::fat::ImageReplacement;
using dos::fat::Medium;

// Replaces the image through a copy beside it; true when it was a clone.
bool replaceFirstSector(const fs::path& image, const std::string& sector) {
  Medium medium(image, true);
  std::unique_ptr<ImageReplacement> copy = ImageReplacement::beside(medium, {{0, medium.size()}});
  EXPECT_TRUE(copy);
  copy->write(0, sector.data(), sector.size());
  copy->commit();
  return copy->cloned();
}

bool xfsAvailable() {
  std::ifstream filesystems("/proc/filesystems");
  std::string all((std::istreambuf_iterator<char>(filesystems)), {});
  return all.find("\txfs\n") != std::string::npos && runTool({"sh", "-c", "command -v mkfs.xfs"}).exitCode == 0;
}

std::uint64_t bytesOnDisk(const fs::path& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0);
  return static_cast<std::uint64_t>(st.st_blocks) * 512;
}

TEST(FatImageClone, ACopyKeepsTheImagesHoles) {
  TempFolder dir{"fat_image_copy"};
  makeImage(dir / "disk.img", 32768, {"-F", "16"});  // mkfs.fat -C leaves the unused clusters as holes
  std::string boot = slurp(dir / "disk.img").substr(0, 512);
  EXPECT_FALSE(replaceFirstSector(dir / "disk.img", boot));
  EXPECT_EQ(fs::file_size(dir / "disk.img"), 32u << 20);
  EXPECT_LT(bytesOnDisk(dir / "disk.img"), 4u << 20) << "the holes were filled";
  EXPECT_EQ(fsckProblems(dir / "disk.img"), "");
}

// A fully written image (as dd makes one) whose deleted file still fills
// free clusters: the copy holds what is in use, and zeros for the rest.
TEST(FatImageClone, ACopyLeavesOutTheFreeClusters) {
  TempFolder dir{"fat_image_used"};
  fs::path image = dir / "disk.img";
  makeImage(image, 1440);
  put(dir / "gone", pattern(800000, 1));
  put(dir / "kept", pattern(5000, 2));
  mcopyIn(image, dir / "gone", "GONE.DAT");
  mcopyIn(image, dir / "kept", "KEPT.DAT");
  mtools({"mdel", "-i", image.string(), "::GONE.DAT"});
  put(image, slurp(image));  // every byte written: no holes
  ASSERT_GT(bytesOnDisk(image), 1400u << 10);
  {
    dos::fat::Volume volume(image, forWriting(dos::fat::WriteMode::replaceImage));
    dos::fat::Transaction transaction(volume);
    transaction.writeFile({}, dosName("NEW.DAT"), "new", {});
    transaction.commit();
  }
  EXPECT_LT(bytesOnDisk(image), 64u << 10);
  EXPECT_EQ(slurp(image).find(pattern(800000, 1).substr(1000, 64)), std::string::npos) << "a free cluster was copied";
  EXPECT_EQ(fsckProblems(image), "");
  EXPECT_EQ(mtype(image, "KEPT.DAT"), pattern(5000, 2));
  EXPECT_EQ(mtype(image, "NEW.DAT"), "new");
}

TEST(FatImageClone, AReflinkCloneOnXfs) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting an XFS volume needs root";
  if (!xfsAvailable()) GTEST_SKIP() << "no XFS here (kernel or mkfs.xfs)";
  TempFolder dir{"fat_image_clone"};
  fs::path volume = dir / "xfs.img", mount = dir / "mnt";
  fs::create_directories(mount);
  { std::ofstream(volume).close(); }
  fs::resize_file(volume, 320u << 20);
  ASSERT_EQ(runTool({"mkfs.xfs", "-q", volume.string()}, std::chrono::seconds(60), 400u << 20).exitCode, 0);
  pid_t child = ::fork();
  if (child == 0) {
    ::alarm(60);
    // A mount of our own, which ends with this process.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(2);
    if (runTool({"mount", "-o", "loop", volume.string(), mount.string()}).exitCode != 0) ::_exit(3);
    fs::path image = mount / "disk.img";
    makeImage(image, 1440);
    std::string changed = slurp(image).substr(0, 512);
    changed[3] = 'X';  // the OEM name
    bool cloned = replaceFirstSector(image, changed);
    bool whole = slurp(image).substr(0, 512) == changed && fsckProblems(image).empty();
    runTool({"umount", mount.string()});
    ::_exit(cloned && whole ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot mount an XFS image here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no mount namespace, 1: not cloned or not replaced whole";
}

}  // namespace
