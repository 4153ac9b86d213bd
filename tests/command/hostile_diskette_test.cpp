// Diskettes (and a local mntdata) that hold more than DOS files: symbolic
// links out to the host, links that lead nowhere, FIFOs, devices. The
// scripts copy the DOS files and nothing else, never reach beyond the
// diskette, never hang, and give new copies the permissions the source had.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "file_helpers.h"
#include "run_program.h"
#include "script_output.h"
#include "script_workspace.h"
#include "special_files.h"

namespace {

namespace fs = std::filesystem;
using mlogtest::crlf, mlogtest::cls;
using mlogtest::namesIn;
using mlogtest::put;
using mlogtest::slurp;

// The mask can only be read by setting one, so this sets 0 and puts the old value back at once. No
// file may be created between the two calls, since it would get its permissions without any mask.
mode_t currentUmask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// stat follows links, so a link gives its target's permissions. The mask drops the file type and
// the set-id bits: 0100640 becomes 0640. If stat fails, the zeroed struct gives 0.
mode_t permissionsOf(const fs::path& file) {
  struct stat st {};
  ::stat(file.c_str(), &st);
  return st.st_mode & 0777;
}

// The folders of a run: host/ stands for the rest of the host, what no
// diskette may reach.
struct Folders {
  // Handed to the cases' functions as an argument, so that these need to capture nothing of the
  // fixture.
  fs::path dir, data, diskette, host;
};

struct HostileDiskette : mlogtest::ScriptWorkspace {
  HostileDiskette() : ScriptWorkspace("hostile_diskette") {}

  // Set once, when the fixture is built, from the base's dir; the loops that call TearDown and
  // SetUp again rely on that path staying the same.
  fs::path host = dir / "host";
  Folders folders() const { return {dir, data, diskette, host}; }

