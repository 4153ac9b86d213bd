// mlogcmd killed in the middle of a COPY of big files: every target holds
// either its old or its new content, whole.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <thread>

#include "file_helpers.h"
#include "run_program.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using mlogtest::slurp;

constexpr int fileCount = 10;
constexpr std::size_t newSize = 8 << 20;

int temporaryFiles(const fs::path& folder) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().front() == '.') ++count;
  return count;
}

TEST(CopyInterrupted, EveryTargetIsOldOrNewWhole) {
  const mlogtest::TempFolder dir("copy_interrupted");
  // Killed when the first, a middle and the last temporary file shows.
  for (int killAt : {1, fileCount / 2, fileCount}) {
    SCOPED_TRACE(killAt);
    dir.clear();
    fs::create_directories(dir / "src");
    fs::create_directories(dir / "dst");
    for (int i = 0; i < fileCount; ++i) {
      std::string name = "F" + std::to_string(i) + ".DAT";
      std::ofstream(dir / "src" / name, std::ios::binary) << std::string(newSize, static_cast<char>('a' + i));
      std::ofstream(dir / "dst" / name, std::ios::binary) << "old " << i;
    }
    mlogtest::Program copy(MLOGCMD_PATH, {"/C", "copy", "src\\*.*", "dst"}, {.folder = dir});
    for (int polls = 0; polls < 20000 && temporaryFiles(dir / "dst") < killAt; ++polls) {
      if (::kill(copy.pid(), 0) != 0) break;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ::kill(copy.pid(), SIGKILL);
    ASSERT_FALSE(copy.finish(std::chrono::seconds(30)).timedOut);

    for (int i = 0; i < fileCount; ++i) {
      std::string name = "F" + std::to_string(i) + ".DAT";
      std::string content = slurp(dir / "dst" / name);
      bool old = content == "old " + std::to_string(i);
      bool whole = content == std::string(newSize, static_cast<char>('a' + i));
      EXPECT_TRUE(old || whole) << name << " holds " << content.size() << " bytes";
    }
  }
}

}  // namespace
