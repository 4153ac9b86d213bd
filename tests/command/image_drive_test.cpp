// mlogarch's two scripts run by the real mlogcmd with a FAT disk image
// made by mkfs.fat as the diskette, and read back by mtools: files by
// their short names, long names of other systems kept, hidden, system
// and label entries not seen, read-only files not replaced, DOS times
// both ways; each drive fault the medium gives, with the prompts and
// messages of a folder drive; and a loop device (as root) the same way.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <functional>

#include "fat_images.h"
#include "file_helpers.h"
#include "run_program.h"
#include "script_output.h"
#include "script_workspace.h"

namespace {

namespace fs = std::filesystem;
using mlogtest::put;
using mlogtest::slurp;
using mlogtest::backupBad, mlogtest::backupGood, mlogtest::cls, mlogtest::crlf, mlogtest::notOurDisk,
    mlogtest::restoreGood;
// Takes the fault's words and the key that answers them, so an expected text holds one call for
// each key the prompts use up: the keys RF go with a prompt answered 'R' and then one answered
// 'F'.
const auto& prompt = mlogtest::criticalPrompt;

// 15 March 2024, 10:20:30 local time: even seconds, which a DOS time holds.
std::time_t marchTime() {
  std::tm local{};
  // tm counts years from 1900 and months from 0, so 124 and 2 give March 2024.
  local.tm_year = 124;
  local.tm_mon = 2;
  local.tm_mday = 15;
  local.tm_hour = 10;
  local.tm_min = 20;
  local.tm_sec = 30;
  // -1 leaves it to mktime to find out whether summer time holds on that day. With a fixed 0, a
  // zone already on summer time in mid-March would get 11:20:30 instead, and the 10:20 expected
  // from mdir would be wrong there.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

// Sets the access and the modification time alike, to a whole second. A failed ASSERT leaves only
// this helper: the test is marked as failed, but its caller runs on.
void setModified(const fs::path& file, std::time_t when) {
  const timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
}

// Whole seconds only, so that the result compares directly with marchTime(). If stat fails, the
// failure is recorded and the zeroed struct makes the result 0.
std::time_t modifiedOf(const fs::path& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
  return st.st_mtim.tv_sec;
}

struct ImageDrive : mlogtest::ScriptWorkspace {
  ImageDrive() : ScriptWorkspace("image_drive") {}

  // Built from dir, which the base class has ready before this member is initialised. Not const,
  // because the full host disk test points it into a tmpfs; imageWith and attribute follow
  // whatever it holds at the time.
  fs::path image = dir / "diskette.img";

  // An image of `kib` KiB with MNTDATA holding these files, put there by mcopy.
  void imageWith(const std::vector<std::pair<std::string, std::string>>& files, unsigned kib = 1440) {
    mlogtest::makeImage(image, kib);
    // An empty list gives a formatted image without MNTDATA, which is what the cases for the
    // script's MD and for a diskette that is not ours start from.
    if (files.empty()) return;
    mlogtest::mtools({"mmd", "-i", image.string(), "::MNTDATA"});
    // One mcopy per file, in the order given, so the list also sets the order of the directory
    // entries. The wildcard restore below expects its names in that order.
    for (const auto& [name, content] : files) {
      fs::path host = dir / "from-host" / name;
      put(host, content);
      // The time has to be set before mcopy runs: its -m carries the host file's modification time
      // into the directory entry, where it would otherwise put the time of the copying.
      setModified(host, marchTime());
      mlogtest::mtools({"mcopy", "-m", "-i", image.string(), host.string(), "::MNTDATA/" + name});
    }
  }
  // The flag is one of mattrib's own, such as +r, +h or +s. The path starts at the image's root,
  // as "::" stands for the image named by -i, and the file must already be there.
  void attribute(const std::string& flag, const std::string& path) {
    mlogtest::mtools({"mattrib", "-i", image.string(), flag, "::" + path});
  }
};

// A table of whole script runs: each case prepares the image and the local folder, and then the
// complete screen output, the soundness of the image and the files themselves are compared.
TEST_F(ImageDrive, BackupsAndRestoresThroughTheScripts) {
  struct Case {
    std::string name;
    std::function<void()> setUp;
    std::string line;
    // The letter the image is put behind; it must be the one that the line names.
    char drive;
    std::string expected;
    // May be null where the output tells all; the loop tests it before the call.
    std::function<void()> check;
  };
  // Worked out once, before the loop renews the workspace for each case, so the workspace has to
  // come back at the same path. The cases' functions hold a reference to it.
  const fs::path local = data / "mntdata";
  const std::vector<Case> cases = {
      {"backup onto a fresh image: MD makes MNTDATA, the file keeps its time",
       [&] {
         imageWith({});
         put(local / "LOG.DAT", "log records");
         setModified(local / "LOG.DAT", marchTime());
       },
       "mlogback.bat a LOG.DAT", 'A', cls + crlf({"        1 file(s) copied"}) + backupGood,
       [&] {
         EXPECT_EQ(mlogtest::mtype(image, "MNTDATA/LOG.DAT"), "log records");
         // mdir's columns: name, extension, size, date and time. "log records" is 11 bytes long,
         // and the time shows no seconds, so this checks marchTime() to the minute.
         EXPECT_EQ(mlogtest::mdirLine(mlogtest::mdir(image, "MNTDATA"), {"LOG", "DAT"}),
                   (std::vector<std::string>{"LOG", "DAT", "11", "2024-03-15", "10:20"}));
       }},
      {"backup over an older one beside a long name another system wrote",
       [&] {
         imageWith({{"LOG.DAT", "last week"}, {"Service history.dat", "kept as it is"}});
         // LOG.DAT is made first, yet the output expected below has CAR.DAT first: files from the
         // local folder come in name order, while those on an image come in the order of their
         // directory entries.
         put(local / "LOG.DAT", "this week");
         put(local / "CAR.DAT", "car records");
       },
       "mlogback.bat B *.DAT", 'B',
       cls + crlf({"MNTDATA\\CAR.DAT", "MNTDATA\\LOG.DAT", "        2 file(s) copied"}) + backupGood,
       [&] {
         EXPECT_EQ(mlogtest::mtype(image, "MNTDATA/LOG.DAT"), "this week");
         EXPECT_EQ(mlogtest::mtype(image, "MNTDATA/CAR.DAT"), "car records");
         EXPECT_EQ(mlogtest::mtype(image, "MNTDATA/Service history.dat"), "kept as it is");
       }},
      {"backup onto a read-only file: access denied, the rest copied",
       [&] {
         imageWith({{"LOG.DAT", "kept"}});
         // Set after imageWith, which has to put the file there first. LOG.DAT comes before
         // NEW.DAT in the run, so the refusal is met first and NEW.DAT shows that the copy went
         // on; the one refusal is still enough for the script's bad ending.
         attribute("+r", "MNTDATA/LOG.DAT");
         put(local / "LOG.DAT", "refused");
         put(local / "NEW.DAT", "new");
       },
       "mlogback.bat a *.DAT", 'A',
       cls + crlf({"MNTDATA\\LOG.DAT", "Access denied", "MNTDATA\\NEW.DAT", "        1 file(s) copied"}) + backupBad,
       [&] {
         EXPECT_EQ(mlogtest::mtype(image, "MNTDATA/LOG.DAT"), "kept");
         EXPECT_EQ(mlogtest::mtype(image, "MNTDATA/NEW.DAT"), "new");
       }},
      {"restore of a wildcard: short names, in the directory's order, with their DOS times; hidden, "
       "system and label entries not seen; a read-only one restored writable, as DOS copies it",
       [&] {
         // Five files go in and three come out, in this order. The long name appears by its short
         // one: without the space, the first six letters of "Service history" in capitals, then
         // ~1, give SERVIC~1.DAT.
         imageWith({{"LOG.DAT", "log"}, {"Service history.dat", "service"}, {"HIDDEN.DAT", "h"}, {"SYSTEM.DAT", "s"},
                    {"CAR.DAT", "car"}});
         attribute("+r", "MNTDATA/CAR.DAT");
         attribute("+h", "MNTDATA/HIDDEN.DAT");
         attribute("+s", "MNTDATA/SYSTEM.DAT");
         mlogtest::mtools({"mlabel", "-i", image.string(), "::MOTORLOG"});
       },
       "mlogrest.bat a *.*", 'A',
       cls + crlf({"A:\\MNTDATA\\LOG.DAT", "A:\\MNTDATA\\SERVIC~1.DAT", "A:\\MNTDATA\\CAR.DAT",
                   "        3 file(s) copied"}) + restoreGood,
       [&] {
         EXPECT_EQ(mlogtest::namesIn(local), (std::vector<std::string>{"CAR.DAT", "LOG.DAT", "SERVIC~1.DAT"}));
         EXPECT_EQ(slurp(local / "SERVIC~1.DAT"), "service");
         EXPECT_EQ(modifiedOf(local / "LOG.DAT"), marchTime());
         // Only the owner's write bit is tested, as that is what the read-only attribute of
         // CAR.DAT would have taken away.
         EXPECT_NE(fs::status(local / "CAR.DAT").permissions() & fs::perms::owner_write, fs::perms::none);
       }},
      {"restore over the local file from drive B", [&] {
         imageWith({{"LOG.DAT", "from the diskette"}});
         // The line says log.dat in small letters, but the check reads LOG.DAT: on a host that
         // tells the two apart, a copy made under the small name would leave "local" here and
         // fail.
         put(local / "LOG.DAT", "local");
       },
       "mlogrest.bat b log.dat", 'B', cls + crlf({"        1 file(s) copied"}) + restoreGood,
       [&] { EXPECT_EQ(slurp(local / "LOG.DAT"), "from the diskette"); }},
      {"restore from an image without MNTDATA", [&] { imageWith({}); }, "mlogrest.bat a *.*", 'A', cls + notOurDisk,
       nullptr},
      {"restore from an image whose MNTDATA holds only hidden and system files",
       [&] {
         // MNTDATA exists here, but with nothing in it that DOS would show, so the script must
         // answer just as it does for an image without the folder.
         imageWith({{"HIDDEN.DAT", "h"}, {"SYSTEM.DAT", "s"}});
         attribute("+h", "MNTDATA/HIDDEN.DAT");
         attribute("+s", "MNTDATA/SYSTEM.DAT");
       },
       "mlogrest.bat a *.*", 'A', cls + notOurDisk, [&] { EXPECT_TRUE(mlogtest::namesIn(local).empty()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already called SetUp once, hence TearDown first. Without a new workspace,
    // files of an earlier case would be picked up by the wildcards and show in the listings. The
    // case's own setUp must follow, since it writes into that workspace.
    TearDown();
    SetUp();
    c.setUp();
    auto result = runScript(c.line, {.drive = c.drive, .medium = image});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.out, c.expected);
    EXPECT_EQ(mlogtest::fsckProblems(image), "");
    if (c.check) c.check();
  }
}

// The faults of the medium, as DOS tells them for a diskette, each prompt
// failed: the image is left as it was.
TEST_F(ImageDrive, EachFaultOfTheMediumHasItsPromptOrMessage) {
  struct Case {
    std::string name;
    std::function<void()> setUp;
    // The answers to the prompts, one key for each, in the order the prompts come; empty where
    // only a message is expected.
    std::string keys;
    std::string expected;
  };
  // With no readable file system the script meets the fault three times: looking at the drive,
  // making the directory (hence "Unable to create directory") and copying. That takes three keys.
  // Where MNTDATA can be read, only the copy asks.
  const std::vector<Case> cases = {
      {"no image file", [&] { fs::remove(image); }, "FFF",
       cls + prompt("Not ready reading drive A", 'F') + prompt("Not ready writing drive A", 'F') +
           "Unable to create directory\r\n" + prompt("Not ready writing drive A", 'F') +
           crlf({"        0 file(s) copied"}) + backupBad},
      {"a zeroed image: no FAT boot sector", [&] { put(image, std::string(1474560, '\0')); }, "FFF",
       cls + prompt("General failure reading drive A", 'F') + prompt("General failure writing drive A", 'F') +
           "Unable to create directory\r\n" + prompt("General failure writing drive A", 'F') +
           crlf({"        0 file(s) copied"}) + backupBad},
      {"an ext2 file system",
       [&] {
         // 1474560 bytes are 1440 KiB. The file must have its full size before mkfs.ext2 runs,
         // which makes its file system as large as the file it finds; -F lets it work on a plain
         // file instead of a device.
         put(image, std::string(1474560, '\0'));
         mlogtest::mtools({"mkfs.ext2", "-q", "-F", image.string()});
       },
       "FFF",
       cls + prompt("General failure reading drive A", 'F') + prompt("General failure writing drive A", 'F') +
           "Unable to create directory\r\n" + prompt("General failure writing drive A", 'F') +
           crlf({"        0 file(s) copied"}) + backupBad},
      {"an image without write permission",
       [&] {
         // The image is filled while it can still be written; mcopy could not be counted on to do
         // so after the permissions change. MNTDATA being there already, the copy's prompt is the
         // only one.
         imageWith({{"LOG.DAT", "old"}});
         fs::permissions(image, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       "F", cls + prompt("Write protect error writing drive A", 'F') + crlf({"        0 file(s) copied"}) + backupBad},
      {"an image without write permission, tried again",
       [&] {
         // R makes the copy try again and meet the same fault, so the prompt comes twice; F then
         // gives the file up.
         imageWith({{"LOG.DAT", "old"}});
         fs::permissions(image, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       "RF", cls + prompt("Write protect error writing drive A", 'R') + prompt("Write protect error writing drive A", 'F') +
           crlf({"        0 file(s) copied"}) + backupBad},
      {"a full image",
       [&] {
         // 160 KiB are 163840 bytes, so the filler of 130000 leaves at most 33840, and the boot
         // sector, the FATs, the directories and the old LOG.DAT take their share of that. The
         // case expects too little to remain for the 20000 bytes to be backed up, and a message
         // rather than a prompt.
         imageWith({{"LOG.DAT", "old"}}, 160);
         put(dir / "filler", std::string(130000, 'f'));
         mlogtest::mcopyIn(image, dir / "filler", "FILLER");
       },
       "", cls + crlf({"Insufficient disk space", "        0 file(s) copied"}) + backupBad},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.setUp();
    put(data / "mntdata/LOG.DAT", std::string(20000, 'n'));
    // Taken after setUp, so it holds what the case prepared; a missing image counts as empty both
    // here and afterwards. The two are compared inside EXPECT_TRUE, which keeps more than a
    // megabyte of content out of a failure message.
    std::string before = fs::exists(image) ? slurp(image) : "";
    auto result = runScript("mlogback.bat a LOG.DAT", {.medium = image, .keys = c.keys});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.out, c.expected);
    EXPECT_TRUE((fs::exists(image) ? slurp(image) : "") == before) << "the image changed";
    EXPECT_EQ(mlogtest::temporaryFilesIn(dir), std::vector<std::string>{}) << "a copy of the image stayed";
  }
}

// mcopy writing the image (held at its standard input, a FIFO we feed
// later, while it has the image open): the backup is refused as write
// protected, not made over it; once mcopy is done both files are there.
TEST_F(ImageDrive, AnImageMcopyIsWritingIsInUse) {
  imageWith({{"LOG.DAT", "old"}});
  put(data / "mntdata/LOG.DAT", "new log");
  fs::path fifo = dir / "mcopy-input";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Our own writing end also keeps mcopy from seeing the end of its input until we close it.
  // O_CLOEXEC matters for that: a started program that inherited the descriptor would hold the
  // FIFO open after our close, and mcopy would wait on.
  int feed = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // so that mcopy's shell need not wait for a writer
  ASSERT_GE(feed, 0);
  // With sh -c the words after the script become $0 and $1, here the image and the FIFO. The exec
  // puts mcopy in the shell's place under the same process id, so the descriptors looked at below
  // are those of mcopy itself.
  mlogtest::Program mcopy("/bin/sh", {"-c", "exec mcopy -i \"$0\" - ::MNTDATA/OTHER.DAT < \"$1\"", image.string(), fifo.string()},
                          {.env = {{"MTOOLS_SKIP_CHECK", "1"}, {"MTOOLSRC", "/dev/null"}}});
  // Until mcopy has the image open.
  bool opened = false;
  // Looks every 10 milliseconds for at most 10 seconds, on a clock that a change of the system
  // time does not move.
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       !opened && std::chrono::steady_clock::now() < until;) {
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(mcopy.pid()) + "/fd", fs::directory_options::skip_permission_denied)) {
      // A descriptor may be closed between the listing and the look at it. With an error code,
      // read_symlink then returns an empty path, which matches nothing, instead of throwing. The
      // kernel gives the resolved path, so image must be absolute and free of symbolic links to
      // match.
      std::error_code error;
      opened = opened || fs::read_symlink(fd.path(), error) == image;
    }
    if (!opened) ::usleep(10000);
  }
  ASSERT_TRUE(opened) << "mcopy did not open the image";
  std::string before = slurp(image);
  auto refused = runScript("mlogback.bat a LOG.DAT", {.medium = image, .keys = "F"});
  EXPECT_EQ(refused.out, cls + prompt("Write protect error writing drive A", 'F') + crlf({"        0 file(s) copied"}) +
                             backupBad);
  EXPECT_TRUE(slurp(image) == before) << "written while mcopy had it";
  // Seven bytes fit in the empty FIFO, so the write does not block. Closing the last writing end
  // afterwards is what ends mcopy's input and lets it complete the file.
  ASSERT_EQ(::write(feed, "mcopy's", 7), 7);
  ::close(feed);
  // Waiting for the exit comes before the second backup, which needs the image no longer in use.
  EXPECT_EQ(mcopy.finish(std::chrono::seconds(10)).exitCode, 0);
  auto done = runScript("mlogback.bat a LOG.DAT", {.medium = image});
  EXPECT_EQ(done.out, cls + crlf({"        1 file(s) copied"}) + backupGood);
  EXPECT_EQ(mlogtest::mtype(image, "MNTDATA/LOG.DAT"), "new log");
  EXPECT_EQ(mlogtest::mtype(image, "MNTDATA/OTHER.DAT"), "mcopy's");
  EXPECT_EQ(mlogtest::fsckProblems(image), "");
}

// A host disk too full for the new data (a small tmpfs under the sparse
// image) is the drive's write fault, not a full diskette: Retry tries
// again, and the image keeps its files.
TEST_F(ImageDrive, AFullHostDiskIsAWriteFaultOfTheDrive) {
  if (auto m = mountTmpfs(diskette, "size=256k"); !m) GTEST_SKIP() << m.why;
  // Set after the mount, as whatever lay in the folder before is hidden under the tmpfs.
  image = diskette / "diskette.img";
  imageWith({{"LOG.DAT", "old"}});
  // 600000 bytes fit in the image's 1474560 but not in the 262144 of the tmpfs, so the FAT has
  // room to give and it is the host that runs out.
  put(data / "mntdata/LOG.DAT", std::string(600000, 'n'));
  auto result = runScript("mlogback.bat a LOG.DAT", {.medium = image, .keys = "RF"});
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.out, cls + prompt("Write fault error writing drive A", 'R') +
                            prompt("Write fault error writing drive A", 'F') + crlf({"        0 file(s) copied"}) +
                            backupBad);
  EXPECT_EQ(mlogtest::mtype(image, "MNTDATA/LOG.DAT"), "old");
  EXPECT_EQ(mlogtest::fsckProblems(image), "");
  EXPECT_EQ(mlogtest::namesIn(diskette), std::vector<std::string>{"diskette.img"}) << "a journal or copy stayed";
}

// As root a loop device is the drive: written in place, read back by
// mtools; one attached read-only is write protected, one with nothing
// attached not ready.
TEST_F(ImageDrive, ABlockDeviceIsADriveToo) {
  if (::geteuid() != 0) GTEST_SKIP() << "attaching a loop device (losetup) needs root";
  imageWith({{"LOG.DAT", "old"}});
  put(data / "mntdata/LOG.DAT", "new log");
  put(data / "mntdata/CAR.DAT", "car");
  {
    // Attached read-only. The block ends this device's life before the same image is attached
    // again for writing, and the second block does so before the image file is checked.
    mlogtest::LoopDevice device(image, true);
    ASSERT_FALSE(device.path.empty()) << "no loop device";
    auto result = runScript("mlogback.bat a LOG.DAT", {.medium = device.path, .keys = "F"});
    EXPECT_EQ(result.out, cls + prompt("Write protect error writing drive A", 'F') +
                              crlf({"        0 file(s) copied"}) + backupBad);
  }
  {
    mlogtest::LoopDevice device(image, false);
    ASSERT_FALSE(device.path.empty()) << "no loop device";
    auto result = runScript("mlogback.bat a *.DAT", {.medium = device.path});
    EXPECT_EQ(result.out, cls + crlf({"MNTDATA\\CAR.DAT", "MNTDATA\\LOG.DAT", "        2 file(s) copied"}) + backupGood);
  }
  EXPECT_EQ(mlogtest::fsckProblems(image), "");
  EXPECT_EQ(mlogtest::mtype(image, "MNTDATA/LOG.DAT"), "new log");
  EXPECT_EQ(mlogtest::mtype(image, "MNTDATA/CAR.DAT"), "car");

  // With no free loop device to be had, the last part is left out and what was checked above still
  // counts.
  std::string empty = mlogtest::unattachedLoopDevice();
  if (empty.empty()) return;
  auto result = runScript("mlogrest.bat a *.*", {.medium = empty, .keys = "F"});
  // Another process may attach something to the device while the script runs; the output is judged
  // only if it is still unattached afterwards.
  if (!mlogtest::isAttached(empty)) {
    EXPECT_EQ(result.out, cls + prompt("Not ready reading drive A", 'F') + notOurDisk);
  }
}

}  // namespace
