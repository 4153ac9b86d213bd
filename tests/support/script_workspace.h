#pragma once
// A workspace in which mlogcmd runs the scripts: data/ holds mntdata and the
// two scripts as mlogarch writes them, a/ stands for the diskette. Small
// tmpfs mounts stand in for full or read-only disks (small_file_systems.h:
// a binary that mounts links mlog_test_mounts) and are undone after each
// test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "small_file_systems.h"
#include "temp_folder.h"
#include "written_scripts.h"

namespace mlogtest {

class ScriptWorkspace : public ::testing::Test {
 protected:
  explicit ScriptWorkspace(const std::string& name) : dir(name) {}

  void SetUp() override {
    std::filesystem::create_directories(data / "mntdata");
    std::filesystem::create_directories(diskette);
    writeScripts(data);
  }
  void TearDown() override {
    for (auto it = mounts.rbegin(); it != mounts.rend(); ++it) unmount(*it);
    mounts.clear();
    dir.clear();
  }

  // A test skips with `why` when it gets no tmpfs:
  //   if (auto m = mountTmpfs(diskette, "size=256k"); !m) GTEST_SKIP() << m.why;
  Mounted mountTmpfs(const std::filesystem::path& folder, const std::string& options) {
    Mounted result = mlogtest::mountTmpfs(folder, options);
    if (result) mounts.push_back(folder);
    return result;
  }

  TempFolder dir;
  std::filesystem::path data = dir / "data";
  std::filesystem::path diskette = dir / "a";

 private:
  std::vector<std::filesystem::path> mounts;
};

}  // namespace mlogtest
