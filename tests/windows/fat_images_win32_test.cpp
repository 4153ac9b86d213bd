// The FAT engine on Windows, under wine: images that mkfs.fat and mcopy
// made (make_fat_images.cmake, in the working folder) read through the
// Win32 medium, written in each write mode, the write-protect attribute,
// a missing image and a second writer refused. check_fat_images.cmake then
// reads what was written with fsck.fat and mtype on the host.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "fat_engine_helpers.h"
#include "fat_time.h"

namespace {

using namespace mlogtest;
using dos::fat::FatType;
using dos::fat::Transaction;
using dos::fat::Volume;
using dos::fat::WriteMode;
namespace fs = std::filesystem;

std::string hostFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

struct Image {
  const char* name;
  FatType type;
};

const Image images[] = {
    {"fat12-360k", FatType::fat12},
    {"fat12-1440k", FatType::fat12},
    {"fat16-32m", FatType::fat16},
    {"fat32-64m", FatType::fat32},
};

fs::path imageOf(const Image& image) { return fs::path(image.name).concat(".img"); }

// Text of many clusters, other for each image and mode.
std::string newContent(const std::string& what) {
  std::string text;
  for (int line = 1; line <= 1500; ++line) text += "Written on Windows, " + what + ", line " + std::to_string(line) + "\r\n";
  return text;
}

TEST(FatImagesWin32, ReadsWhatMtoolsWrote) {
  const std::string wanted = hostFile("LOG.DAT");
  ASSERT_FALSE(wanted.empty());
  for (const Image& image : images) {
    SCOPED_TRACE(image.name);
    Volume volume(imageOf(image));
    EXPECT_EQ(volume.type(), image.type);
    EXPECT_EQ(readAll(volume, {}, "LOG.DAT"), wanted);
    EXPECT_EQ(dosErrorOf([&] { volume.openFile({}, dosName("NONE.DAT")); }), 53);
  }
}

TEST(FatImagesWin32, WritesInEachModeWhatReadsBack) {
  for (const Image& image : images) {
    for (WriteMode mode : {WriteMode::journaled, WriteMode::replaceImage, WriteMode::inPlace}) {
      std::string what = std::string(image.name) + (mode == WriteMode::inPlace      ? "-inplace"
                                                    : mode == WriteMode::journaled ? "-journaled"
                                                                                   : "-replace");
      SCOPED_TRACE(what);
      fs::path copy = what + ".img";
      fs::copy_file(imageOf(image), copy, fs::copy_options::overwrite_existing);
      const std::string content = newContent(what);
      {
        Volume volume(copy, forWriting(mode));
        EXPECT_EQ(volume.writeMode(), mode);
        Transaction transaction(volume);
        transaction.makeFolder({}, dosName("MNTDATA"), dos::fat::dosTimestamp(1710494431));
        transaction.writeFile(folderPath({"MNTDATA"}), dosName("NEW.DAT"), content, dos::fat::dosTimestamp(1710494431));
        transaction.commit();
      }
      Volume again(copy);
      EXPECT_EQ(readAll(again, folderPath({"MNTDATA"}), "NEW.DAT"), content);
      EXPECT_EQ(readAll(again, {}, "LOG.DAT"), hostFile("LOG.DAT"));
      // What the host's tools are to find in the image.
      std::ofstream(fs::path(copy).concat(".expected"), std::ios::binary) << content;
    }
  }
}

TEST(FatImagesWin32, ReadOnlyAttributeMissingImageAndSecondWriterAreRefused) {
  fs::path copy = "refusals.img";
  fs::copy_file(imageOf(images[0]), copy, fs::copy_options::overwrite_existing);

  ASSERT_TRUE(::SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(dosErrorOf([&] { Volume volume(copy, forWriting()); }), 70);  // the write-protect tab
  EXPECT_EQ(dosErrorOf([&] { Volume volume(copy); }), 0);                 // still read
  ASSERT_TRUE(::SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_NORMAL));

  EXPECT_EQ(dosErrorOf([&] { Volume volume("no-such.img"); }), 71);  // no diskette in the drive

  {
    Volume writer(copy, forWriting(WriteMode::replaceImage));
    EXPECT_EQ(dosErrorOf([&] { Volume second(copy, forWriting()); }), 70);  // in use by another writer
    EXPECT_EQ(readAll(Volume(copy), {}, "LOG.DAT"), hostFile("LOG.DAT"));   // readers are not kept out
  }
  EXPECT_EQ(dosErrorOf([&] { Volume writer(copy, forWriting()); }), 0);  // the lock went with its writer
  fs::remove(copy);
}

}  // namespace
