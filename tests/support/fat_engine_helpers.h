#pragma once
// Small calls on the FAT engine for its tests: names from text, whole files
// read and written, a scratch folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "fat_error.h"
#include "fat_file_reader.h"
#include "fat_transaction.h"
#include "fat_volume.h"

namespace dos::fat {
inline void PrintTo(WriteMode mode, std::ostream* out) {
  *out << (mode == WriteMode::inPlace ? "in place" : "replacing the image");
}
}  // namespace dos::fat

namespace mlogtest {

inline dos::DosName dosName(const std::string& text) {
  std::optional<dos::DosName> name = dos::parseDosName(text);
  EXPECT_TRUE(name) << text;
  return name.value_or(dos::DosName{});
}

inline dos::fat::FolderPath folderPath(std::initializer_list<const char*> names) {
  dos::fat::FolderPath path;
  for (const char* name : names) path.push_back(dosName(name));
  return path;
}

inline dos::fat::OpenOptions forWriting(std::optional<dos::fat::WriteMode> mode = {},
                                       std::function<void()> beforeWrite = {}) {
  dos::fat::OpenOptions options;
  options.writable = true;
  options.writeMode = mode;
  options.beforeWrite = std::move(beforeWrite);
  return options;
}

inline std::string readAll(const dos::fat::Volume& volume, const dos::fat::FolderPath& folder, const std::string& name) {
  dos::fat::FileReader reader = volume.openFile(folder, dosName(name));
  std::string content;
  char buffer[3000];  // not a multiple of any cluster
  while (std::size_t n = reader.read(buffer, sizeof buffer)) content.append(buffer, n);
  return content;
}

// The DOS number the action fails with; 0 when it does not fail.
inline int dosErrorOf(const std::function<void()>& action) {
  try {
    action();
    return 0;
  } catch (const dos::DosError& error) {
    return error.number();
  }
}

// Bytes that differ from file to file and from place to place.
inline std::string pattern(std::size_t size, unsigned seed) {
  std::string text(size, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (char& c : text) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return text;
}

// A folder of its own for each test, removed afterwards.
struct ScratchFolder {
  std::filesystem::path path;
  explicit ScratchFolder(const std::string& name)
      : path(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path operator/(const std::string& name) const { return path / name; }
};

}  // namespace mlogtest