  // Lays down the state that hostUntouched compares with afterwards; a change here needs the same
  // change there. The base goes first, because host lies inside its folder.
  void SetUp() override {
    ScriptWorkspace::SetUp();
    put(host / "SECRET.DAT", "secret");
    fs::permissions(host / "SECRET.DAT", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(host / "FOLDER");
  }
  // The names show a file added or removed, the content a write that went through a link to
  // SECRET.DAT. FOLDER has its own check because one case links the diskette's mntdata to it.
  void hostUntouched() {
    EXPECT_EQ(namesIn(host), (std::vector<std::string>{"FOLDER", "SECRET.DAT"}));
    EXPECT_TRUE(namesIn(host / "FOLDER").empty());
    EXPECT_EQ(slurp(host / "SECRET.DAT"), "secret");
  }
};

// setUp runs once the diskette has an empty mntdata; check runs after the output is compared and
// before hostUntouched.
struct Case {
  std::string name;
  std::function<void(const Folders&)> setUp;
  std::string line;
  std::string output;
  std::function<void(const Folders&)> check;
};

TEST_F(HostileDiskette, LinksOnADisketteNeverReachTheHost) {
  const std::vector<Case> cases = {
      {"a restore skips every link that leads off the diskette",
       [](const Folders& t) {
         fs::path m = t.diskette / "mntdata";
         put(m / "LOG.DAT", "log");
         // Narrower than a new file's usual mode, so that the check can tell them apart: with
         // umask 022 a copy that takes the source's permissions is 0600, while one made with the
         // default 0666 would be 0644.
         fs::permissions(m / "LOG.DAT", fs::perms::owner_read | fs::perms::owner_write);
         put(t.diskette / "OTHER/IN.DAT", "inside");
         // Four ways off the diskette: an absolute link to a system file, an absolute one into
         // host, a relative one that climbs out of the diskette, and one to a folder. With IN.DAT
         // and LOG.DAT as the only others, the count must be 2.
         fs::create_symlink("/etc/passwd", m / "PASSWD.DAT");
         fs::create_symlink(t.host / "SECRET.DAT", m / "SHADOW.DAT");
         fs::create_symlink("../../host/SECRET.DAT", m / "UP.DAT");
         fs::create_symlink("/", m / "ROOT");
         fs::create_symlink("../OTHER/IN.DAT", m / "IN.DAT");  // stays on the diskette
       },
       "mlogrest.bat a *.*",
       cls + crlf({"A:\\MNTDATA\\IN.DAT", "A:\\MNTDATA\\LOG.DAT", "        2 file(s) copied"}) + mlogtest::restoreGood,
       [](const Folders& t) {
         EXPECT_EQ(namesIn(t.data / "mntdata"), (std::vector<std::string>{"IN.DAT", "LOG.DAT"}));
         EXPECT_EQ(slurp(t.data / "mntdata/IN.DAT"), "inside");
         // As cp gives a new copy: the source's permissions less the umask.
         EXPECT_EQ(permissionsOf(t.data / "mntdata/LOG.DAT"), 0600 & ~currentUmask());
       }},
      {"a diskette whose mntdata is a host folder holds no data files",
       [](const Folders& t) {
         // The loop has already made mntdata as a real folder, and a link cannot be created over a
         // name that exists.
         fs::remove_all(t.diskette / "mntdata");
         fs::create_symlink(t.host, t.diskette / "mntdata");
       },
       "mlogrest.bat a *.*", cls + mlogtest::notOurDisk, [](const Folders& t) {
         // Had the link been followed, SECRET.DAT would have been restored to here.
         EXPECT_TRUE(namesIn(t.data / "mntdata").empty());
       }},
      {"a backup never writes through a diskette's mntdata that is a host folder",
       [](const Folders& t) {
         put(t.data / "mntdata/LOG.DAT", "log");
         fs::remove_all(t.diskette / "mntdata");
         fs::create_symlink(t.host / "FOLDER", t.diskette / "mntdata");
       },
       // Not there for DOS, so MD meets its name and COPY makes the file
       // MNTDATA in its place, as DOS would with no such folder.
       "mlogback.bat a LOG.DAT",
       cls + crlf({"Unable to create directory", "        1 file(s) copied"}) + mlogtest::backupGood,
       [](const Folders& t) {
         // The link itself must give way to the new file. Had it been followed, LOG.DAT would lie
         // in host/FOLDER, which hostUntouched finds.
         EXPECT_FALSE(fs::is_symlink(t.diskette / "mntdata"));
         EXPECT_EQ(slurp(t.diskette / "mntdata"), "log");
       }},
      {"a replaced copy keeps its permissions, a new one takes the source's",
       [](const Folders& t) {
         put(t.data / "mntdata/LOG.DAT", "new log");
         put(t.data / "mntdata/CAR.DAT", "car");
         // Three different modes tell whose permissions a copy got: 0600 for the new LOG.DAT, 0740
         // for CAR.DAT, 0640 for the LOG.DAT already on the diskette.
         fs::permissions(t.data / "mntdata/LOG.DAT", fs::perms::owner_read | fs::perms::owner_write);
         fs::permissions(t.data / "mntdata/CAR.DAT", fs::perms::owner_all | fs::perms::group_read);
         put(t.diskette / "mntdata/LOG.DAT", "old log");
         fs::permissions(t.diskette / "mntdata/LOG.DAT",
                         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
       },
       "mlogback.bat a *.DAT",
       cls + crlf({"MNTDATA\\CAR.DAT", "MNTDATA\\LOG.DAT", "        2 file(s) copied"}) + mlogtest::backupGood,
       [](const Folders& t) {
         EXPECT_EQ(slurp(t.diskette / "mntdata/LOG.DAT"), "new log");
         // The mode of the copy that was replaced, not the source's 0600, and with no umask taken
         // off.
         EXPECT_EQ(permissionsOf(t.diskette / "mntdata/LOG.DAT"), 0640u);
         // CAR.DAT is new on the diskette, so the umask counts: 022 leaves 0740, 077 leaves 0700.
         EXPECT_EQ(permissionsOf(t.diskette / "mntdata/CAR.DAT"), 0740 & ~currentUmask());
       }},
      {"C: is the host's own and follows its links",
       [](const Folders& t) {
         put(t.dir / "elsewhere/CAR.DAT", "car kept elsewhere");
         // A link out of the data folder, of the kind that is skipped on a diskette; here its
         // target's content must be backed up.
         fs::create_symlink(t.dir / "elsewhere/CAR.DAT", t.data / "mntdata/CAR.DAT");
         put(t.diskette / "mntdata/CAR.DAT", "last week's car");
       },
       "mlogback.bat a CAR.DAT", cls + crlf({"        1 file(s) copied"}) + mlogtest::backupGood,
       [](const Folders& t) { EXPECT_EQ(slurp(t.diskette / "mntdata/CAR.DAT"), "car kept elsewhere"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The test framework has already called SetUp before the first case, so each round first
    // clears that workspace, then makes a new one. The last one is left to the framework's own
    // TearDown.
    TearDown();
    SetUp();
    fs::create_directories(diskette / "mntdata");
    c.setUp(folders());
    auto result = runScript(c.line);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.out, c.output);
    c.check(folders());
    hostUntouched();
  }
}

// BAD.DAT beside LOG.DAT, in the diskette's mntdata and in the local one:
// whatever it is, DOS does not see it, and nothing waits on it or reads
// it without end.
TEST_F(HostileDiskette, NamesThatAreNoFilesAreNotThere) {
  // make is called twice per kind, for the diskette and for the local folder, so it must work from
  // the path it is given.
  struct Kind {
    std::string name;
    std::function<void(const fs::path& bad)> make;
  };
  const std::vector<Kind> kinds = {
      {"a link to nowhere", [](const fs::path& bad) { fs::create_symlink("nowhere.dat", bad); }},
      {"a link to itself", [](const fs::path& bad) { fs::create_symlink(bad.filename(), bad); }},
      {"two links to each other",
       [](const fs::path& bad) {
         fs::create_symlink("PONG.DAT", bad);
         fs::create_symlink(bad.filename(), bad.parent_path() / "PONG.DAT");
       }},
      {"a FIFO", mlogtest::makeFifo},
      {"a socket", mlogtest::makeSocket},
      {"a link to /dev/zero", [](const fs::path& bad) { fs::create_symlink("/dev/zero", bad); }},
      {"a link to /dev/urandom", [](const fs::path& bad) { fs::create_symlink("/dev/urandom", bad); }},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    TearDown();
    SetUp();
    // The two contents differ so that the last check on LOG.DAT can tell which way it was copied.
    put(diskette / "mntdata/LOG.DAT", "diskette log");
    put(data / "mntdata/LOG.DAT", "local log");
    kind.make(diskette / "mntdata/BAD.DAT");
    kind.make(data / "mntdata/BAD.DAT");

    auto backup = runScript("mlogback.bat a *.*");
    ASSERT_FALSE(backup.timedOut);
    EXPECT_EQ(backup.out, cls + crlf({"MNTDATA\\LOG.DAT", "        1 file(s) copied"}) + mlogtest::backupGood);
    auto restore = runScript("mlogrest.bat a *.*");
    ASSERT_FALSE(restore.timedOut);
    EXPECT_EQ(restore.out, cls + crlf({"A:\\MNTDATA\\LOG.DAT", "        1 file(s) copied"}) + mlogtest::restoreGood);
    // Asked for by name, without a wildcard, BAD.DAT must be reported as not found rather than
    // opened: opening a FIFO could wait for ever, and reading /dev/zero never ends.
    auto named = runScript("mlogrest.bat a BAD.DAT");
    ASSERT_FALSE(named.timedOut);
    EXPECT_EQ(named.out, cls + crlf({"File not found - A:\\MNTDATA\\BAD.DAT", "        0 file(s) copied"}) +
                             mlogtest::restoreBad);
    // Shows that the backup really wrote: it put "local log" on the diskette and the restore
    // brought it back. Without it the restore would have left "diskette log" here.
    EXPECT_EQ(slurp(data / "mntdata/LOG.DAT"), "local log");
    // Counts are compared, since the number of names depends on the kind: the two links to each
    // other add PONG.DAT as well, which makes three on both sides instead of two.
    EXPECT_EQ(namesIn(diskette / "mntdata").size(), namesIn(data / "mntdata").size()) << "something was copied";

    fs::remove(diskette / "mntdata/LOG.DAT");  // a diskette that holds only BAD.DAT holds no data
    auto empty = runScript("mlogrest.bat a *.*");
    ASSERT_FALSE(empty.timedOut);
    EXPECT_EQ(empty.out, cls + mlogtest::notOurDisk);
  }
}

}  // namespace
