// A write never makes an image worse, with fsck.fat as the judge: on an
// image whose FAT copies differ it builds on the first sound copy (the
// first entry holding the media mark, every chain whole) and makes the
// others that one, or refuses with 57 when no copy is sound, leaving the
// image as it was. After the write fsck.fat finds nothing it did not find
// before. In every write mode.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>

#include "fat12_image.h"
#include "fat_engine_helpers.h"
#include "fat_images.h"
#include "file_helpers.h"

namespace {

using namespace mlogtest;
namespace fs = std::filesystem;
using dos::fat::Transaction;
using dos::fat::Volume;
using dos::fat::WriteMode;

std::set<std::string> linesOf(const std::string& text) {
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line != "Leaving filesystem unchanged." && !line.empty()) lines.insert(line);
  return lines;
}

struct Case {
  const char* what;
  std::function<void(Fat12Image&)> damage;
  bool refused;  // no sound copy: 57
};

TEST(FatCopies, AWriteBuildsOnASoundCopyOrRefuses) {
  TempFolder dir{"fat_copies"};
  fs::path pristine = dir / "pristine.img", image = dir / "disk.img";
  makeImage(pristine, 1440);
  put(dir / "a", pattern(5000, 1));
  put(dir / "b", pattern(700, 2));
  mcopyIn(pristine, dir / "a", "A.DAT");
  mcopyIn(pristine, dir / "b", "B.DAT");
  const Fat12Image sound{slurp(pristine)};
  const std::uint32_t a = sound.firstCluster("A       DAT");
  constexpr std::uint32_t mediaEntryCleared = 0x0F0;  // the media byte without the bits above it

  const std::vector<Case> cases = {
      {"the first copy's media entry cleared", [](Fat12Image& i) { i.setFatCopy(0, 0, mediaEntryCleared); }, false},
      {"the second copy's media entry cleared", [](Fat12Image& i) { i.setFatCopy(1, 0, mediaEntryCleared); }, false},
      {"the first copy breaks A.DAT's chain", [&](Fat12Image& i) { i.setFatCopy(0, a + 1, 0); }, false},
      {"the second copy breaks A.DAT's chain", [&](Fat12Image& i) { i.setFatCopy(1, a + 1, 0); }, false},
      {"the first copy has a lost cluster", [](Fat12Image& i) { i.setFatCopy(0, 2000, 0xFFF); }, false},
      {"both media entries cleared",
       [](Fat12Image& i) {
         i.setFatCopy(0, 0, mediaEntryCleared);
         i.setFatCopy(1, 0, mediaEntryCleared);
         i.setFatCopy(1, 2000, 0xFFF);
       },
       true},
      {"each copy breaks another chain",
       [&](Fat12Image& i) {
         i.setFatCopy(0, a + 1, 0);
         i.setFatCopy(1, a + 2, 0);
       },
       true},
  };
  for (WriteMode mode : {WriteMode::replaceImage, WriteMode::inPlace, WriteMode::journaled}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", " + writeModeName({mode, 0}));
      Fat12Image damaged = sound;
      c.damage(damaged);
      put(image, damaged.bytes);
      std::set<std::string> before = linesOf(fsckProblems(image));
      ASSERT_FALSE(before.empty()) << "the damage shows to fsck.fat";
      int error = dosErrorOf([&] {
        Volume volume(image, forWriting(mode));
        Transaction transaction(volume);
        transaction.writeFile({}, dosName("NEW.DAT"), pattern(9000, 3), {});
        transaction.commit();
      });
      if (c.refused) {
        EXPECT_EQ(error, dos::dos_error::deviceIoError);
        EXPECT_TRUE(slurp(image) == damaged.bytes) << "a refused write changed the image";
        continue;
      }
      ASSERT_EQ(error, 0);
      for (const std::string& line : linesOf(fsckProblems(image)))
        EXPECT_TRUE(before.count(line)) << "new to fsck.fat: " << line;
      EXPECT_TRUE(readAll(Volume(image), {}, "A.DAT") == pattern(5000, 1));
      EXPECT_TRUE(readAll(Volume(image), {}, "B.DAT") == pattern(700, 2));
      EXPECT_TRUE(readAll(Volume(image), {}, "NEW.DAT") == pattern(9000, 3));
    }
  }
}

}  // namespace
