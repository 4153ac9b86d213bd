// Backups onto a diskette with little room, a 1.44 MB tmpfs as the drive,
// and a 1.44 MB FAT image made by mkfs.fat: every backup that DOS COPY
// could make there succeeds, and no target is ever left torn, nor a
// temporary file behind; the image stays sound to fsck.fat.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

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
const std::string& complete = mlogtest::backupGood;
const std::string& terminated = mlogtest::backupBad;
using mlogtest::cls, mlogtest::crlf;

// Whether the file is `size` bytes of `fill`, said without printing them.
bool holds(const fs::path& file, std::size_t size, char fill) { return slurp(file) == std::string(size, fill); }

struct FullDiskette : mlogtest::ScriptWorkspace {
  FullDiskette() : ScriptWorkspace("full_diskette") {}
};

struct Case {
  std::string name;
  std::map<std::string, std::size_t> old;    // on the diskette: name and size
  std::map<std::string, std::size_t> fresh;  // in mntdata, to be backed up
  std::size_t filler;                        // a file on the diskette that takes room
  std::string line;
  std::string output;
  std::vector<std::string> newOnes;  // the files the diskette then holds new
};

TEST_F(FullDiskette, BackupsThatDosCouldMakeFitAndNoTargetIsTorn) {
  const std::vector<Case> cases = {
      {"an 800 KB file over last week's copy of it", {{"LOG.DAT", 800 * KiB}}, {{"LOG.DAT", 800 * KiB}}, 0,
       "mlogback.bat A LOG.DAT", crlf({"        1 file(s) copied"}) + complete, {"LOG.DAT"}},
      {"three 300 KB files backed up a second time",
       {{"A.DAT", 300 * KiB}, {"B.DAT", 300 * KiB}, {"C.DAT", 300 * KiB}},
       {{"A.DAT", 300 * KiB}, {"B.DAT", 300 * KiB}, {"C.DAT", 300 * KiB}}, 0, "mlogback.bat A *.DAT",
       crlf({"MNTDATA\\A.DAT", "MNTDATA\\B.DAT", "MNTDATA\\C.DAT", "        3 file(s) copied"}) + complete,
       {"A.DAT", "B.DAT", "C.DAT"}},
      {"three 100 KB files onto 224 KB free: two fit", {},
       {{"A.DAT", 100 * KiB}, {"B.DAT", 100 * KiB}, {"C.DAT", 100 * KiB}}, 1440 * KiB - 224 * KiB,
       "mlogback.bat A *.DAT",
       crlf({"MNTDATA\\A.DAT", "MNTDATA\\B.DAT", "MNTDATA\\C.DAT", "Insufficient disk space",
             "        2 file(s) copied"}) + terminated,
       {"A.DAT", "B.DAT"}},
      {"filled to the last cluster, the new copy as large as the old", {{"LOG.DAT", 720 * KiB}},
       {{"LOG.DAT", 720 * KiB}}, 720 * KiB, "mlogback.bat A LOG.DAT", crlf({"        1 file(s) copied"}) + complete,
       {"LOG.DAT"}},
      {"filled to the last cluster, the new copy a cluster larger: the old one stays", {{"LOG.DAT", 720 * KiB}},
       {{"LOG.DAT", 724 * KiB}}, 720 * KiB, "mlogback.bat A LOG.DAT",
       crlf({"Insufficient disk space", "        0 file(s) copied"}) + terminated, {}},
      {"a new file that takes the last cluster", {}, {{"NEW.DAT", 4 * KiB}}, 1436 * KiB, "mlogback.bat A NEW.DAT",
       crlf({"        1 file(s) copied"}) + complete, {"NEW.DAT"}},
      {"a new file a byte too large for the room left", {}, {{"NEW.DAT", 4 * KiB + 1}}, 1436 * KiB,
       "mlogback.bat A NEW.DAT", crlf({"Insufficient disk space", "        0 file(s) copied"}) + terminated, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    if (auto mounted = mountTmpfs(diskette, "size=1440k"); !mounted) GTEST_SKIP() << mounted.why;
    // An empty diskette gets its mntdata from the script's MD.
    if (c.filler) put(diskette / "FILLER", std::string(c.filler, 'f'));
    for (const auto& [name, size] : c.old) put(diskette / "mntdata" / name, std::string(size, 'o'));
    for (const auto& [name, size] : c.fresh) put(data / "mntdata" / name, std::string(size, 'n'));

    auto run = runScript(c.line);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.out, cls + c.output);
    std::vector<std::string> expectedNames;
    for (const auto& [name, size] : c.old) expectedNames.push_back(name);
    for (const std::string& name : c.newOnes)
      if (!c.old.count(name)) expectedNames.push_back(name);
    std::sort(expectedNames.begin(), expectedNames.end());
    EXPECT_EQ(namesIn(diskette / "mntdata"), expectedNames) << "a temporary file stayed, or a copy is missing";
    for (const auto& [name, size] : c.old) {
      bool renewed = std::find(c.newOnes.begin(), c.newOnes.end(), name) != c.newOnes.end();
      EXPECT_TRUE(renewed || holds(diskette / "mntdata" / name, size, 'o')) << name << " is not the old copy";
    }
    for (const std::string& name : c.newOnes)
      EXPECT_TRUE(holds(diskette / "mntdata" / name, c.fresh.at(name), 'n')) << name << " is not the new copy";
  }
}

