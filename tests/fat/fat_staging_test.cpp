// Data written ahead of its name, as COPY stages each file before it names
// them all: named later it reads back whole; dropped it leaves nothing an
// entry reaches; held, no other file takes its clusters, not across a
// commit either; when the room runs out it fails, and the old copy of a
// file can be emptied to make room, its long name kept. In both write
// modes, checked by fsck.fat and mtools.
#include <gtest/gtest.h>

#include "fat_engine_helpers.h"
#include "fat_error.h"
#include "fat_images.h"
#include "file_helpers.h"

namespace {

using namespace mlogtest;
namespace dos_error = dos::dos_error;
using dos::fat::Transaction;
using dos::fat::Volume;
using dos::fat::WriteMode;
using Staged = Transaction::StagedData;

// Appends in pieces that fit no cluster, as a copy's buffer hands them on.
void stage(Transaction& transaction, Staged& data, const std::string& content) {
  for (std::size_t at = 0; at < content.size(); at += 3001)
    transaction.append(data, content.data() + at, std::min<std::size_t>(3001, content.size() - at));
  transaction.flush(data);
}

class FatStaging : public FatWriteModeTest {
 protected:
  FatStaging() : FatWriteModeTest("fat_staging") {}
  void SetUp() override { makeImage(image, 1440); }
};

TEST_P(FatStaging, DataNamedLaterReadsBackWhole) {
  // Empty, within a cluster, and beyond the 64 KiB written at a time.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"EMPTY.DAT", ""}, {"SMALL.DAT", pattern(700, 1)}, {"LARGE.DAT", pattern(150000, 2)}};
  {
    Volume volume = open();
    Transaction transaction(volume);
    transaction.makeFolder({}, dosName("MNTDATA"), {});
    std::vector<Staged> staged(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) stage(transaction, staged[i], files[i].second);
    for (std::size_t i = 0; i < files.size(); ++i)
      transaction.place(folderPath({"MNTDATA"}), dosName(files[i].first), staged[i], {});
    transaction.commit();
  }
  EXPECT_EQ(fsckProblems(image), "");
  for (const auto& [name, content] : files) EXPECT_TRUE(mtype(image, "MNTDATA/" + name) == content) << name;
}

TEST_P(FatStaging, DroppedDataLeavesNoFileAndGivesItsRoomBack) {
  std::string before = slurp(image);
  std::uint64_t free = Volume(image).freeBytes();
  {
    Volume volume = open();
    Transaction transaction(volume);
    Staged data;
    stage(transaction, data, pattern(20000, 1));
    EXPECT_EQ(transaction.freeBytes(), free - 20480);
    transaction.drop(data);
    EXPECT_EQ(transaction.freeBytes(), free);
    transaction.commit();
  }
  EXPECT_EQ(fsckProblems(image), "");
  EXPECT_EQ(Volume(image).freeBytes(), free);
  // Replaced, the image is untouched; in place only free clusters were written.
  if (GetParam() == WriteMode::replaceImage) {
    EXPECT_TRUE(slurp(image) == before);
  }
}

// A file written meanwhile takes other clusters, also after a commit of
// its own; the held data then gets its name.
TEST_P(FatStaging, HeldDataKeepsItsClustersAcrossOtherWritesAndCommits) {
  std::string held = pattern(9000, 1), other = pattern(9000, 2), third = pattern(5000, 3);
  {
    Volume volume = open();
    Transaction transaction(volume);
    Staged data;
    stage(transaction, data, held);
    // What is left beside it, and no cluster more.
    std::uint64_t left = transaction.freeBytes();
    EXPECT_EQ(dosErrorOf([&] { transaction.writeFile({}, dosName("TOOBIG.DAT"), pattern(left + 1, 4), {}); }),
              dos_error::diskFull);
    transaction.writeFile({}, dosName("OTHER.DAT"), other, {});
    transaction.commit();
    transaction.writeFile({}, dosName("THIRD.DAT"), third, {});
    transaction.place({}, dosName("HELD.DAT"), data, {});
    transaction.commit();
  }
  EXPECT_EQ(fsckProblems(image), "");
  EXPECT_TRUE(mtype(image, "HELD.DAT") == held);
  EXPECT_TRUE(mtype(image, "OTHER.DAT") == other);
  EXPECT_TRUE(mtype(image, "THIRD.DAT") == third);
}

TEST_P(FatStaging, RoomRunsOutThenEmptyingTheOldCopyMakesIt) {
  put(dir / "Last week's log.dat", pattern(600000, 1));
  mcopyIn(image, dir / "Last week's log.dat", "Last week's log.dat");
  std::uint64_t free = Volume(image).freeBytes();
  std::string fresh = pattern(free + 100000, 2);
  {
    Volume volume = open();
    Transaction transaction(volume);
    Staged data;
    EXPECT_EQ(dosErrorOf([&] { stage(transaction, data, fresh); }), dos_error::diskFull);
    transaction.drop(data);
    EXPECT_EQ(transaction.freeBytes(), free);
    transaction.empty({}, dosName("LASTWE~1.DAT"));
    EXPECT_EQ(transaction.freeBytes(), free + 600064);
    stage(transaction, data, fresh);
    transaction.place({}, dosName("LASTWE~1.DAT"), data, {});
    transaction.commit();
  }
  EXPECT_EQ(fsckProblems(image), "");
  EXPECT_TRUE(mtype(image, "Last week's log.dat") == fresh) << "the long name went with the old copy";
}

TEST_P(FatStaging, ANameThatMayNotTakeNewContentIsRefusedBeforeAnyData) {
  mtools({"mmd", "-i", image.string(), "::FOLDER.DAT"});
  put(dir / "ro.dat", "read only");
  mcopyIn(image, dir / "ro.dat", "RO.DAT");
  mtools({"mattrib", "-i", image.string(), "+r", "::RO.DAT"});
  Volume volume = open();
  Transaction transaction(volume);
  for (const char* name : {"FOLDER.DAT", "RO.DAT"})
    EXPECT_EQ(dosErrorOf([&] { transaction.checkWritable({}, dosName(name)); }), dos::fat::accessDenied) << name;
  EXPECT_EQ(dosErrorOf([&] { transaction.checkWritable({}, dosName("NEW.DAT")); }), 0);
  EXPECT_EQ(dosErrorOf([&] { transaction.checkWritable(folderPath({"NONE"}), dosName("NEW.DAT")); }),
            dos_error::pathNotFound);
}

INSTANTIATE_TEST_SUITE_P(BothModes, FatStaging, everyWriteMode(), writeModeName);

}  // namespace
