#pragma once
// FAT disk images for the tests, made, read and checked by tools that share
// no code with ours: mkfs.fat and fsck.fat (dosfstools), mcopy, mtype,
// mdir, mmd and mattrib (mtools). Every tool runs bounded: a time limit
// and a file-size limit.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"

namespace mlogtest {

struct ToolRun {
  std::string out;  // standard output and standard error
  int exitCode = -1;
};

// At most `fileBytes` a file it writes; standard error joined to the output.
inline ToolRun runTool(std::vector<std::string> args, std::chrono::seconds limit = std::chrono::seconds(60),
                       std::uint64_t fileBytes = 256u << 20) {
  // Through the shell, so that the tool's standard error joins its output in order.
  std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" 2>&1"};
  shell.insert(shell.end(), args.begin(), args.end());
  ProgramRun run = runProgram("/bin/sh", shell,
                              {.env = {{"MTOOLS_SKIP_CHECK", "1"}, {"MTOOLSRC", "/dev/null"}, {"LC_ALL", "C"}},
                               .fileSizeLimit = fileBytes},
                              limit);
  EXPECT_FALSE(run.timedOut) << args.front() << " did not finish";
  return {run.out + run.err, run.exitCode};
}

// A fresh image of `kib` KiB made by mkfs.fat with the given options.
inline void makeImage(const std::filesystem::path& image, unsigned kib, const std::vector<std::string>& options = {}) {
  std::filesystem::remove(image);
  std::vector<std::string> args = {"mkfs.fat", "--invariant", "-C"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(image.string());
  args.push_back(std::to_string(kib));
  ToolRun run = runTool(args);
  ASSERT_EQ(run.exitCode, 0) << run.out;
}

// What fsck.fat -n finds to repair: empty when the image is sound (its
// report then is the version line and the summary line only).
inline std::string fsckProblems(const std::filesystem::path& image) {
  ToolRun run = runTool({"fsck.fat", "-n", image.string()});
  std::istringstream lines(run.out);
  std::string line, problems;
  while (std::getline(lines, line))
    if (line.rfind("fsck.fat ", 0) != 0 && line.rfind(image.string() + ": ", 0) != 0) problems += line + "\n";
  if (run.exitCode != 0 && problems.empty()) problems = "fsck.fat exit code " + std::to_string(run.exitCode) + "\n";
  return problems;
}

// A file of the image as mtype reads it; `path` like "MNTDATA/LOG.DAT".
inline std::string mtype(const std::filesystem::path& image, const std::string& path) {
  ToolRun run = runTool({"mtype", "-i", image.string(), "::" + path});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  return run.out;
}

// Host file into the image with mcopy, replacing what is there.
inline void mcopyIn(const std::filesystem::path& image, const std::filesystem::path& host, const std::string& path) {
  ToolRun run = runTool({"mcopy", "-o", "-i", image.string(), host.string(), "::" + path});
  ASSERT_EQ(run.exitCode, 0) << run.out;
}

inline void mtools(const std::vector<std::string>& command) {
  ToolRun run = runTool(command);
  ASSERT_EQ(run.exitCode, 0) << run.out;
}

}  // namespace mlogtest
