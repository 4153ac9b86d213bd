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
#include "file_helpers.h"
#include "windows_child_process.h"

namespace {

using namespace mlogtest;
using dos::fat::FatType;
using dos::fat::Transaction;
using dos::fat::Volume;
using dos::fat::WriteMode;
namespace fs = std::filesystem;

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

// `copy` made afresh from `image`, whatever an earlier run of the test left
// there: mingw's copy_file fails with "File exists" even when told to
// overwrite.
void copyOfImage(const Image& image, const fs::path& copy) {
  fs::remove(copy);
  fs::copy_file(imageOf(image), copy);
}

// Text of many clusters, other for each image and mode.
std::string newContent(const std::string& what) {
  std::string text;
  for (int line = 1; line <= 1500; ++line) text += "Written on Windows, " + what + ", line " + std::to_string(line) + "\r\n";
  return text;
}

TEST(FatImagesWin32, ReadsWhatMtoolsWrote) {
  const std::string wanted = slurp("LOG.DAT");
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
      copyOfImage(image, copy);
      const std::string content = newContent(what);
      {
        Volume volume(copy, forWriting(mode));
        EXPECT_EQ(volume.writeMode(), mode);
        Transaction transaction(volume);
        transaction.makeFolder({}, dosName("MNTDATA"), dos::fat::dosTimestamp(1710494431));
        transaction.writeFile(folderPath({"MNTDATA"}), dosName("NEW.DAT"), content, dos::fat::dosTimestamp(1710494431));
        transaction.commit();
      }
      // A replaced image is the hidden copy renamed: it takes the image's attributes.
      EXPECT_EQ(::GetFileAttributesW(copy.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
      Volume again(copy);
      EXPECT_EQ(readAll(again, folderPath({"MNTDATA"}), "NEW.DAT"), content);
      EXPECT_EQ(readAll(again, {}, "LOG.DAT"), slurp("LOG.DAT"));
      // What the host's tools are to find in the image.
      std::ofstream(fs::path(copy).concat(".expected"), std::ios::binary) << content;
    }
  }
}

// What a reader sees of the image: NEW.DAT of its root (read whole, so a
// torn chain fails the test), and the free room, which tells clusters
// taken by no entry.
struct Seen {
  std::optional<std::string> newFile;
  std::uint64_t freeBytes = 0;
  bool operator==(const Seen&) const = default;
};

Seen seenIn(const fs::path& image) {
  Volume volume(image);
  Seen seen{std::nullopt, volume.freeBytes()};
  if (volume.find({}, dosName("NEW.DAT"))) seen.newFile = readAll(volume, {}, "NEW.DAT");
  return seen;
}

struct Stop {};

// Writes NEW.DAT in the mode, stopped just before write or flush number
// `stopAt` (the hook throws, so nothing after it reaches the disk); true
// when it was stopped.
bool writeStoppedAt(const fs::path& image, WriteMode mode, int stopAt, const std::string& content) {
  int writes = 0;
  try {
    Volume volume(image, forWriting(mode, [&] {
      if (++writes == stopAt) throw Stop{};
    }));
    Transaction transaction(volume);
    transaction.writeFile({}, dosName("NEW.DAT"), content, dos::fat::dosTimestamp(1710494431));
    transaction.commit();
  } catch (const Stop&) {
    return true;
  }
  return false;
}

// A commit behind the journal, or by a replacement of the image, stopped
// before each of its writes and flushes in turn: a reader of the
// write-protected image then sees the old image or the whole new one (never
// an entry without its data, nor clusters that no entry takes), the next
// writer finishes or drops the commit to what the reader saw, and no
// journal or copy is left.
TEST(FatImagesWin32, ACommitStoppedAtAnyWriteLeavesTheOldImageOrTheNew) {
  const std::string content = newContent("stopped");
  for (const Image& image : {images[1], images[2]}) {
    for (WriteMode mode : {WriteMode::journaled, WriteMode::replaceImage}) {
      SCOPED_TRACE(std::string(image.name) + (mode == WriteMode::journaled ? " journaled" : " replacing the image"));
      fs::path copy = "stopped.img";
      auto freshCopy = [&] { copyOfImage(image, copy); };
      freshCopy();
      const Seen old = seenIn(copy);
      ASSERT_FALSE(writeStoppedAt(copy, mode, 0, content));
      const Seen written = seenIn(copy);
      ASSERT_EQ(written.newFile, content);
      int stops = 0;
      for (int stopAt = 1; stopAt < 200; ++stopAt) {
        SCOPED_TRACE("stopped before write " + std::to_string(stopAt));
        freshCopy();
        bool stopped = writeStoppedAt(copy, mode, stopAt, content);
        // Write-protected, an unfinished commit is read as finished, not
        // finished.
        ASSERT_TRUE(::SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_READONLY));
        Seen seen = seenIn(copy);
        ASSERT_TRUE(::SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_NORMAL));
        EXPECT_TRUE(seen == old || seen == written);
        { Volume writer(copy, forWriting()); }  // finishes or drops it
        EXPECT_EQ(seenIn(copy), seen);
        EXPECT_EQ(readAll(Volume(copy), {}, "LOG.DAT"), slurp("LOG.DAT"));
        EXPECT_FALSE(fs::exists(".stopped.img.mlog-journal"));
        for (const fs::directory_entry& entry : fs::directory_iterator("."))
          EXPECT_NE(entry.path().filename().string().rfind(".stopped.img.mlog-", 0), 0u) << entry.path();
        if (!stopped) break;
        ++stops;
      }
      EXPECT_GT(stops, 3) << "a commit of a few writes and flushes";
      fs::remove(copy);
    }
  }
}

