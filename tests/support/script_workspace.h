#pragma once
// A workspace in which mlogcmd runs the scripts: data/ holds mntdata and the
// two scripts as mlogarch writes them, a/ stands for the diskette. Small
// tmpfs mounts stand in for full or read-only disks (small_file_systems.h:
// a binary that mounts links mlog_test_mounts) and are undone after each
// test. The binary names the mlogcmd it runs in MLOGCMD_PATH.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "run_program.h"
#include "small_file_systems.h"
#include "temp_folder.h"
#include "written_scripts.h"

#ifndef MLOGCMD_PATH
#error "script_workspace.h runs mlogcmd: define MLOGCMD_PATH"
#endif

namespace mlogtest {

// How runScript runs mlogcmd.
struct ScriptRunOptions {
  char drive = 'A';                // A or B; any other: neither drive is set
  std::filesystem::path medium{};  // the drive's folder, image or device; empty: the diskette
  std::string keys{};              // standard input: the answers to the prompts
  std::optional<uid_t> user{};     // as root, run as this ordinary user
};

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

  // `line` run by mlogcmd /C in data/, the medium as the drive and the
  // other drive unset.
  ProgramRun runScript(const std::string& line, const ScriptRunOptions& options = {}) const {
    const std::string medium = (options.medium.empty() ? diskette : options.medium).string();
    auto driveIf = [&](char letter) { return options.drive == letter ? std::optional(medium) : unset; };
    return runProgram(MLOGCMD_PATH, {"/C", line},
                      {.folder = data,
                       .env = {{"MLOG_DRIVE_A", driveIf('A')}, {"MLOG_DRIVE_B", driveIf('B')}},
                       .input = options.keys,
                       .user = options.user});
  }

  TempFolder dir;
  std::filesystem::path data = dir / "data";
  std::filesystem::path diskette = dir / "a";

 private:
  std::vector<std::filesystem::path> mounts;
};

}  // namespace mlogtest
