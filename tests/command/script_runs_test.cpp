// mlogarch's two scripts, as it writes them, run by the real mlogcmd on
// real folders: what is printed and what the files hold afterwards.
#include <gtest/gtest.h>

#include "file_helpers.h"
#include "script_workspace.h"
#include <sys/mount.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "dos_drives.h"
#include "run_program.h"
#include "scripts.h"
#include "test_backend.h"

namespace {

namespace fs = std::filesystem;
using testing_support::namesIn;
using testing_support::put;
using testing_support::slurp;

const std::string cls = "\x1b[2J\x1b[H";

std::string crlf(std::initializer_list<std::string> lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

const std::string backupEnd = crlf({"", "", "Press any key to continue . . ."}) + cls;
const std::string backupGood = crlf({"", "Backup Complete ......"}) + backupEnd;
const std::string backupBad = crlf({"Backup terminated abnormally ...."}) + backupEnd;
const std::string restoreGood = crlf({"", "Restore Complete ......", "Press any key to continue . . ."}) + cls;
const std::string restoreBad =
    crlf({"", "Restore terminated ....", "", "", "Press any key to continue . . ."}) + cls;
const std::string notOurDisk =
    crlf({"", "This disk does not contain MOTORLOG Ver 3.1 data files!", "Press any key to continue . . ."}) + cls;

std::string prompt(const std::string& message, char key) {
  return crlf({"", message}) + "Abort, Retry, Fail?" + key + "\r\n";
}

struct ScriptRuns : testing_support::ScriptWorkspace {
  ScriptRuns() : ScriptWorkspace("script_runs") {}

  // A small tmpfs as the diskette; false when this system cannot mount one.
  bool mountDiskette(const std::string& options) { return mountTmpfs(diskette, options); }

  // The diskette folder is drive `drive` (A or B); any other: no drive set.
  testing_support::ProgramRun run(const std::string& line, char drive, const std::string& keys = {}) {
    return testing_support::runProgram(MLOGCMD_PATH, {"/C", line}, data,
                                       {{"MLOG_DRIVE_A", drive == 'A' ? diskette.string() : "<unset>"},
                                        {"MLOG_DRIVE_B", drive == 'B' ? diskette.string() : "<unset>"}},
                                       keys);
  }
};

struct Case {
  std::string name;
  std::function<void(const fs::path& data, const fs::path& diskette)> setUp;
  std::string line;
  char drive;
  std::string keys;
  std::string expected;
  std::function<void(const fs::path& data, const fs::path& diskette)> check;
};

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
         EXPECT_EQ(namesIn(a / "mntdata"), std::vector<std::string>{"log.dat"});
         EXPECT_EQ(slurp(a / "mntdata/log.dat"), "log records");
       }},
      {"backup of a wildcard over an older backup",
       [](const fs::path& d, const fs::path& a) {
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
    TearDown();
    SetUp();
    if (c.setUp) c.setUp(data, diskette);
    auto result = run(c.line, c.drive, c.keys);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.out, c.expected);
    if (c.check) c.check(data, diskette);
  }
}

TEST_F(ScriptRuns, BackupToAWriteProtectedDisketteKeepsTheOldFiles) {
  if (::geteuid() == 0) {
    // Permissions do not stop root: a read-only file system does.
    if (!mountDiskette("size=1m")) GTEST_SKIP() << "cannot mount a tmpfs here";
    put(diskette / "mntdata/LOG.DAT", "old log");
    ASSERT_EQ(::mount("tmpfs", diskette.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=1m"), 0);
  } else {
    put(diskette / "mntdata/LOG.DAT", "old log");
    fs::permissions(diskette / "mntdata", fs::perms::owner_read | fs::perms::owner_exec);
  }
  put(data / "mntdata/LOG.DAT", "new log");
  auto result = run("mlogback.bat a LOG.DAT", 'A', "F");
  EXPECT_EQ(result.out, cls + prompt("Write protect error writing drive A", 'F') +
                            crlf({"        0 file(s) copied"}) + backupBad);
  EXPECT_EQ(slurp(diskette / "mntdata/LOG.DAT"), "old log");
  if (::geteuid() != 0) fs::permissions(diskette / "mntdata", fs::perms::owner_all, fs::perm_options::add);
}

TEST_F(ScriptRuns, BackupToAFullDisketteLeavesTheOldFileAndNoTemporaryFile) {
  if (!mountDiskette("size=256k")) GTEST_SKIP() << "cannot mount a tmpfs here";
  put(diskette / "mntdata/LOG.DAT", "old log");
  put(data / "mntdata/LOG.DAT", std::string(1 << 20, 'n'));
  put(data / "mntdata/A.DAT", "small");
  auto result = run("mlogback.bat a *.DAT", 'A');
  EXPECT_EQ(result.out, cls + crlf({"MNTDATA\\A.DAT", "MNTDATA\\LOG.DAT", "Insufficient disk space",
                                    "        1 file(s) copied"}) +
                            backupBad);
  EXPECT_EQ(namesIn(diskette / "mntdata"), (std::vector<std::string>{"A.DAT", "LOG.DAT"}));
  EXPECT_EQ(slurp(diskette / "mntdata/LOG.DAT"), "old log");
  EXPECT_EQ(slurp(diskette / "mntdata/A.DAT"), "small");
}

}  // namespace
