// mlogarch's two scripts, as it writes them, run by the real mlogcmd on
// real folders: what is printed and what the files hold afterwards.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include "file_helpers.h"
#include "run_program.h"
#include "script_output.h"
#include "script_workspace.h"

namespace {

namespace fs = std::filesystem;
using mlogtest::namesIn;
using mlogtest::put;
using mlogtest::slurp;
using mlogtest::backupBad, mlogtest::backupGood, mlogtest::cls, mlogtest::crlf, mlogtest::notOurDisk,
    mlogtest::restoreBad, mlogtest::restoreGood;

// Binds to the shared helper without copying it and keeps the expected texts below short; its
// second argument is the key that shows after the question.
const auto& prompt = mlogtest::criticalPrompt;

// The base class supplies what the tests below use without declaring it: the data and diskette
// folders, the folder that holds them, runScript and mountTmpfs.
struct ScriptRuns : mlogtest::ScriptWorkspace {
  ScriptRuns() : ScriptWorkspace("script_runs") {}
};

// One script run in a fresh workspace. The whole output must equal expected, so an extra or
// missing line fails the case; setUp and check may be null and are then skipped.
struct Case {
  std::string name;
  std::function<void(const fs::path& data, const fs::path& diskette)> setUp;
  std::string line;
  char drive;  // the diskette folder's letter; '-': no drive set
  // Typed at the prompts, one answer for each. What is no answer is passed over without a trace:
  // of "xA" only the A shows in the expected text, and the line ends in "F\nf\nF\n" answer
  // nothing. An answer shows in the case it was typed.
  std::string keys;
  std::string expected;
  std::function<void(const fs::path& data, const fs::path& diskette)> check;
};

// Names that a backup of *.DAT must tell apart: CAR.DAT and log.dat match, notes.txt has another
// extension, verylongname.dat has twelve characters before the dot where DOS allows eight, and
// SUB.DAT matches but is a folder. So the wildcard copies two files.
void standardData(const fs::path& data, const fs::path&) {
  put(data / "mntdata/CAR.DAT", "car records");
  put(data / "mntdata/log.dat", "log records");
  put(data / "mntdata/notes.txt", "notes");
  put(data / "mntdata/verylongname.dat", "invisible to DOS");
  fs::create_directories(data / "mntdata/SUB.DAT");
}

TEST_F(ScriptRuns, BackupsAndRestoresOfEveryKind) {
  const std::vector<Case> cases = {
      {"backup of one file to a diskette without mntdata", standardData, "mlogback.bat a LOG.DAT", 'A', "",
       cls + crlf({"        1 file(s) copied"}) + backupGood,
       [](const fs::path&, const fs::path& a) {
         // The script asks for LOG.DAT and the host has log.dat; a file that is new on the
         // diskette takes the host's spelling.
         EXPECT_EQ(namesIn(a / "mntdata"), std::vector<std::string>{"log.dat"});
         EXPECT_EQ(slurp(a / "mntdata/log.dat"), "log records");
       }},
      {"backup of a wildcard over an older backup",
       [](const fs::path& d, const fs::path& a) {
         // The source is log.dat and the older backup LOG.DAT. To a case-sensitive host these are
         // two files, to DOS one, so a plain host copy would leave both on the diskette.
         standardData(d, a);
         put(a / "mntdata/LOG.DAT", "old log");
       },
       "mlogback.bat A *.DAT", 'A', "",
       cls + crlf({"MNTDATA\\CAR.DAT", "MNTDATA\\LOG.DAT", "        2 file(s) copied"}) + backupGood,
       [](const fs::path&, const fs::path& a) {
         // The old LOG.DAT is replaced under its own name; folders and
         // names DOS cannot see are not copied.
         EXPECT_EQ(namesIn(a / "mntdata"), (std::vector<std::string>{"CAR.DAT", "LOG.DAT"}));
         EXPECT_EQ(slurp(a / "mntdata/LOG.DAT"), "log records");
       }},
      {"backup of a missing name", standardData, "mlogback.bat a NONE.DAT", 'A', "",
       cls + crlf({"File not found - MNTDATA\\NONE.DAT", "        0 file(s) copied"}) + backupBad,
       [](const fs::path&, const fs::path& a) { EXPECT_TRUE(namesIn(a / "mntdata").empty()); }},
      {"backup to a drive with no folder, each prompt failed", standardData, "mlogback.bat a LOG.DAT", '-',
       "F\nf\nF\n",
       cls + prompt("Not ready reading drive A", 'F') + prompt("Not ready writing drive A", 'f') +
           "Unable to create directory\r\n" + prompt("Not ready writing drive A", 'F') +
           crlf({"        0 file(s) copied"}) + backupBad,
       nullptr},
      {"backup to a drive with no folder, aborted", standardData, "mlogback.bat a LOG.DAT", '-', "xA",
       cls + prompt("Not ready reading drive A", 'A'), nullptr},
      {"restore of one file over the local one",
       [](const fs::path& d, const fs::path& a) {
         // The spellings differ here too, the other way round: the local name is in capitals, and
         // it is the one that must remain.
         put(d / "mntdata/LOG.DAT", "local");
         put(a / "mntdata/log.dat", "from diskette");
       },
       "mlogrest.bat b log.dat", 'B', "", cls + crlf({"        1 file(s) copied"}) + restoreGood,
       [](const fs::path& d, const fs::path& a) {
         EXPECT_EQ(namesIn(d / "mntdata"), std::vector<std::string>{"LOG.DAT"});
         EXPECT_EQ(slurp(d / "mntdata/LOG.DAT"), "from diskette");
         struct stat from {}, to {};
         ::stat((a / "mntdata/log.dat").c_str(), &from);
         ::stat((d / "mntdata/LOG.DAT").c_str(), &to);
         // The copy carries the modification time over. Seconds alone would prove little, since
         // both files are written within moments of one another; the nanoseconds tell a kept time
         // from a new one.
         EXPECT_EQ(from.st_mtim.tv_sec, to.st_mtim.tv_sec);
         EXPECT_EQ(from.st_mtim.tv_nsec, to.st_mtim.tv_nsec);
       }},
      {"restore of a wildcard",
       [](const fs::path&, const fs::path& a) {
         put(a / "mntdata/CAR.DAT", "car");
         put(a / "mntdata/LOG.DAT", "log");
       },
       "mlogrest.bat a *.*", 'A', "",
       cls + crlf({"A:\\MNTDATA\\CAR.DAT", "A:\\MNTDATA\\LOG.DAT", "        2 file(s) copied"}) + restoreGood,
       [](const fs::path& d, const fs::path&) {
         EXPECT_EQ(namesIn(d / "mntdata"), (std::vector<std::string>{"CAR.DAT", "LOG.DAT"}));
         EXPECT_EQ(slurp(d / "mntdata/CAR.DAT"), "car");
       }},
      {"restore of a missing name", [](const fs::path&, const fs::path& a) { put(a / "mntdata/LOG.DAT", "x"); },
       "mlogrest.bat a NONE.DAT", 'A', "",
       cls + crlf({"File not found - A:\\MNTDATA\\NONE.DAT", "        0 file(s) copied"}) + restoreBad,
       [](const fs::path& d, const fs::path&) { EXPECT_TRUE(namesIn(d / "mntdata").empty()); }},
      {"restore from a diskette without data files",
       [](const fs::path&, const fs::path& a) { fs::create_directories(a / "mntdata/EMPTY"); },
       "mlogrest.bat a *.*", 'A', "", cls + notOurDisk, nullptr},
      {"restore from a drive with no folder", nullptr, "mlogrest.bat a *.*", '-', "F",
       cls + prompt("Not ready reading drive A", 'F') + notOurDisk, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The test framework sets the fixture up once per test, not per case. Its own SetUp is undone
    // here before the first case, and its TearDown later matches the last SetUp called here.
    // Without this pair a LOG.DAT left by one case would appear in the next one's folder.
    TearDown();
    SetUp();
    if (c.setUp) c.setUp(data, diskette);
    auto result = runScript(c.line, {.drive = c.drive, .keys = c.keys});
    // Ends the whole test, not just this case: a run that hung has no complete output to compare.
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.out, c.expected);
    if (c.check) c.check(data, diskette);
  }
}

// What a write-protected diskette is to the host: a read-only file system.
TEST_F(ScriptRuns, BackupToAWriteProtectedDisketteKeepsTheOldFiles) {
  // The mount comes before the old file is written, because mounting hides whatever the folder
  // held. Where the host does not permit mounts the test is skipped with the reason.
  if (auto mounted = mountTmpfs(diskette, "size=1m"); !mounted) GTEST_SKIP() << mounted.why;
  put(diskette / "mntdata/LOG.DAT", "old log");
  // Only now read-only, as the old backup had to be written first. A failure here is an error and
  // no skip, since the first mount has already worked.
  auto readOnly = mlogtest::remountReadOnly(diskette, "size=1m");
  ASSERT_TRUE(readOnly) << readOnly.why;
  put(data / "mntdata/LOG.DAT", "new log");
  auto result = runScript("mlogback.bat a LOG.DAT", {.keys = "F"});
  EXPECT_EQ(result.out, cls + prompt("Write protect error writing drive A", 'F') +
                            crlf({"        0 file(s) copied"}) + backupBad);
  EXPECT_EQ(slurp(diskette / "mntdata/LOG.DAT"), "old log");
}

// A diskette folder the user may read but not write is refused the same way.
// Permissions do not stop root, so as root mlogcmd runs as nobody.
TEST_F(ScriptRuns, BackupToADisketteFolderWithoutWritePermissionKeepsTheOldFiles) {
  put(diskette / "mntdata/LOG.DAT", "old log");
  put(data / "mntdata/LOG.DAT", "new log");
  using fs::perms;
  // Replaces the folder's mode with read and search for all, 0555. Old files can still be found
  // and read, but no name can be added, replaced or removed in it.
  fs::permissions(diskette / "mntdata", perms::owner_read | perms::owner_exec | perms::group_read |
                                            perms::group_exec | perms::others_read | perms::others_exec);
  // Added to the mode rather than replacing it, so the owner keeps the access needed to clean up.
  // Another user needs search permission on the parent folder to reach anything below it.
  fs::permissions(dir, perms::others_read | perms::others_exec, fs::perm_options::add);  // for nobody
  auto result = runScript("mlogback.bat a LOG.DAT", {.keys = "F", .user = mlogtest::ordinaryUser()});
  EXPECT_EQ(result.out, cls + prompt("Write protect error writing drive A", 'F') +
                            crlf({"        0 file(s) copied"}) + backupBad);
  EXPECT_EQ(slurp(diskette / "mntdata/LOG.DAT"), "old log");
}

// A file the user may not read is told, and the others are copied. As
// root mlogcmd runs as nobody, whom permissions stop.
TEST_F(ScriptRuns, AFileThatMayNotBeReadIsAccessDenied) {
  put(data / "mntdata/A.DAT", "readable");
  put(data / "mntdata/B.DAT", "secret");
  // The owner loses access as well, so the file is refused even when the tests run as an ordinary
  // user and mlogcmd runs as that same user.
  fs::permissions(data / "mntdata/B.DAT", fs::perms::none);
  put(diskette / "mntdata/OLD.DAT", "last week's");
  // All else is open to nobody.
  for (const fs::path& folder : {dir.path(), data, data / "mntdata", diskette, diskette / "mntdata"})
    fs::permissions(folder, fs::perms::all, fs::perm_options::add);
  // No keys are given, because a refused file raises no question: its name is printed, then the
  // message, and the copy goes on. One failure is still enough for the script to end with the bad
  // result.
  auto result = runScript("mlogback.bat a *.DAT", {.user = mlogtest::ordinaryUser()});
  EXPECT_EQ(result.out, cls + crlf({"MNTDATA\\A.DAT", "MNTDATA\\B.DAT", "Access denied", "        1 file(s) copied"}) +
                            backupBad);
  // B.DAT must not appear here, not even as an empty file, and OLD.DAT, which the wildcard does
  // not concern, stays.
  EXPECT_EQ(namesIn(diskette / "mntdata"), (std::vector<std::string>{"A.DAT", "OLD.DAT"}));
}

TEST_F(ScriptRuns, BackupToAFullDisketteLeavesTheOldFileAndNoTemporaryFile) {
  if (auto mounted = mountTmpfs(diskette, "size=256k"); !mounted) GTEST_SKIP() << mounted.why;
  put(diskette / "mntdata/LOG.DAT", "old log");
  // 1 << 20 is 1,048,576 bytes, four times the 256k the diskette holds, so this file cannot fit
  // whatever else is there.
  put(data / "mntdata/LOG.DAT", std::string(1 << 20, 'n'));
  put(data / "mntdata/A.DAT", "small");
  auto result = runScript("mlogback.bat a *.DAT");
  EXPECT_EQ(result.out, cls + crlf({"MNTDATA\\A.DAT", "MNTDATA\\LOG.DAT", "Insufficient disk space",
                                    "        1 file(s) copied"}) +
                            backupBad);
  // Exactly two names: a partly written copy under some other name would show up here.
  EXPECT_EQ(namesIn(diskette / "mntdata"), (std::vector<std::string>{"A.DAT", "LOG.DAT"}));
  EXPECT_EQ(slurp(diskette / "mntdata/LOG.DAT"), "old log");
  EXPECT_EQ(slurp(diskette / "mntdata/A.DAT"), "small");
}

}  // namespace
