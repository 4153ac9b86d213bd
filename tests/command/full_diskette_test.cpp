// Backups onto a diskette with little room, a 1.44 MB tmpfs as the drive,
// and a 1.44 MB FAT image made by mkfs.fat: every backup that DOS COPY
// could make there succeeds, and no target is ever left torn, nor a
// temporary file behind; the image stays sound to fsck.fat. The same
// scenarios on both, each medium in its own unit of room.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "fat_images.h"
#include "file_helpers.h"
#include "run_program.h"
#include "script_output.h"
#include "script_workspace.h"

namespace {

namespace fs = std::filesystem;
using mlogtest::namesIn;
using mlogtest::put;
using mlogtest::slurp;

constexpr std::size_t KiB = 1024;
constexpr std::size_t diskSize = 1440 * KiB;
constexpr std::size_t noFiller = SIZE_MAX;
const std::string& complete = mlogtest::backupGood;
const std::string& terminated = mlogtest::backupBad;
using mlogtest::cls, mlogtest::crlf;

struct Case {
  std::string name;
  std::map<std::string, std::size_t> old;    // on the diskette: name and size
  std::map<std::string, std::size_t> fresh;  // in mntdata, to be backed up
  std::size_t room;                          // bytes a filler leaves free beside the old copies
  std::string line;
  std::string output;
  std::vector<std::string> newOnes;  // the files the diskette then holds new
};

// On a medium whose room comes in units of `cluster` bytes.
std::vector<Case> scenarios(std::size_t cluster) {
  return {
      {"an 800 KB file over last week's copy of it", {{"LOG.DAT", 800 * KiB}}, {{"LOG.DAT", 800 * KiB}}, noFiller,
       "mlogback.bat A LOG.DAT", crlf({"        1 file(s) copied"}) + complete, {"LOG.DAT"}},
      {"three 300 KB files backed up a second time",
       {{"A.DAT", 300 * KiB}, {"B.DAT", 300 * KiB}, {"C.DAT", 300 * KiB}},
       {{"A.DAT", 300 * KiB}, {"B.DAT", 300 * KiB}, {"C.DAT", 300 * KiB}}, noFiller, "mlogback.bat A *.DAT",
       crlf({"MNTDATA\\A.DAT", "MNTDATA\\B.DAT", "MNTDATA\\C.DAT", "        3 file(s) copied"}) + complete,
       {"A.DAT", "B.DAT", "C.DAT"}},
      {"three 100 KB files onto 224 KB free: two fit", {},
       {{"A.DAT", 100 * KiB}, {"B.DAT", 100 * KiB}, {"C.DAT", 100 * KiB}}, 224 * KiB, "mlogback.bat A *.DAT",
       crlf({"MNTDATA\\A.DAT", "MNTDATA\\B.DAT", "MNTDATA\\C.DAT", "Insufficient disk space",
             "        2 file(s) copied"}) + terminated,
       {"A.DAT", "B.DAT"}},
      {"filled to the last cluster, the new copy as large as the old", {{"LOG.DAT", 720 * KiB}},
       {{"LOG.DAT", 720 * KiB}}, 0, "mlogback.bat A LOG.DAT", crlf({"        1 file(s) copied"}) + complete,
       {"LOG.DAT"}},
      {"filled to the last cluster, the new copy a cluster larger: the old one stays", {{"LOG.DAT", 720 * KiB}},
       {{"LOG.DAT", 720 * KiB + cluster}}, 0, "mlogback.bat A LOG.DAT",
       crlf({"Insufficient disk space", "        0 file(s) copied"}) + terminated, {}},
      {"a new file that takes the last cluster", {}, {{"NEW.DAT", 4 * KiB}}, 4 * KiB, "mlogback.bat A NEW.DAT",
       crlf({"        1 file(s) copied"}) + complete, {"NEW.DAT"}},
      {"a new file a byte too large for the room left", {}, {{"NEW.DAT", 4 * KiB + 1}}, 4 * KiB,
       "mlogback.bat A NEW.DAT", crlf({"Insufficient disk space", "        0 file(s) copied"}) + terminated, {}},
  };
}

// MNTDATA's files on the diskette after a backup, in name order, each with
// its content.
using Listing = std::vector<std::pair<std::string, std::string>>;

struct FullDiskette : mlogtest::ScriptWorkspace {
  FullDiskette() : ScriptWorkspace("full_diskette") {}

