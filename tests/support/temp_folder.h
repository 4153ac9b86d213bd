#pragma once
// A folder of one test's own: created fresh and unique (mkdtemp) under the
// temporary folder, so that tests running side by side never share one,
// and removed with all it holds when the object goes, even where the test
// left a folder inside without write permission.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "host_path.h"

namespace mlogtest {

#ifdef _WIN32
// mingw-w64's C library has mktemp but no mkdtemp: a fresh name until the
// folder is new.
inline char* makeUniqueFolder(std::string& pattern) {
  std::string tried;
  for (int attempt = 0; attempt < 100; ++attempt) {
    tried = pattern;
    std::error_code error;
    if (::_mktemp_s(tried.data(), tried.size() + 1) == 0 && std::filesystem::create_directory(tried, error)) {
      pattern = tried;
      return pattern.data();
    }
  }
  return nullptr;
}
#else
inline char* makeUniqueFolder(std::string& pattern) { return ::mkdtemp(pattern.data()); }
#endif

class TempFolder {
 public:
  // The folder's name starts with `name`; `base` is where it is made.
  explicit TempFolder(const std::string& name,
                      const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
    std::string pattern = (base / (name + "_XXXXXX")).string();
    if (makeUniqueFolder(pattern) == nullptr) throw std::runtime_error("mkdtemp " + pattern + " failed");
    path_ = pattern;
  }
  ~TempFolder() { removeInside(true); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  operator const std::filesystem::path&() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& part) const { return path_ / part; }
  std::string string() const { return path_.string(); }

  // Empties the folder, for a test that starts over in it.
  void clear() const { removeInside(false); }

 private:
  void removeInside(bool itself) const {
    namespace fs = std::filesystem;
    std::error_code error;
    // Write permission back on every folder first: without it nothing inside goes.
    for (fs::recursive_directory_iterator it(path_, error), end; !error && it != end; it.increment(error))
      if (it->is_directory(error) && !it->is_symlink(error))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(path_, error), end; !error && it != end; it.increment(error))
      entries.push_back(it->path());
    // hostPath: on Windows a file named as a DOS device goes too.
    for (const fs::path& entry : entries) fs::remove_all(hostPath(entry), error);
    if (itself) fs::remove(path_, error);
  }

  std::filesystem::path path_;
};

}  // namespace mlogtest
