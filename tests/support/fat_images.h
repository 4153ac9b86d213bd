#pragma once
// FAT disk images for the tests, made, read and checked by tools that share
// no code with ours: mkfs.fat and fsck.fat (dosfstools), mcopy, mtype,
// mdir, mmd and mattrib (mtools), and loop devices over them (losetup).
// Every tool runs bounded: a time limit and a file-size limit.
#include <gtest/gtest.h>

#include <algorithm>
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

// mdir's listing of a folder of the image; `path` like "MNTDATA".
inline std::string mdir(const std::filesystem::path& image, const std::string& path) {
  ToolRun run = runTool({"mdir", "-i", image.string(), "::" + path});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  return run.out;
}

// What fsck.fat may find after a crash in place: clusters no entry uses,
// FAT copies that differ (the first is used).
inline bool onlyCrashLeftovers(const std::string& problems) {
  std::istringstream lines(problems);
  for (std::string line; std::getline(lines, line);) {
    bool reclaimed = line.rfind("Reclaimed ", 0) == 0 && line.find(" unused cluster") != std::string::npos;
    if (!reclaimed && line != "FATs differ but appear to be intact." && line != "  Using first FAT." &&
        line != "Leaving filesystem unchanged." && !line.empty())
      return false;
  }
  return true;
}

// The names mdir lists in a folder of the image (long ones where there
// are), in name order; `path` like "MNTDATA".
inline std::vector<std::string> mdirNames(const std::filesystem::path& image, const std::string& path) {
  std::istringstream lines(runTool({"mdir", "-b", "-i", image.string(), "::" + path}).out);
  std::vector<std::string> names;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '/') line.pop_back();  // a folder
    names.push_back(line.substr(line.rfind('/') + 1));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The words of a line, as mdir's columns are read.
inline std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

// The words of the line of mdir's listing that starts with these words.
inline std::vector<std::string> mdirLine(const std::string& listing, const std::vector<std::string>& start) {
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> w = words(line);
    if (w.size() >= start.size() && std::equal(start.begin(), start.end(), w.begin())) return w;
  }
  ADD_FAILURE() << "no line " << start.front() << " in\n" << listing;
  return {};
}

// mdir writes "1 456 128 bytes free".
inline std::uint64_t mdirFreeBytes(const std::filesystem::path& image) {
  std::string listing = runTool({"mdir", "-i", image.string(), "::"}).out;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> w = words(line);
    if (w.size() >= 3 && w[w.size() - 2] == "bytes" && w.back() == "free") {
      std::string digits;
      for (std::size_t i = 0; i + 2 < w.size(); ++i) digits += w[i];
      return std::stoull(digits);
    }
  }
  ADD_FAILURE() << "no free bytes in\n" << listing;
  return 0;
}

// A loop device over the image for as long as it lives (root only: else
// `path` stays empty).
struct LoopDevice {
  std::string path;
  LoopDevice(const std::filesystem::path& image, bool readOnly) {
    std::vector<std::string> args = {"losetup", "-f", "--show"};
    if (readOnly) args.push_back("-r");
    args.push_back(image.string());
    ToolRun run = runTool(args);
    if (run.exitCode == 0) path = run.out.substr(0, run.out.find('\n'));
  }
  ~LoopDevice() {
    if (!path.empty()) runTool({"losetup", "-d", path});
  }
  LoopDevice(const LoopDevice&) = delete;
  LoopDevice& operator=(const LoopDevice&) = delete;
};

// A loop device with nothing attached: a drive with no medium in it. The
// highest are tried, as losetup -f hands out the lowest; "" when none is
// free. Someone may attach it meanwhile: isAttached() tells afterwards.
inline bool isAttached(const std::string& device) { return runTool({"losetup", device}).exitCode == 0; }
inline std::string unattachedLoopDevice() {
  for (int n = 63; n >= 0; --n) {
    std::string path = "/dev/loop" + std::to_string(n);
    if (std::filesystem::exists(path) && !isAttached(path)) return path;
  }
  return "";
}

}  // namespace mlogtest