  // Each case on a fresh workspace: `setUp` makes the diskette, with the
  // old copies and the room, on `medium` (empty: the diskette folder) and
  // may skip; after the backup `readBack` lists what MNTDATA holds.
  void backUpEach(const std::vector<Case>& cases, const fs::path& medium,
                  const std::function<void(const Case&)>& setUp, const std::function<Listing()>& readBack) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      TearDown();
      SetUp();
      setUp(c);
      if (IsSkipped() || HasFatalFailure()) return;
      for (const auto& [name, size] : c.fresh) put(data / "mntdata" / name, std::string(size, 'n'));

      auto run = runScript(c.line, {.medium = medium});
      ASSERT_FALSE(run.timedOut);
      EXPECT_EQ(run.out, cls + c.output);
      EXPECT_EQ(mlogtest::temporaryFilesIn(dir), std::vector<std::string>{})
          << "a copy of the image, or a temporary file, stayed";
      const Listing files = readBack();
      std::vector<std::string> names, expectedNames;
      for (const auto& [name, content] : files) names.push_back(name);
      for (const auto& [name, size] : c.old) expectedNames.push_back(name);
      for (const std::string& name : c.newOnes)
        if (!c.old.count(name)) expectedNames.push_back(name);
      std::sort(expectedNames.begin(), expectedNames.end());
      EXPECT_EQ(names, expectedNames) << "a temporary file stayed, a copy is missing, or one too many";
      // Compared without printing the contents.
      auto holds = [&](const std::string& name, const std::string& expected) {
        auto file = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.first == name; });
        return file != files.end() && file->second == expected;
      };
      for (const auto& [name, size] : c.old) {
        bool renewed = std::find(c.newOnes.begin(), c.newOnes.end(), name) != c.newOnes.end();
        EXPECT_TRUE(holds(name, renewed ? std::string(c.fresh.at(name), 'n') : std::string(size, 'o')))
            << name << " is neither the old copy nor the new whole";
      }
      for (const std::string& name : c.newOnes)
        EXPECT_TRUE(holds(name, std::string(c.fresh.at(name), 'n'))) << name << " is not the new copy";
    }
  }
};

// A tmpfs of 1440 KiB in pages of 4 KiB; an empty diskette gets its
// mntdata from the script's MD.
TEST_F(FullDiskette, BackupsThatDosCouldMakeFitAndNoTargetIsTorn) {
  backUpEach(
      scenarios(4 * KiB), {},
      [&](const Case& c) {
        if (auto mounted = mountTmpfs(diskette, "size=1440k"); !mounted) GTEST_SKIP() << mounted.why;
        std::size_t oldBytes = 0;
        for (const auto& [name, size] : c.old) oldBytes += size;
        if (c.room != noFiller) put(diskette / "FILLER", std::string(diskSize - oldBytes - c.room, 'f'));
        for (const auto& [name, size] : c.old) put(diskette / "mntdata" / name, std::string(size, 'o'));
      },
      [&] {
        Listing files;
        for (const std::string& name : namesIn(diskette / "mntdata"))
          files.emplace_back(name, slurp(diskette / "mntdata" / name));
        return files;
      });
}

// The same on a FAT image, in its clusters of 512 bytes: the room left
// beside the old copies is what a filler in the root leaves free.
TEST_F(FullDiskette, OnAnImageBackupsThatDosCouldMakeFitAndNoTargetIsTorn) {
  const fs::path image = dir / "diskette.img";
  backUpEach(
      scenarios(512), image,
      [&](const Case& c) {
        mlogtest::makeImage(image, 1440);
        // MNTDATA is there while the filler is measured; without old files
        // the script's MD makes it again, in the same cluster.
        mlogtest::mtools({"mmd", "-i", image.string(), "::MNTDATA"});
        for (const auto& [name, size] : c.old) {
          put(dir / "old" / name, std::string(size, 'o'));
          mlogtest::mcopyIn(image, dir / "old" / name, "MNTDATA/" + name);
        }
        if (c.room != noFiller) {
          put(dir / "FILLER", std::string(mlogtest::mdirFreeBytes(image) - c.room, 'f'));
          mlogtest::mcopyIn(image, dir / "FILLER", "FILLER");
          ASSERT_EQ(mlogtest::mdirFreeBytes(image), c.room);
        }
        if (c.old.empty()) mlogtest::mtools({"mrd", "-i", image.string(), "::MNTDATA"});
      },
      [&] {
        EXPECT_EQ(mlogtest::fsckProblems(image), "");
        Listing files;
        for (const std::string& name : mlogtest::mdirNames(image, "MNTDATA"))
          files.emplace_back(name, mlogtest::mtype(image, "MNTDATA/" + name));
        return files;
      });
}

}  // namespace
