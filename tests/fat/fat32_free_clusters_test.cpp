// Free clusters on FAT32, where the search begins at FSInfo's hint and
// reads the FAT no further than it must: whatever the hint says (stale, on
// a cluster in use, past the end, none) and with the free space at the far
// end of the FAT, every file lands in free clusters, the FAT copies stay
// equal, a known free count stays right (an unknown one unknown, a wrong
// one as wrong as it was), the hint names a cluster taken, and fsck.fat
// finds nothing it did not find before. In every write mode.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "fat_engine_helpers.h"
#include "fat_images.h"
#include "file_helpers.h"

namespace {

using namespace mlogtest;
namespace fs = std::filesystem;
using dos::fat::Transaction;
using dos::fat::Volume;

// The image's own bytes before its second cluster (boot sector, FSInfo,
// the FAT copies, the root folder's first cluster), read and written here
// without the engine: the boot sector's fields, FAT32 entries in every
// copy, FSInfo. The rest of the image stays as it is, sparse.
class RawFat32 {
 public:
  explicit RawFat32(const fs::path& image) : path_(image), bytes_(512, '\0') {
    std::ifstream in(image, std::ios::binary);
    in.read(bytes_.data(), 512);
    reserved_ = u16(14);
    copies_ = static_cast<unsigned char>(bytes_[16]);
    sectorsPerFat_ = u32(36);
    fsInfo_ = u16(48) * 512;
    std::uint32_t dataSector = reserved_ + copies_ * sectorsPerFat_;
    lastCluster_ = (u32(32) - dataSector) / static_cast<unsigned char>(bytes_[13]) + 1;
    bytes_.resize((std::size_t{dataSector} + 1) * 512);
    in.seekg(0);
    in.read(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
    EXPECT_TRUE(in) << "read " << image;
  }
  void save() const {
    std::fstream out(path_, std::ios::binary | std::ios::in | std::ios::out);
    out.write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
    EXPECT_TRUE(out) << "write " << path_;
  }

  std::uint32_t lastCluster() const { return lastCluster_; }
  std::uint32_t entry(unsigned copy, std::uint32_t cluster) const {
    return u32(fatAt(copy) + std::size_t{cluster} * 4) & 0x0FFFFFFF;
  }
  void setEntry(std::uint32_t cluster, std::uint32_t value) {
    for (unsigned copy = 0; copy < copies_; ++copy) setEntryIn(copy, cluster, value);
  }
  void setEntryIn(unsigned copy, std::uint32_t cluster, std::uint32_t value) {
    put32(fatAt(copy) + std::size_t{cluster} * 4, value);
  }
  bool copiesEqual() const {
    for (unsigned copy = 1; copy < copies_; ++copy)
      if (bytes_.compare(fatAt(copy), fatBytes(), bytes_, fatAt(0), fatBytes()) != 0) return false;
    return true;
  }
  std::uint32_t countFree() const {
    std::uint32_t free = 0;
    for (std::uint32_t c = 2; c <= lastCluster_; ++c) free += entry(0, c) == 0;
    return free;
  }
  std::uint32_t freeCount() const { return u32(fsInfo_ + 488); }
  std::uint32_t hint() const { return u32(fsInfo_ + 492); }
  void setFreeCount(std::uint32_t count) { put32(fsInfo_ + 488, count); }
  void setHint(std::uint32_t hint) { put32(fsInfo_ + 492, hint); }
  // An entry in the first free slot of the root folder's first cluster.
  void addRootEntry(const char (&name)[12], std::uint32_t first, std::uint32_t size) {
    std::size_t root = (std::size_t{reserved_} + copies_ * sectorsPerFat_) * 512;  // cluster 2, one sector
    std::size_t slot = root;
    while (bytes_[slot] != 0) slot += 32;
    std::memset(&bytes_[slot], 0, 32);
    std::memcpy(&bytes_[slot], name, 11);
    bytes_[slot + 11] = 0x20;
    put16(slot + 20, first >> 16);
    put16(slot + 26, first & 0xFFFF);
    put32(slot + 28, size);
  }

 private:
  std::size_t fatBytes() const { return std::size_t{sectorsPerFat_} * 512; }
  std::size_t fatAt(unsigned copy) const { return (std::size_t{reserved_} + copy * sectorsPerFat_) * 512; }
  std::uint32_t u16(std::size_t at) const {
    return static_cast<unsigned char>(bytes_[at]) | static_cast<unsigned char>(bytes_[at + 1]) << 8;
  }
  std::uint32_t u32(std::size_t at) const { return u16(at) | u16(at + 2) << 16; }
  void put16(std::size_t at, std::uint32_t v) {
    bytes_[at] = static_cast<char>(v);
    bytes_[at + 1] = static_cast<char>(v >> 8);
  }
  void put32(std::size_t at, std::uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  }

  fs::path path_;
  std::string bytes_;
  std::uint32_t reserved_, copies_, sectorsPerFat_, fsInfo_, lastCluster_;
};

struct HintCase {
  const char* what;
  bool freeOnlyAtTheEnd;  // every cluster but the last 40 in use by one file
  std::uint32_t hint;     // 0: as mkfs.fat left it; else put there (last: the last cluster, etc.)
  enum { exact, unknown, offByFive } count;
};

constexpr std::uint32_t lastCluster = 0xFFFFFFF0, pastTheEnd = 0xFFFFFFF1;

// The problems fsck.fat finds, less those about the free count, which the
// case checks on its own.
std::string problemsApartFromTheCount(const fs::path& image) {
  std::istringstream lines(fsckProblems(image));
  std::string rest;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("Free cluster summary ", 0) != 0 && line != "  Auto-correcting." &&
        line != "Leaving filesystem unchanged." && !line.empty())
      rest += line + "\n";
  return rest;
}

class Fat32FreeClusters : public FatWriteModeTest {
 protected:
  Fat32FreeClusters() : FatWriteModeTest("fat32_free") {}
};

TEST_P(Fat32FreeClusters, FilesLandInFreeClustersWhateverTheHintSays) {
  const std::vector<HintCase> cases = {
      {"an empty image, mkfs.fat's hint", false, 0, HintCase::exact},
      {"free space at the end, the hint at the start", true, 2, HintCase::exact},
      {"free space at the end, the hint on the last cluster", true, lastCluster, HintCase::exact},
      {"the hint on a cluster in use", true, 1000, HintCase::exact},
      {"the hint past the last cluster", true, pastTheEnd, HintCase::exact},
      {"no hint", true, 0xFFFFFFFF, HintCase::exact},
      {"the hint on reserved cluster 1", true, 1, HintCase::exact},
      {"an unknown free count", true, 0xFFFFFFFF, HintCase::unknown},
      {"a free count that is wrong", true, 2, HintCase::offByFive},
  };
  for (const HintCase& c : cases) {
    SCOPED_TRACE(c.what);
    makeImage(image, 36000, {"-F", "32", "-s", "1"});  // sparse, made anew for each case
    std::uint32_t last = 0;
    {
      RawFat32 raw(image);
      last = raw.lastCluster();
      if (c.freeOnlyAtTheEnd) {
        for (std::uint32_t cl = 3; cl <= last - 40; ++cl) raw.setEntry(cl, cl == last - 40 ? 0x0FFFFFFF : cl + 1);
        raw.addRootEntry("FILL    DAT", 3, (last - 42) * 512);
        raw.setFreeCount(raw.countFree());
      }
      if (c.hint != 0) raw.setHint(c.hint == lastCluster ? last : c.hint == pastTheEnd ? last + 1 : c.hint);
      if (c.count == HintCase::unknown) raw.setFreeCount(0xFFFFFFFF);
      if (c.count == HintCase::offByFive) raw.setFreeCount(raw.countFree() + 5);
      raw.save();
    }
    const std::string before = problemsApartFromTheCount(image);
    ASSERT_EQ(before, "") << "the fixture is sound";

    // Three transactions: three files, one more, and one that takes the
    // last free clusters of the image with free space at the end.
    const std::vector<std::vector<std::pair<std::string, std::string>>> rounds = {
        {{"A.DAT", pattern(5000, 1)}, {"B.DAT", pattern(5000, 2)}, {"C.DAT", pattern(4000, 3)}},
        {{"D.DAT", pattern(4000, 4)}},
        {{"E.DAT", pattern(512 * 4, 5)}},
    };
    std::map<std::string, std::string> written;
    for (const auto& round : rounds) {
      const std::uint32_t freeBefore = RawFat32(image).countFree();
      {
        Volume volume = open();
        Transaction transaction(volume);
        for (const auto& [name, content] : round) transaction.writeFile({}, dosName(name), content, {});
        transaction.commit();
      }
      for (const auto& [name, content] : round) written[name] = content;
      RawFat32 raw(image);
      EXPECT_TRUE(raw.copiesEqual()) << "the FAT copies are one";
      EXPECT_LT(raw.countFree(), freeBefore);
      std::uint32_t real = raw.countFree();
      switch (c.count) {
        case HintCase::exact: EXPECT_EQ(raw.freeCount(), real); break;
        case HintCase::unknown: EXPECT_EQ(raw.freeCount(), 0xFFFFFFFFu); break;
        case HintCase::offByFive: EXPECT_EQ(raw.freeCount(), real + 5); break;
      }
      EXPECT_GE(raw.hint(), 2u);
      EXPECT_LE(raw.hint(), last);
      EXPECT_NE(raw.entry(0, raw.hint()), 0u) << "the hint names a cluster taken";
      EXPECT_EQ(problemsApartFromTheCount(image), before);
      for (const auto& [name, content] : written) EXPECT_TRUE(mtype(image, name) == content) << name;
    }
    if (c.freeOnlyAtTheEnd) {
      EXPECT_EQ(RawFat32(image).countFree(), 0u);
      EXPECT_EQ(fsckProblems(image) == "", c.count == HintCase::exact) << fsckProblems(image);
    }
  }
}

std::set<std::string> linesOf(const std::string& text) {
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line != "Leaving filesystem unchanged.") lines.insert(line);
  return lines;
}

