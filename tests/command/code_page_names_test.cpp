// Names with code page 437's letters through mlogarch's scripts, run by the
// real mlogcmd: host names in UTF-8 go onto the diskette (a host folder or
// a FAT image made by mkfs.fat) and come back by their DOS names, found by
// wildcards and by IF EXIST typed as DOS folds it; a host name with a character
// outside the code page stays where it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fat_images.h"
#include "file_helpers.h"
#include "script_workspace.h"

namespace {

namespace fs = std::filesystem;
using mlogtest::put;
using mlogtest::slurp;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Medium { const char* what; bool image; };
const Medium media[] = {{"a host folder", false}, {"an image", true}};

struct CodePageNames : mlogtest::ScriptWorkspace {
  CodePageNames() : ScriptWorkspace("code_page_names") {}

  // A fresh workspace whose drive A is `medium`: the diskette folder, or
  // an empty 1.44 MB image made by mkfs.fat.
  fs::path freshDrive(const Medium& medium) {
    TearDown();
    SetUp();
    if (!medium.image) return diskette;
    mlogtest::makeImage(image, 1440);
    return image;
  }

  fs::path image = dir / "diskette.img";
};

TEST_F(CodePageNames, BackupAndRestoreKeepTheNameOnAFolderAndOnAnImage) {
  // Host names in UTF-8; their 8.3 entries on the image in code page 437,
  // written as DOS folds them: e acute 82h and u acute A3h, whose capitals
  // DOS's table for this code page lacks, to E and U; n tilde A4h to A5h;
  // sharp s E1h stays. A host folder keeps the host's names.
  struct Name { std::string host, stored, restoredFromImage; };
  const std::vector<Name> names = {
      {"CAF\xC3\xA9.DAT", "CAFE    DAT", "CAFE.DAT"},
      {"\xC3\xB1" "and\xC3\xBA.dat", "\xA5" "ANDU   DAT", "\xC3\x91" "ANDU.DAT"},
      {"STRA\xC3\x9F" "E.DAT", "STRA\xE1" "E  DAT", "STRA\xC3\x9F" "E.DAT"},
  };
  const std::string outside = "c\xC5\x93ur.dat";  // oe ligature: not in the code page
  for (const Medium& medium : media) {
    SCOPED_TRACE(medium.what);
    const fs::path target = freshDrive(medium);
    const fs::path local = data / "mntdata";
    for (const Name& n : names) put(local / n.host, "content of " + n.host);
    put(local / outside, "stays");

    auto backup = runScript("mlogback.bat a *.*", {.medium = target});
    ASSERT_FALSE(backup.timedOut);
    EXPECT_TRUE(contains(backup.out, "3 file(s) copied")) << backup.out;
    if (medium.image) {
      EXPECT_EQ(mlogtest::fsckProblems(image), "");
      std::string raw = slurp(image);
      for (const Name& n : names) EXPECT_NE(raw.find(n.stored), std::string::npos) << n.host;
    } else {
      std::vector<std::string> expected;
      for (const Name& n : names) expected.push_back(n.host);
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(mlogtest::namesIn(diskette / "mntdata"), expected);
    }

    // Found by IF EXIST typed in code page 437, small or as DOS folds it;
    // E acute is not e acute to DOS.
    for (const std::string typed : {"caf\x82.dat", "CAFE.DAT", "\xA4" "and\xA3.dat", "\xA5" "ANDU.DAT"}) {
      auto found = runScript("if exist a:\\mntdata\\" + typed + " echo found", {.medium = target});
      EXPECT_TRUE(contains(found.out, "found")) << typed << ": " << found.out;
    }
    auto missed = runScript("if exist a:\\mntdata\\CAF\x90.DAT echo found", {.medium = target});
    EXPECT_FALSE(contains(missed.out, "found")) << missed.out;

    fs::remove_all(local);
    fs::create_directories(local);
    auto restore = runScript("mlogrest.bat a *.*", {.medium = target, .keys = " "});
    ASSERT_FALSE(restore.timedOut);
    EXPECT_TRUE(contains(restore.out, "3 file(s) copied")) << restore.out;
    std::vector<std::string> restored;
    for (const Name& n : names) {
      const std::string back = medium.image ? n.restoredFromImage : n.host;
      EXPECT_EQ(slurp(local / back), "content of " + n.host) << back;
      restored.push_back(back);
    }
    std::sort(restored.begin(), restored.end());
    EXPECT_EQ(mlogtest::namesIn(local), restored);
  }
}

TEST_F(CodePageNames, TypedNamesAreFoldedAsDosFoldsThemForMdAndCopy) {
  // a circumflex and e acute typed small: DOS makes PATE\CAFE.DAT of them,
  // and a grave is the same A, so its folder is the one already made.
  for (const Medium& medium : media) {
    SCOPED_TRACE(medium.what);
    const fs::path target = freshDrive(medium);
    put(data / "log.dat", "the log");

    auto made = runScript("md a:\\p\x83te", {.medium = target});
    EXPECT_FALSE(contains(made.out, "Unable")) << made.out;
    auto again = runScript("md a:\\P\x85TE", {.medium = target});
    EXPECT_TRUE(contains(again.out, "Unable to create directory")) << again.out;
    auto copied = runScript("copy log.dat a:\\p\x83te\\caf\x82.dat", {.medium = target});
    EXPECT_TRUE(contains(copied.out, "1 file(s) copied")) << copied.out;
    for (const std::string typed : {"PATE\\CAFE.DAT", "p\x83te\\caf\x8A.dat", "P\xA0TE\\CAF?.DAT"}) {
      auto found = runScript("if exist a:\\" + typed + " echo found", {.medium = target});
      EXPECT_TRUE(contains(found.out, "found")) << typed << ": " << found.out;
    }
    auto missed = runScript("if exist a:\\PATE\\CAF\x90.DAT echo found", {.medium = target});
    EXPECT_FALSE(contains(missed.out, "found")) << "E acute is no E to DOS: " << missed.out;
    if (medium.image) {
      EXPECT_EQ(mlogtest::fsckProblems(image), "");
      const std::string raw = slurp(image);
      EXPECT_NE(raw.find("PATE       \x10"), std::string::npos) << "the folder's entry";
      EXPECT_NE(raw.find("CAFE    DAT"), std::string::npos) << "the file's entry";
    } else {
      // A host folder keeps a new name as it was typed, in UTF-8.
      EXPECT_EQ(slurp(diskette / "p\xC3\xA2te" / "caf\xC3\xA9.dat"), "the log");
      EXPECT_EQ(mlogtest::namesIn(diskette), std::vector<std::string>{"p\xC3\xA2te"});
    }
  }
}

}  // namespace
