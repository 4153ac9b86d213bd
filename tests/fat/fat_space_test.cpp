// Room on the medium and what DOS refuses: an image filled to its last
// cluster, a replacement that fits only in place of its own old copy,
// disk full in the middle of a COPY, a full root folder and a growing
// subfolder; read-only, hidden and system files, folders in the way,
// volume labels, invalid names and missing folders.
#include <gtest/gtest.h>

#include "fat_engine_helpers.h"
#include "fat_error.h"
#include "fat_images.h"
#include "file_helpers.h"

namespace {

using namespace mlogtest;
namespace fs = std::filesystem;
namespace dos_error = dos::dos_error;
using dos::fat::Transaction;
using dos::fat::Volume;

// Cases run once for each write mode. The image path and open() come from the base class; each
// test makes its own image, as the sizes differ.
class FatSpace : public FatWriteModeTest {
 protected:
  FatSpace() : FatWriteModeTest("fat_space") {}
};

// Works in three rounds on one image: fill it, try writes that cannot fit, then replace the one
// file that holds all the room. Each round has its own scope, so the volume and transaction are
// gone before fsck.fat, mtools or slurp look at the image.
TEST_P(FatSpace, FillsTheLastClusterAndReplacesInPlaceOfTheOldCopy) {
  makeImage(image, 1440);
  std::uint64_t free = Volume(image).freeBytes();
  // The second content is 100 bytes shorter, less than one 512-byte cluster, so it needs just as
  // many clusters as the first. It can only fit if the old copy's clusters are counted as room.
  // The different pattern numbers let the last comparison tell new content from old.
  std::string whole = pattern(free, 1), again = pattern(free - 100, 2);
  {
    Volume volume = open();
    Transaction transaction(volume);
    transaction.writeFile({}, dosName("BIG.DAT"), whole, {});
    transaction.commit();
    EXPECT_EQ(volume.freeBytes(), 0u);
  }
  EXPECT_EQ(fsckProblems(image), "");
  EXPECT_TRUE(mtype(image, "BIG.DAT") == whole);

  std::string before = slurp(image);
  {
    Volume volume = open();
    Transaction transaction(volume);
    EXPECT_EQ(dosErrorOf([&] { transaction.writeFile({}, dosName("ONE.DAT"), "x", {}); }), dos_error::diskFull);
    // One byte more than the whole medium holds, so it fails even with the old copy's clusters
    // given back. BIG.DAT must survive the attempt.
    EXPECT_EQ(dosErrorOf([&] { transaction.writeFile({}, dosName("BIG.DAT"), whole + "x", {}); }), dos_error::diskFull);
    // Committed although both writes failed: the commit must find nothing to write, which the byte
    // comparison below checks.
    transaction.commit();
  }
  EXPECT_TRUE(slurp(image) == before) << "a refused write changed the image";

  // DOS COPY needs room for the new file only: the old one's clusters count.
  {
    Volume volume = open();
    Transaction transaction(volume);
    transaction.writeFile({}, dosName("BIG.DAT"), again, {});
    transaction.commit();
  }
  EXPECT_EQ(fsckProblems(image), "");
  EXPECT_TRUE(mtype(image, "BIG.DAT") == again);
}

// The files that fit are copied; the one that does not leaves no trace.
TEST_P(FatSpace, DiskFullInTheMiddleOfACopyKeepsTheFilesThatFit) {
  makeImage(image, 360);
  std::uint64_t free = Volume(image).freeBytes();
  // The first file takes about half the room, so one as large as all of it cannot follow, while
  // 1000 bytes still fit after the refusal.
  std::string first = pattern(free / 2, 1), tooBig = pattern(free, 2), last = pattern(1000, 3);
  {
    Volume volume = open();
    Transaction transaction(volume);
    transaction.writeFile({}, dosName("FIRST.DAT"), first, {});
    EXPECT_EQ(dosErrorOf([&] { transaction.writeFile({}, dosName("TOOBIG.DAT"), tooBig, {}); }), dos_error::diskFull);
    // Uses the same transaction as the refused write, so a disk full must leave it usable and must
    // not hold on to clusters.
    transaction.writeFile({}, dosName("LAST.DAT"), last, {});
    transaction.commit();
    EXPECT_FALSE(volume.find({}, dosName("TOOBIG.DAT")));
  }
  EXPECT_EQ(fsckProblems(image), "");
  EXPECT_TRUE(mtype(image, "FIRST.DAT") == first);
  EXPECT_EQ(mtype(image, "LAST.DAT"), last);
}

// 64 root entries on a 160K diskette; a subfolder grows cluster by cluster.
TEST_P(FatSpace, AFullRootFolderRefusesAndASubfolderGrows) {
  // One sector per cluster makes a folder cluster hold 512 / 32 = 16 entries, so the subfolder
  // below has to grow more than once.
  makeImage(image, 160, {"-s", "1", "-r", "64", "-M", "0xFE", "-g", "1/8"});
  {
    Volume volume = open();
    Transaction transaction(volume);
    transaction.makeFolder({}, dosName("MNTDATA"), {});
    // MNTDATA takes one root entry and R1 to R63 take the other 63, so all 64 are in use.
    for (int i = 1; i < 64; ++i) transaction.writeFile({}, dosName("R" + std::to_string(i)), "r", {});
    // The error is access denied and not disk full: clusters are still free, as the 40 files
    // written next show, but the root folder cannot grow.
    EXPECT_EQ(dosErrorOf([&] { transaction.writeFile({}, dosName("R64"), "r", {}); }), dos::fat::accessDenied);
    EXPECT_EQ(dosErrorOf([&] { transaction.makeFolder({}, dosName("SUB"), {}); }), dos::fat::accessDenied);
    for (int i = 0; i < 40; ++i)
      transaction.writeFile(folderPath({"MNTDATA"}), dosName("F" + std::to_string(i) + ".DAT"), pattern(100 + i, i), {});
    transaction.commit();
    // The 40 files plus the \".\" and \"..\" entries, which list() returns too. 42 entries need
    // three clusters of 16.
    EXPECT_EQ(volume.list(folderPath({"MNTDATA"})).size(), 42u);
  }
  EXPECT_EQ(fsckProblems(image), "");
  EXPECT_EQ(mtype(image, "MNTDATA/F39.DAT"), pattern(139, 39));
  EXPECT_EQ(mtype(image, "R63"), "r");
}

// Without this the TEST_P cases above would not run in any mode.
INSTANTIATE_TEST_SUITE_P(Modes, FatSpace, everyWriteMode(), writeModeName);

// A plain fixture, so these cases run once, with the default mode of forWriting().
class FatSpaceRefusals : public ::testing::Test {
 protected:
  TempFolder dir{"fat_refusals"};
  fs::path image = dir / "disk.img";
};

TEST_F(FatSpaceRefusals, WhatDosRefusesLeavesTheImageAsItWas) {
  // The label is stored as an entry in the root folder, where it could be mistaken for a file; the
  // end of the test relies on it.
  makeImage(image, 1440, {"-n", "MYDISK"});
  put(dir / "plain.txt", "plain");
  for (const char* name : {"RDONLY.TXT", "HIDDEN.TXT", "SYSTEM.TXT"}) mcopyIn(image, dir / "plain.txt", name);
  mtools({"mattrib", "-i", image.string(), "+r", "::RDONLY.TXT"});
  mtools({"mattrib", "-i", image.string(), "+h", "::HIDDEN.TXT"});
  mtools({"mattrib", "-i", image.string(), "+s", "::SYSTEM.TXT"});
  mtools({"mmd", "-i", image.string(), "::FOLDER"});
  // Taken after the last mtools call, since those change the image themselves.
  std::string before = slurp(image);

  Volume volume(image, forWriting());
  std::vector<std::string> listed;
  for (const dos::fat::Entry& e : volume.list({})) listed.push_back(e.name.base + "." + e.name.ext);
  // The name and extension are joined with a dot even when the extension is empty, hence
  // \"FOLDER.\".
  EXPECT_EQ(listed, (std::vector<std::string>{"RDONLY.TXT", "FOLDER."}));  // no label, hidden or system file
  // Hidden and system files are left out of the listing only: by name they are still found and
  // read.
  EXPECT_TRUE(volume.find({}, dosName("hidden.txt")));
  EXPECT_TRUE(volume.find({}, dosName("rdonly.txt"))->isReadOnly());
  EXPECT_EQ(readAll(volume, {}, "SYSTEM.TXT"), "plain");

  // One write that must fail, with the error it must give. The write gets the shared transaction
  // as its argument.
  struct Refusal {
    const char* what;
    std::function<void(Transaction&)> write;
    int error;
  };
  // The last five build a DosName directly, so the bad name reaches the transaction as it stands
  // and its own check has to refuse it.
  const Refusal refusals[] = {
      {"replace a read-only file", [](Transaction& t) { t.writeFile({}, dosName("RDONLY.TXT"), "x", {}); }, dos::fat::accessDenied},
      {"replace a hidden file", [](Transaction& t) { t.writeFile({}, dosName("HIDDEN.TXT"), "x", {}); }, dos::fat::accessDenied},
      {"replace a system file", [](Transaction& t) { t.writeFile({}, dosName("SYSTEM.TXT"), "x", {}); }, dos::fat::accessDenied},
      {"a file onto a folder", [](Transaction& t) { t.writeFile({}, dosName("FOLDER"), "x", {}); }, dos::fat::accessDenied},
      {"a folder onto a file", [](Transaction& t) { t.makeFolder({}, dosName("RDONLY.TXT"), {}); }, dos::fat::accessDenied},
      {"a folder onto a folder", [](Transaction& t) { t.makeFolder({}, dosName("folder"), {}); }, dos::fat::accessDenied},
      {"into a missing folder", [](Transaction& t) { t.writeFile(folderPath({"NONE"}), dosName("X"), "x", {}); }, dos_error::pathNotFound},
      {"into a file as a folder", [](Transaction& t) { t.writeFile(folderPath({"RDONLY.TXT"}), dosName("X"), "x", {}); }, dos_error::pathNotFound},
      {"a name with a blank", [](Transaction& t) { t.writeFile({}, dos::DosName{"A B", ""}, "x", {}); }, dos_error::badFileName},
      {"a wildcard", [](Transaction& t) { t.writeFile({}, dos::DosName{"*", "DAT"}, "x", {}); }, dos_error::badFileName},
      {"a base of nine", [](Transaction& t) { t.writeFile({}, dos::DosName{"NINECHARS", ""}, "x", {}); }, dos_error::badFileName},
      {"a path separator", [](Transaction& t) { t.makeFolder({}, dos::DosName{"A\\B", ""}, {}); }, dos_error::badFileName},
      {"a dot name", [](Transaction& t) { t.makeFolder({}, dos::DosName{"..", ""}, {}); }, dos_error::badFileName},
  };
  // One transaction takes all the refusals, so anything a failed write left pending would reach
  // the image at the commit and show in the comparison.
  Transaction transaction(volume);
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.what);
    EXPECT_EQ(dosErrorOf([&] { refusal.write(transaction); }), refusal.error);
  }
  transaction.commit();
  EXPECT_TRUE(slurp(image) == before) << "a refused write changed the image";

  // Reading tells the cases apart as well: a missing file, a folder opened as a file and a missing
  // folder each give a different error.
  EXPECT_EQ(dosErrorOf([&] { volume.openFile({}, dosName("NONE.TXT")); }), dos_error::fileNotFound);
  EXPECT_EQ(dosErrorOf([&] { volume.openFile({}, dosName("FOLDER")); }), dos::fat::accessDenied);
  EXPECT_EQ(dosErrorOf([&] { volume.list(folderPath({"NONE"})); }), dos_error::pathNotFound);
  // A volume label is no file: a file of its name is a new file.
  Transaction labelled(volume);
  labelled.writeFile({}, dosName("MYDISK"), "not the label", {});
  labelled.commit();
  EXPECT_EQ(fsckProblems(image), "");
  EXPECT_EQ(mtype(image, "MYDISK"), "not the label");
  // The label must still be there beside the file of the same name, not overwritten by it.
  EXPECT_NE(runTool({"mlabel", "-i", image.string(), "-s", "::"}).out.find("MYDISK"), std::string::npos);
}

}  // namespace
