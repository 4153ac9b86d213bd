#pragma once
// Small calls on the FAT engine for its tests: names from text, whole files
// read and written, a scratch folder, and the fixture of a test run in
// each write mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "dos_error_of.h"
#include "fat_error.h"
#include "fat_file_reader.h"
#include "fat_transaction.h"
#include "fat_volume.h"
#include "temp_folder.h"

namespace dos::fat {
inline void PrintTo(WriteMode mode, std::ostream* out) {
  *out << (mode == WriteMode::inPlace ? "in place" : mode == WriteMode::journaled ? "journaled" : "replacing the image");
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

// A scratch folder and its image for a test run in each write mode
// (journaled, in place, replacing the image), named by the mode.
class FatWriteModeTest : public ::testing::TestWithParam<dos::fat::WriteMode> {
 protected:
  explicit FatWriteModeTest(const std::string& name) : dir(name) {}
  dos::fat::Volume open() { return dos::fat::Volume(image, forWriting(GetParam())); }

  TempFolder dir;
  std::filesystem::path image = dir / "disk.img";
};

inline auto everyWriteMode() {
  return ::testing::Values(dos::fat::WriteMode::replaceImage, dos::fat::WriteMode::inPlace,
                           dos::fat::WriteMode::journaled);
}
inline std::string writeModeName(const ::testing::TestParamInfo<dos::fat::WriteMode>& row) {
  switch (row.param) {
    case dos::fat::WriteMode::inPlace: return "InPlace";
    case dos::fat::WriteMode::journaled: return "Journaled";
    case dos::fat::WriteMode::replaceImage: break;
  }
  return "ReplaceImage";
}

}  // namespace mlogtest
