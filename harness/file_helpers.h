#pragma once
// Small file fixtures for the tests of the DOS drives, mlogcmd and the
// scripts, and for the COPY benchmarks: whole-file reads and writes, a
// folder's names, and the temporary files a COPY leaves there.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host_path.h"

namespace mlogtest {

// Through hostPath: a file named as a DOS device is the file, on Windows too.
inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(hostPath(path), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void put(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(hostPath(path), std::ios::binary) << content;
}

inline std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  if (std::filesystem::exists(folder))
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A COPY's temporary files are hidden, ".NAME.mlog-PID-N" beside their
// target (a file, or an image replaced whole). Every hidden name counts,
// and every name with the marker, so that a stray one named otherwise is
// caught too.
inline std::vector<std::string> temporaryFilesIn(const std::filesystem::path& folder) {
  std::vector<std::string> found;
  for (const std::string& name : namesIn(folder))
    if (name.front() == '.' || name.find(".mlog-") != std::string::npos) found.push_back(name);
  return found;
}

}  // namespace mlogtest
