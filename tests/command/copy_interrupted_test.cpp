// mlogcmd killed in the middle of a COPY of big files: every target holds
// either its old or its new content, whole. The signals that end a program
// (INT, TERM, HUP) take its temporary files with it; those a KILL leaves
// are swept by the next COPY into the folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <fstream>
#include <thread>

#include "file_helpers.h"
#include "run_program.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using mlogtest::slurp;
using mlogtest::temporaryFilesIn;
const std::vector<std::string> none;

constexpr int fileCount = 10;
constexpr std::size_t newSize = 8 << 20;

void makeFiles(const fs::path& dir) {
  fs::create_directories(dir / "src");
  fs::create_directories(dir / "dst");
  for (int i = 0; i < fileCount; ++i) {
    std::string name = "F" + std::to_string(i) + ".DAT";
    std::ofstream(dir / "src" / name, std::ios::binary) << std::string(newSize, static_cast<char>('a' + i));
    std::ofstream(dir / "dst" / name, std::ios::binary) << "old " << i;
  }
}

// Starts the copy and sends `signal` once `temporaries` temporary files show.
mlogtest::ProgramRun interrupted(const fs::path& dir, int signal, std::size_t temporaries) {
  mlogtest::Program copy(MLOGCMD_PATH, {"/C", "copy", "src\\*.*", "dst"}, {.folder = dir});
  for (int polls = 0; polls < 20000 && temporaryFilesIn(dir / "dst").size() < temporaries; ++polls) {
    if (::kill(copy.pid(), 0) != 0) break;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  ::kill(copy.pid(), signal);
  return copy.finish(std::chrono::seconds(30));
}

void everyTargetOldOrWhole(const fs::path& dir) {
  for (int i = 0; i < fileCount; ++i) {
    std::string name = "F" + std::to_string(i) + ".DAT";
    std::string content = slurp(dir / "dst" / name);
    bool old = content == "old " + std::to_string(i);
    bool whole = content == std::string(newSize, static_cast<char>('a' + i));
    EXPECT_TRUE(old || whole) << name << " holds " << content.size() << " bytes";
  }
}

TEST(CopyInterrupted, EveryTargetIsOldOrNewWhole) {
  const mlogtest::TempFolder dir("copy_interrupted");
  // Killed when the first, a middle and the last temporary file shows.
  for (int killAt : {1, fileCount / 2, fileCount}) {
    SCOPED_TRACE(killAt);
    dir.clear();
    makeFiles(dir);
    ASSERT_FALSE(interrupted(dir, SIGKILL, killAt).timedOut);
    everyTargetOldOrWhole(dir);

    // The next copy into the folder sweeps what the killed one left.
    ASSERT_EQ(mlogtest::runProgram(MLOGCMD_PATH, {"/C", "copy", "src\\F0.DAT", "dst"}, {.folder = dir}).exitCode, 0);
    EXPECT_EQ(temporaryFilesIn(dir / "dst"), none);
  }
}

TEST(CopyInterrupted, EndingSignalsTakeTheTemporaryFilesAlong) {
  const mlogtest::TempFolder dir("copy_signalled");
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    dir.clear();
    makeFiles(dir);
    mlogtest::ProgramRun run = interrupted(dir, signal, 2);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 128 + signal) << "it ended on its own before the signal came";
    EXPECT_EQ(temporaryFilesIn(dir / "dst"), none);
    everyTargetOldOrWhole(dir);
  }
}

}  // namespace
