// The drive faults a FAT medium gives: no image file, no FAT boot sector
// (blank, zeroed, another file system, impossible values), no permission
// to write, a lock held by another program, a folder we may not write.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "fat_engine_helpers.h"
#include "fat_error.h"
#include "fat_images.h"
#include "file_helpers.h"

namespace {

using namespace mlogtest;
namespace fs = std::filesystem;
namespace dos_error = dos::dos_error;
using dos::fat::Transaction;
using dos::fat::Volume;
using dos::fat::WriteMode;

// The DOS number opening the medium raises; 0 when it opens.
int openError(const fs::path& medium, bool writable) {
  // The volume lives only inside the lambda, so whatever it holds on the image is released before
  // the next open.
  return dosErrorOf([&] { Volume volume(medium, writable ? forWriting() : dos::fat::OpenOptions{}); });
}

// Overwrites bytes in place and keeps the length; offset plus the number of bytes must stay within
// the image.
void patch(const fs::path& image, std::size_t offset, std::initializer_list<std::uint8_t> bytes) {
  std::string content = slurp(image);
  std::size_t at = offset;
  for (std::uint8_t b : bytes) content[at++] = static_cast<char>(b);
  put(image, content);
}

// make gets a path where nothing exists yet, and the folder around it for any helper files. An
// expected error of 0 means that the open succeeds.
struct MediumCase {
  const char* what;
  std::function<void(const fs::path& medium, const fs::path& dir)> make;
  int readError, writeError;
};

class FatMediumFaults : public ::testing::Test {
 protected:
  TempFolder dir{"fat_medium_faults"};
};

// Each case builds its medium under the same path, which is then opened once for reading and once
// for writing, since the two can give different faults.
TEST_F(FatMediumFaults, EachMediumGivesItsDriveFault) {
  // Takes an unused folder argument so that it fits MediumCase::make directly.
  auto formatted = [](const fs::path& medium, const fs::path&) { makeImage(medium, 1440); };
  // Gives a maker that formats an image and then changes one boot sector byte, so that a single
  // bad field is what the open meets. The inner lambda must capture by value: offset and value are
  // gone once bootByte has returned.
  auto bootByte = [&](std::size_t offset, std::uint8_t value) {
    return [=](const fs::path& medium, const fs::path& d) {
      formatted(medium, d);
      patch(medium, offset, {value});
    };
  };
  const MediumCase cases[] = {
      {"a formatted image", formatted, 0, 0},
      {"no image file", [](const fs::path&, const fs::path&) {}, dos_error::diskNotReady, dos_error::diskNotReady},
      {"a link to no image file",
       [](const fs::path& m, const fs::path& d) { fs::create_symlink(d / "gone.img", m); },
       dos_error::diskNotReady, dos_error::diskNotReady},
      {"a link to a formatted image",
       [&](const fs::path& m, const fs::path& d) {
         // The real image lies beside the link, so this case passes only if opening follows the
         // link.
         formatted(d / "real.img", d);
         fs::create_symlink(d / "real.img", m);
       },
       0, 0},
      {"an empty file", [](const fs::path& m, const fs::path&) { put(m, ""); }, dos_error::deviceIoError,
       dos_error::deviceIoError},
      {"a zeroed image", [](const fs::path& m, const fs::path&) { put(m, std::string(1474560, '\0')); },
       dos_error::deviceIoError, dos_error::deviceIoError},
      {"a blank image as FORMAT fills it", [](const fs::path& m, const fs::path&) { put(m, std::string(1474560, '\xF6')); },
       dos_error::deviceIoError, dos_error::deviceIoError},
      {"an ext2 file system",
       [](const fs::path& m, const fs::path&) {
         // The file gets its full size first, because mkfs.ext2 is given no size and takes it from
         // the file.
         put(m, std::string(1474560, '\0'));
         mtools({"mkfs.ext2", "-q", "-F", m.string()});
       },
       dos_error::deviceIoError, dos_error::deviceIoError},
      {"300 bytes a sector", bootByte(11, 0x2C), dos_error::deviceIoError, dos_error::deviceIoError},
      {"3 sectors a cluster", bootByte(13, 3), dos_error::deviceIoError, dos_error::deviceIoError},
      {"no FAT", bootByte(16, 0), dos_error::deviceIoError, dos_error::deviceIoError},
      {"no root folder", bootByte(17, 0), dos_error::deviceIoError, dos_error::deviceIoError},
      {"no jump at the start", bootByte(0, 0), dos_error::deviceIoError, dos_error::deviceIoError},
      {"a FAT too small for its clusters", bootByte(22, 1), dos_error::deviceIoError, dos_error::deviceIoError},
      {"an image shorter than its boot sector says",
       [&](const fs::path& m, const fs::path& d) {
         // The boot sector stays intact and still counts 1440 KB, that is 2880 sectors of 512
         // bytes, while the file now ends after 2048.
         formatted(m, d);
         fs::resize_file(m, 1024 * 1024);
       },
       dos_error::deviceIoError, dos_error::deviceIoError},
      {"a folder", [](const fs::path& m, const fs::path&) { fs::create_directory(m); }, dos_error::deviceIoError,
       dos_error::deviceIoError},
      {"a FIFO", [](const fs::path& m, const fs::path&) { ::mkfifo(m.c_str(), 0600); }, dos_error::deviceIoError,
       dos_error::deviceIoError},
      {"a character device", [](const fs::path& m, const fs::path&) { fs::create_symlink("/dev/null", m); },
       dos_error::deviceIoError, dos_error::deviceIoError},
      {"an image without write permission",
       [&](const fs::path& m, const fs::path& d) {
         // Formatting comes first, as it needs the write permission that the next step removes.
         formatted(m, d);
         fs::permissions(m, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       0, dos_error::permissionDenied},
  };
  for (const MediumCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path medium = dir / "medium";
    c.make(medium, dir);
    EXPECT_EQ(openError(medium, false), c.readError);
    EXPECT_EQ(openError(medium, true), c.writeError);
    // The next case needs the path free: "no image file" relies on it being absent, and
    // create_symlink fails on an existing name.
    dir.clear();
  }
}

TEST_F(FatMediumFaults, AVolumeOpenedForReadingIsWriteProtected) {
  makeImage(dir / "disk.img", 1440);
  Volume volume(dir / "disk.img");
  // The refusal comes from the constructor of Transaction, before any change is asked for.
  EXPECT_EQ(dosErrorOf([&] { Transaction transaction(volume); }), dos_error::permissionDenied);
}

// An emulator holding the image locks it; so does another writer.
TEST_F(FatMediumFaults, AnImageLockedByAnotherProgramIsWriteProtected) {
  makeImage(dir / "disk.img", 1440);
  // Read access is enough here, since a shared lock needs only a descriptor open for reading.
  int fd = ::open((dir / "disk.img").c_str(), O_RDONLY);
  // An OFD lock belongs to the open file description, not to the process, so it conflicts with
  // locks taken through another open in this same test. Ordinary POSIX locks of one process would
  // not conflict. The braces also zero l_pid, which F_OFD_SETLK requires.
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  // A shared lock on one byte inside the boot sector must already be enough to refuse a writer.
  lock.l_start = 100;
  lock.l_len = 1;
  ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
  EXPECT_EQ(openError(dir / "disk.img", true), dos_error::permissionDenied);
  // Readers are not shut out by the lock.
  EXPECT_EQ(openError(dir / "disk.img", false), 0);
  ::close(fd);
  // Closing the only descriptor dropped the lock, so the refusal above came from the lock and not
  // from the image.
  EXPECT_EQ(openError(dir / "disk.img", true), 0);
  // Stays open to the end of the test, so the next open meets the lock of a live writer.
  Volume writer(dir / "disk.img", forWriting());
  EXPECT_EQ(openError(dir / "disk.img", true), dos_error::permissionDenied);
}

// A writable image in a folder that takes no new file cannot be replaced
// whole: it is written in place, in order. Run as a user who may not write
// the folder (root is no such user).
TEST_F(FatMediumFaults, AnImageInAFolderWeMayNotWriteIsWrittenInPlace) {
  // The ordinary user the test becomes must reach the folder.
  fs::permissions(dir, fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add);
  // The image goes into a folder of its own, so that write permission can be taken from that
  // folder alone. It must be made before the permissions change.
  fs::create_directories(dir / "locked");
  makeImage(dir / "locked/disk.img", 1440);
  // The child may run under another user id and still has to write the image itself.
  fs::permissions(dir / "locked/disk.img", fs::perms::all);
  // The owner loses write permission too, so the folder is closed to an ordinary user who runs the
  // test as well.
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // Giving up root cannot be undone, so a child does it and the parent keeps its rights for the
  // checks. A gtest failure in the child would not reach the parent, hence the exit codes: 10 for
  // the user change, 11 for the wrong write mode, 12 for an exception.
  pid_t child = ::fork();
  if (child == 0) {
    ::alarm(30);
    // The group must change first: after setuid the process no longer has the right to change it.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(10);
    // No exception may leave this block, or the child would go on running the test program as a
    // second copy. _exit also skips destructors, so the child does not remove the folder that the
    // parent still uses.
    try {
      Volume volume(dir / "locked/disk.img", forWriting());
      Transaction transaction(volume);
      transaction.writeFile({}, dosName("NEW.DAT"), "written in place", {});
      // Read before the commit, when the way of writing is already settled.
      bool inPlace = transaction.writeMode() == WriteMode::inPlace;
      transaction.commit();
      ::_exit(inPlace ? 0 : 11);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "%s\n", error.what());
      ::_exit(12);
    }
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // False when a signal ended the child, as the alarm does after 30 seconds if it hangs.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(fsckProblems(dir / "locked/disk.img"), "");
  EXPECT_EQ(mtype(dir / "locked/disk.img", "NEW.DAT"), "written in place");
  // Nothing may be left beside the image, such as a started copy.
  EXPECT_EQ(namesIn(dir / "locked"), std::vector<std::string>{"disk.img"});
}

}  // namespace