TEST(FatImagesWin32, ReadOnlyAttributeMissingImageAndSecondWriterAreRefused) {
  fs::path copy = "refusals.img";
  copyOfImage(images[0], copy);

  ASSERT_TRUE(::SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(dosErrorOf([&] { Volume volume(copy, forWriting()); }), 70);  // the write-protect tab
  EXPECT_EQ(dosErrorOf([&] { Volume volume(copy); }), 0);                 // still read
  ASSERT_TRUE(::SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_NORMAL));

  EXPECT_EQ(dosErrorOf([&] { Volume volume("no-such.img"); }), 71);  // no diskette in the drive

  {
    Volume writer(copy, forWriting(WriteMode::replaceImage));
    EXPECT_EQ(dosErrorOf([&] { Volume second(copy, forWriting()); }), 70);  // in use by another writer
    EXPECT_EQ(readAll(Volume(copy), {}, "LOG.DAT"), slurp("LOG.DAT"));   // readers are not kept out
  }
  EXPECT_EQ(dosErrorOf([&] { Volume writer(copy, forWriting()); }), 0);  // the lock went with its writer
  fs::remove(copy);
}

// The changed copy beside an image is one of the temporary files that the
// call made as the process ends removes (folder_writer_child_win32.cpp).
TEST(FatImagesWin32, TheImagesCopyGoesWithTheProcess) {
  fs::path folder = fs::absolute("ending");
  fs::remove_all(folder);
  fs::create_directory(folder);
  fs::copy_file(imageOf(images[0]), folder / "A.IMG");
  mlogtest::WindowsChild child(mlogtest::programBesideThisOne(L"windows_folder_writer_child.exe"),
                               {L"image-copy-and-end", (folder / "A.IMG").native()});
  EXPECT_EQ(child.wait(30'000), 0u);
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<fs::path>{"A.IMG"});
  EXPECT_EQ(readAll(Volume(folder / "A.IMG"), {}, "LOG.DAT"), slurp("LOG.DAT"));
  fs::remove_all(folder);
}

}  // namespace
