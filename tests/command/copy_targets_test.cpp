// What COPY does with the target it is given: a read-only file there is
// kept byte for byte ("Access denied") on a folder drive, on C: and on a
// FAT image, and the copy goes on; a joined file takes no permission that
// a part or the file it replaces lacks; an unknown switch copies nothing;
// a folder named with no file part stands for its files; and each file a
// full root directory cannot take is named with its failure, the count
// holding only those copied.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "batch_runs.h"
#include "fat_images.h"
#include "file_helpers.h"
#include "temp_folder.h"

namespace command {
namespace {

namespace fs = std::filesystem;
using mlogtest::put;
using mlogtest::slurp;

mode_t modeOf(const fs::path& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
  return st.st_mode & 0777;
}

void setMode(const fs::path& file, mode_t mode) { ASSERT_EQ(::chmod(file.c_str(), mode), 0) << file; }

// COPY's count line: the number right-aligned in nine columns.
std::string copied(int count) {
  std::string number = std::to_string(count);
  return std::string(9 - number.size(), ' ') + number + " file(s) copied\r\n";
}

struct Places {
  fs::path c;      // C:'s current folder
  fs::path a;      // A:, a folder
  fs::path image;  // B:, a FAT image
};

struct Case {
  std::string name;
  std::function<void(const Places&)> setUp;
  std::string line;
  std::string screen;
  int errorLevel;
  std::function<void(const Places&)> check;
};

// 226 files for a 1.44 MB diskette's root, which holds 224 entries.
const int manyFiles = 226;
std::string manyName(int i) { return "F" + std::to_string(1000 + i) + ".DAT"; }

// Every name as COPY shows it, then the two that found no room, each named
// again with DOS COPY's words for a file it could not make, then the count.
std::string fullRootScreen() {
  std::string names;
  for (int i = 1; i <= manyFiles; ++i) names += "MANY\\" + manyName(i) + "\r\n";
  for (int i = 225; i <= manyFiles; ++i) names += "MANY\\" + manyName(i) + "\r\nFile creation error\r\n";
  return names + copied(224);
}

TEST(CopyTargets, ReadOnlyJoinedSwitchesEmptyNamesAndFullRoots) {
  const std::vector<Case> cases = {
      {"a read-only file on a folder diskette is kept, the next one copied",
       [](const Places& p) {
         put(p.c / "mntdata/CAR.DAT", "new car");
         put(p.c / "mntdata/LOG.DAT", "new log");
         put(p.a / "mntdata/LOG.DAT", "old log");
         setMode(p.a / "mntdata/LOG.DAT", 0444);
       },
       "copy mntdata\\*.* a:\\mntdata", {"MNTDATA\\CAR.DAT\r\nMNTDATA\\LOG.DAT\r\nAccess denied\r\n" + copied(1)}, 1,
       [](const Places& p) {
         EXPECT_EQ(slurp(p.a / "mntdata/LOG.DAT"), "old log");
         EXPECT_EQ(modeOf(p.a / "mntdata/LOG.DAT"), 0444u);
         EXPECT_EQ(slurp(p.a / "mntdata/CAR.DAT"), "new car");
       }},
      {"a read-only file on C: is kept by a restore, whatever the group and others may do",
       [](const Places& p) {
         put(p.a / "mntdata/LOG.DAT", "diskette log");
         put(p.c / "mntdata/LOG.DAT", "local log");
         setMode(p.c / "mntdata/LOG.DAT", 0466);
       },
       "copy a:\\mntdata\\LOG.DAT mntdata", {"Access denied\r\n" + copied(0)}, 1,
       [](const Places& p) {
         EXPECT_EQ(slurp(p.c / "mntdata/LOG.DAT"), "local log");
         EXPECT_EQ(modeOf(p.c / "mntdata/LOG.DAT"), 0466u);
       }},
      {"a joined copy onto a read-only file is refused",
       [](const Places& p) {
         put(p.c / "A.TXT", "a");
         put(p.c / "B.TXT", "b");
         put(p.c / "OUT.TXT", "kept");
         setMode(p.c / "OUT.TXT", 0444);
       },
       "copy a.txt+b.txt out.txt", {"A.TXT\r\nB.TXT\r\nAccess denied\r\n" + copied(0)}, 1,
       [](const Places& p) { EXPECT_EQ(slurp(p.c / "OUT.TXT"), "kept"); }},
      {"a file with the read-only attribute on a FAT image is kept, the next one copied",
       [](const Places& p) {
         put(p.c / "mntdata/CAR.DAT", "new car");
         put(p.c / "mntdata/LOG.DAT", "new log");
         put(p.c / "old/LOG.DAT", "old log");
         mlogtest::mtools({"mmd", "-i", p.image.string(), "::MNTDATA"});
         mlogtest::mcopyIn(p.image, p.c / "old/LOG.DAT", "MNTDATA/LOG.DAT");
         mlogtest::mtools({"mattrib", "-i", p.image.string(), "+r", "::MNTDATA/LOG.DAT"});
       },
       "copy mntdata\\*.* b:\\mntdata", {"MNTDATA\\CAR.DAT\r\nMNTDATA\\LOG.DAT\r\nAccess denied\r\n" + copied(1)}, 1,
       [](const Places& p) {
         EXPECT_EQ(mlogtest::mtype(p.image, "MNTDATA/LOG.DAT"), "old log");
         EXPECT_EQ(mlogtest::mtype(p.image, "MNTDATA/CAR.DAT"), "new car");
       }},
      {"a joined copy takes no permission a part lacks",
       [](const Places& p) {
         put(p.c / "PUBLIC.TXT", "public ");
         put(p.c / "PRIVATE.TXT", "private");
         setMode(p.c / "PUBLIC.TXT", 0644);
         setMode(p.c / "PRIVATE.TXT", 0600);
       },
       "copy public.txt+private.txt joined.txt", {"PUBLIC.TXT\r\nPRIVATE.TXT\r\n" + copied(1)}, 0,
       [](const Places& p) {
         EXPECT_EQ(slurp(p.c / "joined.txt"), "public private\x1a");
         EXPECT_EQ(modeOf(p.c / "joined.txt") & ~0600u, 0u);
       }},
      {"a joined copy takes no permission the file it replaces lacks",
       [](const Places& p) {
         put(p.c / "A.TXT", "a");
         put(p.c / "B.TXT", "b");
         put(p.c / "OUT.TXT", "old");
         setMode(p.c / "A.TXT", 0666);
         setMode(p.c / "B.TXT", 0664);
         setMode(p.c / "OUT.TXT", 0640);
       },
       "copy a.txt+b.txt out.txt", {"A.TXT\r\nB.TXT\r\n" + copied(1)}, 0,
       [](const Places& p) {
         EXPECT_EQ(slurp(p.c / "OUT.TXT"), "ab\x1a");
         EXPECT_EQ(modeOf(p.c / "OUT.TXT"), 0640u);
       }},
      {"an unknown switch alone copies nothing",
       [](const Places& p) { put(p.c / "mntdata/LOG.DAT", "log"); },
       "copy mntdata\\/ a:\\", {"Invalid switch - /\r\n"}, 1,
       [](const Places& p) { EXPECT_TRUE(mlogtest::namesIn(p.a).empty()); }},
      {"an unknown switch after a name copies nothing",
       [](const Places& p) { put(p.c / "mntdata/LOG.DAT", "log"); },
       "copy mntdata\\LOG.DAT/X a:\\", {"Invalid switch - /X\r\n"}, 1,
       [](const Places& p) { EXPECT_TRUE(mlogtest::namesIn(p.a).empty()); }},
      {"/V and /B are switches COPY knows",
       [](const Places& p) { put(p.c / "mntdata/LOG.DAT", "log\x1atail"); },
       "copy /v mntdata\\LOG.DAT/B a:\\", {copied(1)}, 0,
       [](const Places& p) { EXPECT_EQ(slurp(p.a / "LOG.DAT"), "log\x1atail"); }},
      {"a folder with no file part stands for all its files",
       [](const Places& p) {
         put(p.c / "mntdata/CAR.DAT", "car");
         put(p.c / "mntdata/LOG.DAT", "log");
         fs::create_directories(p.a / "mntdata");
       },
       "copy mntdata\\ a:\\mntdata", {"MNTDATA\\CAR.DAT\r\nMNTDATA\\LOG.DAT\r\n" + copied(2)}, 0,
       [](const Places& p) {
         EXPECT_EQ(mlogtest::namesIn(p.a / "mntdata"), (std::vector<std::string>{"CAR.DAT", "LOG.DAT"}));
       }},
      {"each file a full root directory cannot take is named with its failure, and not counted",
       [](const Places& p) {
         for (int i = 1; i <= manyFiles; ++i) put(p.c / "many" / manyName(i), manyName(i));
       },
       "copy many\\*.* b:\\", fullRootScreen(), 1,
       [](const Places& p) {
         EXPECT_EQ(mlogtest::mtype(p.image, manyName(224)), manyName(224));
         EXPECT_EQ(mlogtest::fsckProblems(p.image), "");
       }},
  };
  const mlogtest::TempFolder dir("copy_targets");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.clear();
    const Places places{dir / "c", dir / "a", dir / "b.img"};
    fs::create_directories(places.c);
    fs::create_directories(places.a);
    mlogtest::makeImage(places.image, 1440);
    c.setUp(places);
    mlogtest::BatchRun run = mlogtest::runBatchLine(dos::DriveMap(places.a, places.image, places.c, dir), c.line);
    EXPECT_EQ(run.screen, c.screen);
    EXPECT_EQ(run.errorLevel, c.errorLevel);
    c.check(places);
    EXPECT_TRUE(mlogtest::temporaryFilesIn(places.c / "mntdata").empty());
  }
}

}  // namespace
}  // namespace command