// FAT copies that differ in pages of the FAT far apart, compared as a
// write reads them: where the write reaches the difference, every copy
// becomes the first (which is sound); where it never does, nothing there
// changes. Either way fsck.fat finds nothing it did not find before.
TEST_P(Fat32FreeClusters, CopiesThatDifferFarFromTheWriteOrWhereItAllocates) {
  struct Case {
    const char* what;
    unsigned copy;            // the copy that differs
    std::uint32_t fromEnd;    // its lost clusters begin this far before the last cluster (0: at 10)
    std::uint32_t hint;       // where the search begins: 0 as mkfs.fat left it, else this far from the last
    bool madeOne;             // every copy the first after the write
  };
  const std::vector<Case> cases = {
      {"the second copy, where no write reaches", 1, 400, 0, false},
      {"the first copy, where no write reaches", 0, 400, 0, false},
      {"the second copy, where the write allocates", 1, 3000, 3000, true},
      {"the first copy, where the write allocates", 0, 3000, 3000, true},
      {"the second copy, in the first page", 1, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    makeImage(image, 36000, {"-F", "32", "-s", "1"});
    {
      RawFat32 raw(image);
      const std::uint32_t last = raw.lastCluster();
      const std::uint32_t lost = c.fromEnd == 0 ? 10 : last - c.fromEnd;
      // Six, and six more a few sectors on in the same page of the FAT.
      for (std::uint32_t cl = lost; cl < lost + 6; ++cl) {
        raw.setEntryIn(c.copy, cl, 0x0FFFFFFF);
        raw.setEntryIn(c.copy, cl + 300, 0x0FFFFFFF);
      }
      if (c.hint != 0) raw.setHint(last - c.hint);
      raw.save();
    }
    const std::set<std::string> before = linesOf(fsckProblems(image));
    ASSERT_FALSE(before.empty()) << "the difference shows to fsck.fat";
    {
      Volume volume = open();
      Transaction transaction(volume);
      transaction.writeFile({}, dosName("A.DAT"), pattern(5000, 1), {});
      transaction.writeFile({}, dosName("B.DAT"), pattern(700, 2), {});
      transaction.commit();
    }
    for (const std::string& line : linesOf(fsckProblems(image))) EXPECT_TRUE(before.count(line)) << "new to fsck.fat: " << line;
    if (c.madeOne) {
      EXPECT_TRUE(RawFat32(image).copiesEqual());
    }
    EXPECT_TRUE(mtype(image, "A.DAT") == pattern(5000, 1));
    EXPECT_TRUE(mtype(image, "B.DAT") == pattern(700, 2));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryWriteMode, Fat32FreeClusters, everyWriteMode(), writeModeName);

}  // namespace
