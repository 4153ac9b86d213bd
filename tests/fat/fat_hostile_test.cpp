// The medium is untrusted: FAT chains that loop, end early, meet a free or
// bad cluster or point past the end, sizes that lie, folders that loop.
// Each is DosError 57 (the diskette cannot be read), never a crash, a hang
// or a read outside the image, and a write into a broken folder leaves the
// image as it was.
#include <gtest/gtest.h>

#include <functional>

#include "fat12_image.h"
#include "fat_engine_helpers.h"
#include "fat_error.h"
#include "fat_images.h"
#include "file_helpers.h"

namespace {

using namespace mlogtest;
namespace fs = std::filesystem;
using dos::fat::Transaction;
using dos::fat::Volume;

struct Damage {
  const char* what;
  std::function<void(Fat12Image&)> apply;
  bool breaksFile, breaksFolder;
  bool breaksVolume = false;  // readable, but not to be written
};

class FatHostile : public ::testing::Test {
 protected:
  TempFolder dir{"fat_hostile"};
  fs::path image = dir / "disk.img";
  // FILE.DAT of three clusters in the root, SUB with IN.DAT.
  void SetUp() override {
    makeImage(image, 1440);
    put(dir / "file.dat", pattern(1500, 1));
    put(dir / "in.dat", pattern(700, 2));
    mcopyIn(image, dir / "file.dat", "FILE.DAT");
    mtools({"mmd", "-i", image.string(), "::SUB"});
    mcopyIn(image, dir / "in.dat", "SUB/IN.DAT");
  }
};

TEST_F(FatHostile, BrokenStructuresAreUnreadableNeverACrash) {
  const std::string file = "FILE    DAT", sub = "SUB        ";
  const Damage damages[] = {
      {"file chain loops back", [&](Fat12Image& m) { m.setFat(m.firstCluster(file) + 1, m.firstCluster(file)); }, true, false},
      {"file chain loops on itself", [&](Fat12Image& m) { m.setFat(m.firstCluster(file), m.firstCluster(file)); }, true, false},
      {"file chain points past the end", [&](Fat12Image& m) { m.setFat(m.firstCluster(file), 0xFF0); }, true, false},
      {"file chain meets a free cluster", [&](Fat12Image& m) { m.setFat(m.firstCluster(file) + 1, 0); }, true, false},
      {"file chain meets a bad cluster", [&](Fat12Image& m) { m.setFat(m.firstCluster(file), 0xFF7); }, true, false},
      {"file chain meets cluster 1", [&](Fat12Image& m) { m.setFat(m.firstCluster(file), 1); }, true, false},
      {"file size larger than its chain", [&](Fat12Image& m) { m.set16(m.entryOf(file) + 28, 60000); }, true, false},
      {"file size of 4 GiB", [&](Fat12Image& m) { m.set16(m.entryOf(file) + 30, 0xFFFF); }, true, false},
      {"file starts at cluster 0", [&](Fat12Image& m) { m.set16(m.entryOf(file) + 26, 0); }, true, false},
      {"file starts past the end", [&](Fat12Image& m) { m.set16(m.entryOf(file) + 26, 4000); }, true, false},
      {"folder chain loops", [&](Fat12Image& m) { m.setFat(m.firstCluster(sub), m.firstCluster(sub)); }, false, true},
      {"folder chain meets a free cluster", [&](Fat12Image& m) { m.setFat(m.firstCluster(sub), 0); }, false, true},
      {"folder starts at cluster 0", [&](Fat12Image& m) { m.set16(m.entryOf(sub) + 26, 0); }, false, true},
      {"folder starts past the end", [&](Fat12Image& m) { m.set16(m.entryOf(sub) + 26, 0xFFF); }, false, true},
      {"two files share a cluster",
       [&](Fat12Image& m) { m.setFat(m.firstCluster(file) + 2, m.firstCluster(sub)); }, false, false, true},
  };
  const std::string intact = slurp(image);
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    Fat12Image medium{intact};
    damage.apply(medium);
    put(image, medium.bytes);
    Volume volume(image, forWriting());
    EXPECT_EQ(dosErrorOf([&] { readAll(volume, {}, "FILE.DAT"); }), damage.breaksFile ? dos::dos_error::deviceIoError : 0);
    EXPECT_EQ(dosErrorOf([&] { volume.list(folderPath({"SUB"})); }), damage.breaksFolder ? dos::dos_error::deviceIoError : 0);
    EXPECT_EQ(dosErrorOf([&] {
                Transaction transaction(volume);
                transaction.writeFile(folderPath({"SUB"}), dosName("NEW.DAT"), "new", {});
                transaction.writeFile({}, dosName("FILE.DAT"), "replaced", {});
                transaction.commit();
              }),
              damage.breaksFile || damage.breaksFolder || damage.breaksVolume ? dos::dos_error::deviceIoError : 0);
    if (damage.breaksFile || damage.breaksFolder || damage.breaksVolume) {
      EXPECT_TRUE(slurp(image) == medium.bytes) << "the image was written";
    }
  }
}

// Names DOS cannot see (blanks, control bytes, path separators) are kept
// but not listed, found or read; ASCII's small letters stored show as
// capitals, the code page's letters as they are stored, and a first byte
// 05h stands for E5h.
TEST_F(FatHostile, NamesDosCannotSeeAreNeitherListedNorFound) {
  Fat12Image medium{slurp(image)};
  std::size_t at = medium.entryOf("FILE    DAT");
  const std::pair<const char*, const char*> stored[] = {
      {"A/B     DAT", nullptr}, {"..\\X    DAT", nullptr}, {"A B     DAT", nullptr}, {"\x05" "BC     DAT", "\xE5" "BC.DAT"},
      {"TAB\t    DAT", nullptr}, {"file    dat", "FILE.DAT"}, {"caf\x82    dat", "CAF\x82.DAT"},
  };
  for (const auto& [name, seen] : stored) {
    SCOPED_TRACE(name);
    medium.bytes.replace(at, 11, name);
    put(image, medium.bytes);
    Volume volume(image);
    std::vector<std::string> listed;
    for (const dos::fat::Entry& e : volume.list({})) listed.push_back(e.name.base + "." + e.name.ext);
    std::vector<std::string> expected = {"SUB."};
    if (seen) expected.insert(expected.begin(), seen);
    EXPECT_EQ(listed, expected);
    if (seen) {
      EXPECT_TRUE(volume.find({}, *dos::parseDosName(seen))) << "found by the name it is listed under";
    }
  }
}

}  // namespace