// The same on a FAT image, in its clusters of 512 bytes: the room left
// beside the old copies is what a filler in the root leaves free.
TEST_F(FullDiskette, OnAnImageBackupsThatDosCouldMakeFitAndNoTargetIsTorn) {
  constexpr std::size_t noFiller = SIZE_MAX;
  struct ImageCase {
    std::string name;
    std::map<std::string, std::size_t> old, fresh;
    std::size_t room;  // bytes left free by the filler
    std::string line, output;
    std::vector<std::string> newOnes;
  };
  const std::vector<ImageCase> cases = {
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
       {{"LOG.DAT", 720 * KiB + 512}}, 0, "mlogback.bat A LOG.DAT",
       crlf({"Insufficient disk space", "        0 file(s) copied"}) + terminated, {}},
      {"a new file that takes the last cluster", {}, {{"NEW.DAT", 4 * KiB}}, 4 * KiB, "mlogback.bat A NEW.DAT",
       crlf({"        1 file(s) copied"}) + complete, {"NEW.DAT"}},
      {"a new file a byte too large for the room left", {}, {{"NEW.DAT", 4 * KiB + 1}}, 4 * KiB,
       "mlogback.bat A NEW.DAT", crlf({"Insufficient disk space", "        0 file(s) copied"}) + terminated, {}},
  };
  const fs::path image = dir / "diskette.img";
  for (const ImageCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    mlogtest::makeImage(image, 1440);
    // MNTDATA is there while the filler is measured; without old files the
    // script's MD makes it again, in the same cluster.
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
    for (const auto& [name, size] : c.fresh) put(data / "mntdata" / name, std::string(size, 'n'));

    auto run = runScript(c.line, {.medium = image});
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.out, cls + c.output);
    EXPECT_EQ(mlogtest::fsckProblems(image), "");
    EXPECT_EQ(mlogtest::temporaryFilesIn(dir), std::vector<std::string>{}) << "a copy of the image stayed";
    std::vector<std::string> expectedNames;
    for (const auto& [name, size] : c.old) expectedNames.push_back(name);
    for (const std::string& name : c.newOnes)
      if (!c.old.count(name)) expectedNames.push_back(name);
    std::sort(expectedNames.begin(), expectedNames.end());
    EXPECT_EQ(mlogtest::mdirNames(image, "MNTDATA"), expectedNames) << "a copy is missing, or one too many";
    for (const auto& [name, size] : c.old) {
      bool renewed = std::find(c.newOnes.begin(), c.newOnes.end(), name) != c.newOnes.end();
      EXPECT_TRUE(mlogtest::mtype(image, "MNTDATA/" + name) == std::string(size, renewed ? 'n' : 'o'))
          << name << " is neither the old copy nor the new whole";
    }
    for (const std::string& name : c.newOnes)
      EXPECT_TRUE(mlogtest::mtype(image, "MNTDATA/" + name) == std::string(c.fresh.at(name), 'n'))
          << name << " is not the new copy";
  }
}

}  // namespace
