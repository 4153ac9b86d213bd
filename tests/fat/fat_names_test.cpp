// Names with the code page's letters 80h-FFh on a medium: written as DOS
// folds them (its upper-case table), found in either case and by
// wildcards, E5h first kept as 05h in the directory (E5h marks a deleted
// entry). The image is made by
// mkfs.fat and checked by fsck.fat; the directory's bytes are read raw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fat_engine_helpers.h"
#include "fat_images.h"
#include "file_helpers.h"

namespace {

using namespace mlogtest;
using dos::fat::Transaction;
using dos::fat::Volume;

TEST(FatNames, NamesWithTheCodePagesLettersAreWrittenFoundAndMatched) {
  TempFolder dir{"fat_names"};
  std::filesystem::path image = dir / "disk.img";
  makeImage(image, 1440);
  struct Case { const char* what; std::string written, stored, lookedUp; };
  const std::vector<Case> cases = {
      {"e acute folds to E", "caf\x82.dat", std::string("CAFE    DAT"), "CAF\x82.DAT"},
      {"u dieresis in the extension", "log.\x81", std::string("LOG        \x9A").substr(0, 8) + "\x9A  ", "log.\x9A"},
      {"a circumflex loses its accent", "p\x83t\x82", std::string("PATE       "), "P\x83T\x82"},
      {"E acute stays", "CAF\x90.\x8E", std::string("CAF\x90    \x8E  "), "caf\x90.\x84"},
      {"E5h first is stored as 05h", "\xE5" "ta", std::string("\x05TA        ").substr(0, 11), "\xE5" "TA"},
  };
  {
    Volume volume(image, forWriting());
    Transaction transaction(volume);
    for (const Case& c : cases) transaction.writeFile({}, dosName(c.written), c.what, {});
    transaction.commit();
  }
  EXPECT_EQ(fsckProblems(image), "");
  std::string raw = slurp(image);
  Volume volume(image);
  std::vector<dos::fat::Entry> listed = volume.list({});
  for (const Case& c : cases) {
    EXPECT_NE(raw.find(c.stored), std::string::npos) << c.what;
    EXPECT_EQ(readAll(volume, {}, c.lookedUp), c.what) << c.what;
    auto pattern = dos::parseDosName("*." + dosName(c.written).ext, true);
    bool matched = false;
    for (const dos::fat::Entry& e : listed) matched = matched || (e.name == dosName(c.written) && dos::matchesPattern(e.name, *pattern));
    EXPECT_TRUE(matched) << c.what << ": listed under its name and matched by a wildcard";
  }
}

}  // namespace
