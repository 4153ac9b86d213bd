#pragma once
// A workspace in which mlogcmd runs the scripts: data/ holds mntdata and the
// two scripts as mlogarch writes them, a/ stands for the diskette. Small
// tmpfs mounts stand in for full or read-only disks and are undone after
// each test.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "written_scripts.h"

namespace testing_support {

class ScriptWorkspace : public ::testing::Test {
 protected:
  explicit ScriptWorkspace(const std::string& name)
      : dir(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))) {}

  void SetUp() override {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(data / "mntdata");
    std::filesystem::create_directories(diskette);
    writeScripts(data);
  }
  void TearDown() override {
    for (auto it = mounts.rbegin(); it != mounts.rend(); ++it) ::umount2(it->c_str(), MNT_DETACH);
    std::filesystem::remove_all(dir);
  }

  // False when this system cannot mount a tmpfs.
  bool mountTmpfs(const std::filesystem::path& folder, const std::string& options) {
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) return false;
    mounts.push_back(folder);
    return true;
  }

  std::filesystem::path dir;
  std::filesystem::path data = dir / "data";
  std::filesystem::path diskette = dir / "a";

 private:
  std::vector<std::filesystem::path> mounts;
};

}  // namespace testing_support
