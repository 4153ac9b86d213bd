// mlogcmd running mlogarch's scripts when things go wrong underneath: a
// full disk on restore, the diskette pulled in the middle of a copy,
// standard input closed. It always ends, never reports a failed copy as
// done, and never leaves a good file truncated.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "file_helpers.h"
#include "run_program.h"
#include "script_workspace.h"

namespace {

namespace fs = std::filesystem;
using mlogtest::namesIn;
using mlogtest::put;
using mlogtest::slurp;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct MlogcmdFaults : mlogtest::ScriptWorkspace {
  MlogcmdFaults() : ScriptWorkspace("mlogcmd_faults") {}

  void SetUp() override {
    ScriptWorkspace::SetUp();
    fs::create_directories(diskette / "mntdata");
  }
  mlogtest::ProgramOptions inData(mlogtest::Environment changes = {}) const {
    mlogtest::Environment env = {{"MLOG_DRIVE_A", diskette.string()}, {"MLOG_DRIVE_B", mlogtest::unset}};
    for (auto& [name, value] : changes) env[name] = value;
    return {.folder = data, .env = env};
  }
};

TEST_F(MlogcmdFaults, RestoreToAFullDiskKeepsTheLocalFileAndNoTemporaryFile) {
  if (auto mounted = mountTmpfs(data / "mntdata", "size=256k"); !mounted) GTEST_SKIP() << mounted.why;
  put(data / "mntdata/LOG.DAT", "local log");
  put(diskette / "mntdata/A.DAT", "small");
  put(diskette / "mntdata/LOG.DAT", std::string(1 << 20, 'n'));

  auto run = mlogtest::runProgram(MLOGCMD_PATH, {"/C", "mlogrest.bat a *.DAT"}, inData());
  ASSERT_FALSE(run.timedOut);
  EXPECT_TRUE(contains(run.out, "Insufficient disk space")) << run.out;
  EXPECT_TRUE(contains(run.out, "Restore terminated ....")) << run.out;
  EXPECT_FALSE(contains(run.out, "Restore Complete")) << run.out;
  EXPECT_EQ(namesIn(data / "mntdata"), (std::vector<std::string>{"A.DAT", "LOG.DAT"}));
  EXPECT_EQ(slurp(data / "mntdata/LOG.DAT"), "local log");
  EXPECT_EQ(slurp(data / "mntdata/A.DAT"), "small");
}

// The copy of B.DAT waits on a lease that the test holds on that file (an
// open of it waits until the lease is given up), so the diskette is pulled
// at a known point: after A.DAT, in the middle of B.DAT.
TEST_F(MlogcmdFaults, DisketteRemovedInTheMiddleOfACopyIsNoBackup) {
  put(data / "mntdata/A.DAT", "first");
  put(data / "mntdata/B.DAT", "new b");
  put(data / "mntdata/C.DAT", "third");
  put(diskette / "mntdata/B.DAT", "old b");
  int lease = ::open((data / "mntdata/B.DAT").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lease, 0);
  // The lease break is signalled with SIGURG, which does nothing by default.
  ASSERT_EQ(::fcntl(lease, F_SETSIG, SIGURG), 0);
  if (::fcntl(lease, F_SETLEASE, F_WRLCK) != 0) {
    ::close(lease);
    GTEST_SKIP() << "no file leases here: " << std::strerror(errno);
  }

  mlogtest::Program backup(MLOGCMD_PATH, {"/C", "mlogback.bat a *.DAT"}, inData());
  // While an open waits, the lease is being broken down to a read lease.
  bool reached = false;
  for (int tries = 0; tries < 10000 && !reached; ++tries) {
    reached = ::fcntl(lease, F_GETLEASE) != F_WRLCK;
    if (!reached) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(reached) << "the copy never reached B.DAT";
  // The copy may still write into the folder while it goes (a file made
  // between remove_all's listing and its rmdir): again until it is gone.
  std::error_code notGone;
  for (int tries = 0; tries < 100 && (fs::remove_all(diskette, notGone), fs::exists(diskette)); ++tries) {
  }
  ASSERT_FALSE(fs::exists(diskette)) << "the diskette folder could not be removed: " << notGone.message();
  ASSERT_EQ(::fcntl(lease, F_SETLEASE, F_UNLCK), 0);
  ::close(lease);

  auto run = backup.finish(std::chrono::seconds(30));
  ASSERT_FALSE(run.timedOut);
  EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.exitCode;
  EXPECT_FALSE(contains(run.out, "Backup Complete")) << run.out;
  EXPECT_FALSE(contains(run.out, "3 file(s) copied")) << run.out;
  EXPECT_FALSE(fs::exists(diskette)) << "a pulled diskette came back";
  EXPECT_EQ(slurp(data / "mntdata/A.DAT"), "first");
  EXPECT_EQ(slurp(data / "mntdata/C.DAT"), "third");
}

// Closed, not merely empty: a read fails at once. The prompts take that as
// Abort and PAUSE goes on, so nothing waits.
TEST_F(MlogcmdFaults, ClosedStandardInputNeverHangs) {
  struct Case {
    std::string line;
    bool driveSet;
    std::string ends;  // the output's last line
  };
  put(data / "mntdata/LOG.DAT", "log");
  for (const Case& c : {Case{"mlogback.bat a LOG.DAT", false, "Abort, Retry, Fail?"},
                        Case{"mlogback.bat a LOG.DAT", true, "Press any key to continue . . .\r\n"},
                        Case{"mlogrest.bat a NONE.DAT", true, "Press any key to continue . . .\r\n"}}) {
    SCOPED_TRACE(c.line);
    auto run = mlogtest::runProgram("/bin/sh", {"-c", "exec \"$0\" /C \"$1\" 0<&-", MLOGCMD_PATH, c.line},
                                    c.driveSet ? inData() : inData({{"MLOG_DRIVE_A", mlogtest::unset}}));
    ASSERT_FALSE(run.timedOut);
    EXPECT_TRUE(contains(run.out, c.ends)) << run.out;
  }
}

}  // namespace
