// Every diskette format from 160 KB to 2.88 MB, a hard-disk-sized FAT16
// and a FAT32 volume, made by mkfs.fat: what mtools wrote (long names too)
// we read, and what we write mtools reads and fsck.fat finds sound, with
// the long names of other systems kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "fat_engine_helpers.h"
#include "fat_images.h"
#include "file_helpers.h"

namespace {

using namespace mlogtest;
using dos::fat::Entry;
using dos::fat::FatType;
using dos::fat::Transaction;
using dos::fat::Volume;

// mkfs holds the extra arguments handed to makeImage, and type is what Volume::type() must report
// for the result.
struct Format {
  const char* what;
  unsigned kib;
  std::vector<std::string> mkfs;
  FatType type;
};

// A "-g" value gives heads and sectors a track: 1/8 at 512 bytes makes 4 KB a track, so 160 KB is
// 40 tracks. Rows with an empty list take the mkfs.fat defaults for their size.
const Format formats[] = {
    {"160K single-sided", 160, {"-s", "1", "-r", "64", "-M", "0xFE", "-g", "1/8"}, FatType::fat12},
    {"160K as mkfs.fat makes it", 160, {}, FatType::fat12},
    {"180K single-sided", 180, {"-s", "1", "-r", "64", "-M", "0xFC", "-g", "1/9"}, FatType::fat12},
    {"320K double-sided", 320, {"-s", "2", "-r", "112", "-M", "0xFF", "-g", "2/8"}, FatType::fat12},
    {"360K", 360, {}, FatType::fat12},
    {"720K", 720, {}, FatType::fat12},
    {"1.2M", 1200, {}, FatType::fat12},
    {"1.44M", 1440, {}, FatType::fat12},
    {"1.44M with 1024-byte sectors", 1440, {"-S", "1024"}, FatType::fat12},
    {"2.88M", 2880, {}, FatType::fat12},
    {"32M FAT16", 32768, {"-F", "16"}, FatType::fat16},
    {"64M FAT32", 65536, {"-F", "32"}, FatType::fat32},
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Format; a
// failure then shows the label instead of raw bytes.
void PrintTo(const Format& format, std::ostream* out) { *out << format.what; }

// The dot is added only before a non-empty extension, so SUB, "." and ".." come out bare. Sorting
// makes the comparison independent of the order of entries in the folder.
std::vector<std::string> names(const std::vector<Entry>& entries) {
  std::vector<std::string> out;
  for (const Entry& e : entries) out.push_back(e.name.ext.empty() ? e.name.base : e.name.base + "." + e.name.ext);
  std::sort(out.begin(), out.end());
  return out;
}

class FatFormats : public ::testing::TestWithParam<Format> {
 protected:
  // Must stay declared before image, whose initializer uses it.
  TempFolder dir{"fat_formats"};
  std::filesystem::path image = dir / "disk.img";
};

TEST_P(FatFormats, ReadsWhatMtoolsWroteAndWritesWhatMtoolsAndFsckAccept) {
  const Format& format = GetParam();
  makeImage(image, format.kib, format.mkfs);
  // The long text needs 40 clusters of 512 bytes or 20 of 1024, so reading it back means following
  // a chain, not just one cluster.
  std::string shortText = "short name\r\n", longText = pattern(20000, 1), subText = pattern(3000, 2);
  put(dir / "readme.txt", shortText);
  put(dir / "A long file name.dat", longText);
  put(dir / "data.bin", subText);
  // The folder has to exist before data.bin is copied into it below.
  mtools({"mmd", "-i", image.string(), "::SUB"});
  mcopyIn(image, dir / "readme.txt", "readme.txt");
  mcopyIn(image, dir / "A long file name.dat", "A long file name.dat");
  mcopyIn(image, dir / "data.bin", "SUB/data.bin");

  {
    Volume volume(image);
    EXPECT_EQ(volume.type(), format.type);
    // The long name appears under its short alias: blanks dropped, upper case, six characters,
    // then ~1.
    EXPECT_EQ(names(volume.list({})), (std::vector<std::string>{"ALONGF~1.DAT", "README.TXT", "SUB"}));
    EXPECT_EQ(names(volume.list(folderPath({"sub"}))), (std::vector<std::string>{".", "..", "DATA.BIN"}));
    EXPECT_EQ(readAll(volume, {}, "readme.txt"), shortText);
    EXPECT_EQ(readAll(volume, {}, "alongf~1.dat"), longText);
    EXPECT_EQ(readAll(volume, folderPath({"SUB"}), "DATA.BIN"), subText);
    // The lookups here mix upper and lower case on purpose: a DOS name matches in either.
    EXPECT_EQ(volume.find({}, dosName("Readme.Txt"))->size, shortText.size());
    EXPECT_EQ(volume.freeBytes(), mdirFreeBytes(image));
  }

  std::string logText = pattern(5000, 3), newLong = pattern(7000, 4), newShort = "replaced\r\n";
  // The date packs years since 1980, month and day, so 44 is 2024. The time packs hours, minutes
  // and seconds halved, so the last 15 means 30 seconds.
  dos::fat::Timestamp stamp{static_cast<std::uint16_t>((44 << 9) | (3 << 5) | 15),
                            static_cast<std::uint16_t>((10 << 11) | (20 << 5) | 15)};  // 2024-03-15 10:20:30
  {
    Volume volume(image, forWriting());
    Transaction transaction(volume);
    transaction.makeFolder({}, dosName("MNTDATA"), stamp);
    // MNTDATA exists only in this uncommitted transaction, so the path must resolve against
    // pending changes.
    transaction.writeFile(folderPath({"MNTDATA"}), dosName("LOG.DAT"), logText, stamp);
    transaction.writeFile(folderPath({"MNTDATA"}), dosName("EMPTY.DAT"), "", stamp);
    transaction.writeFile({}, dosName("README.TXT"), newShort, stamp);
    // Shrinks the file from 20000 to 7000 bytes: with 512-byte clusters 26 of the 40 have to be
    // given up, and fsck checks the resulting chains below.
    transaction.writeFile({}, dosName("ALONGF~1.DAT"), newLong, stamp);
    transaction.commit();
    EXPECT_EQ(readAll(volume, folderPath({"MNTDATA"}), "LOG.DAT"), logText);  // the volume reads the new state
  }
  EXPECT_EQ(fsckProblems(image), "");
  EXPECT_EQ(mtype(image, "MNTDATA/LOG.DAT"), logText);
  EXPECT_EQ(mtype(image, "MNTDATA/EMPTY.DAT"), "");
  EXPECT_EQ(mtype(image, "readme.txt"), newShort);
  EXPECT_EQ(mtype(image, "A long file name.dat"), newLong);  // found by its long name still
  // No step of the transaction touched this file, so it must read as before.
  EXPECT_EQ(mtype(image, "SUB/data.bin"), subText);
  std::string listing = runTool({"mdir", "-i", image.string(), "::MNTDATA"}).out;
  // mdir prints no seconds, so only hours and minutes of the stamp are compared.
  EXPECT_EQ(mdirLine(listing, {"LOG", "DAT"}), (std::vector<std::string>{"LOG", "DAT", "5000", "2024-03-15", "10:20"}));
  EXPECT_EQ(mdirLine(listing, {"."}), (std::vector<std::string>{".", "<DIR>", "2024-03-15", "10:20"}));
}

INSTANTIATE_TEST_SUITE_P(Formats, FatFormats, ::testing::ValuesIn(formats), [](const ::testing::TestParamInfo<Format>& row) {
  std::string name = row.param.what;
  // gtest allows only letters, digits and underscores here, so "1.44M" becomes "1_44M". Labels
  // that differ only in punctuation would collide, and test names must be unique.
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

}  // namespace
