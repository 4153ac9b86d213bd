// mlogcmd killed (SIGKILL) during a COPY onto a FAT image, at every point
// where it changes something: strace stops it right before each of those
// system calls in turn (the file creations, writes, truncations, copies,
// flushes, renames and removals). Replaced whole, the image is then sound
// to fsck.fat; written in place (an image with a second name, as a block
// device is written) fsck.fat finds at most unused clusters or FAT copies
// that differ. Either way every file is its old copy or its new one whole
// (in place, one that fits only in place of its old copy may be found
// empty), and the next COPY makes the new ones and leaves no copy of the
// image behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <functional>
#include <map>
#include <sstream>

#include "fat_images.h"
#include "file_helpers.h"
#include "run_program.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using mlogtest::put;

using Files = std::map<std::string, std::string>;  // name in MNTDATA -> content

const char* const changingCalls[] = {"openat",    "pwrite64",  "write",    "ftruncate", "copy_file_range",
                                     "fallocate", "fsync",     "fdatasync", "renameat", "renameat2",
                                     "unlink",    "unlinkat"};

class ImageCopyKilled : public ::testing::Test {
 protected:
  mlogtest::TempFolder dir{"image_copy_killed"};
  fs::path data = dir / "data", image = dir / "diskette.img", pristine = dir / "pristine.img";

  void SetUp() override {
    ::unsetenv("MLOG_DRIVE_B");
    if (mlogtest::runTool({"strace", "-o", "/dev/null", "true"}).exitCode != 0)
      GTEST_SKIP() << "strace cannot trace here";
  }

  // mlogcmd's COPY of the data files onto the image, under strace; with a
  // call named, killed right before its invocation number `at`.
  mlogtest::ProgramRun copy(const std::string& call = {}, int at = 0, const fs::path& trace = "/dev/null") {
    std::string calls;
    for (const char* name : changingCalls) calls += (calls.empty() ? "" : ",") + std::string(name);
    std::vector<std::string> args = {"-f", "-qq", "-o", trace.string(), "-e", "trace=" + calls};
    if (!call.empty()) args.push_back("-e");
    if (!call.empty()) args.push_back("inject=" + call + ":signal=KILL:when=" + std::to_string(at));
    args.insert(args.end(), {MLOGCMD_PATH, "/C", "COPY MNTDATA\\*.* A:\\MNTDATA"});
    return mlogtest::runProgram("/usr/bin/strace", args,
                                {.folder = data,
                                 // LeakSanitizer cannot stop a process that strace traces.
                                 .env = {{"MLOG_DRIVE_A", image.string()}, {"ASAN_OPTIONS", "detect_leaks=0"}}},
                                std::chrono::seconds(30));
  }

  // How often a whole COPY makes each of the calls.
  std::map<std::string, int> callCounts() {
    fs::path trace = dir / "trace.txt";
    mlogtest::ProgramRun run = copy({}, 0, trace);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    std::map<std::string, int> counts;
    std::istringstream lines(mlogtest::slurp(trace));
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string pid, call;
      words >> pid >> call;
      call = call.substr(0, call.find('('));
      if (!call.empty()) ++counts[call];
    }
    return counts;
  }

  Files filesOn(const fs::path& medium, const Files& names) {
    Files files;
    for (const std::string& name : mlogtest::mdirNames(medium, "MNTDATA"))
      if (names.count(name)) files[name] = mlogtest::mtype(medium, "MNTDATA/" + name);
    return files;
  }

  struct Scenario {
    std::string name;
    Files old, fresh;           // on the diskette; in the data folder
    std::size_t room = SIZE_MAX;  // bytes a filler leaves free, if any
    bool inPlace = false;         // the image has a second name
  };

  void killEverywhere(const Scenario& s) {
    mlogtest::makeImage(pristine, 1440);
    mlogtest::mtools({"mmd", "-i", pristine.string(), "::MNTDATA"});
    for (const auto& [name, content] : s.old) {
      put(dir / "old" / name, content);
      mlogtest::mcopyIn(pristine, dir / "old" / name, "MNTDATA/" + name);
    }
    if (s.room != SIZE_MAX) {
      put(dir / "filler", std::string(mlogtest::mdirFreeBytes(pristine) - s.room, 'f'));
      mlogtest::mcopyIn(pristine, dir / "filler", "FILLER");
    }
    for (const auto& [name, content] : s.fresh) put(data / "mntdata" / name, content);
    auto fresh = [&] {
      fs::remove(dir / "second-name.img");
      fs::copy_file(pristine, image, fs::copy_options::overwrite_existing);
      if (s.inPlace) fs::create_hard_link(image, dir / "second-name.img");
    };
    Files all = s.old;
    for (const auto& [name, content] : s.fresh) all[name] = content;

    fresh();
    std::map<std::string, int> counts = callCounts();
    ASSERT_GE(counts["fsync"] + counts["fdatasync"], 1) << "a COPY that flushes nothing";
    ASSERT_EQ(filesOn(image, all), all) << "the COPY run whole did not copy";
    int points = 0;
    for (const auto& [call, count] : counts) {
      for (int at = 1; at <= count; ++at) {
        SCOPED_TRACE(s.name + ": killed before " + call + " number " + std::to_string(at) + " of " +
                     std::to_string(count));
        fresh();
        mlogtest::ProgramRun run = copy(call, at);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 128 + SIGKILL) << run.out << run.err;
        ++points;
        // mlogcmd itself reads every old file back (behind the journal its
        // look at the drive first finishes or drops what the kill left).
        fs::path restored = dir / "restored";
        fs::remove_all(restored);
        fs::create_directories(restored);
        mlogtest::ProgramRun restore = mlogtest::runProgram(
            MLOGCMD_PATH, {"/C", "COPY A:\\MNTDATA\\*.* RESTORED"},
            {.folder = dir, .env = {{"MLOG_DRIVE_A", image.string()}}}, std::chrono::seconds(30));
        EXPECT_EQ(restore.exitCode, 0) << restore.out << restore.err;
        for (const auto& [name, content] : s.old) {
          std::string back = fs::exists(restored / name) ? mlogtest::slurp(restored / name) : "(not restored)";
          bool renewed = s.fresh.count(name) && s.fresh.at(name) == back;
          EXPECT_TRUE(back == content || renewed || (s.inPlace && s.room == 0 && back.empty()))
              << name << " read back by mlogcmd: " << back.size() << " bytes";
        }
        std::string problems = mlogtest::fsckProblems(image);
        if (s.inPlace)
          EXPECT_TRUE(mlogtest::onlyCrashLeftovers(problems)) << problems;
        else
          EXPECT_EQ(problems, "");
        Files now = filesOn(image, all);
        for (const auto& [name, content] : s.old) EXPECT_TRUE(now.count(name)) << name << " was lost";
        for (const auto& [name, content] : now) {
          bool old = s.old.count(name) && s.old.at(name) == content;
          bool emptiedForRoom = s.inPlace && s.room == 0 && content.empty();
          bool renewed = s.fresh.count(name) && s.fresh.at(name) == content;
          EXPECT_TRUE(old || renewed || emptiedForRoom) << name << " is torn";
        }
        // Behind the journal a kill takes back all of a commit or none: a
        // COPY with room for all is one commit.
        if (!s.inPlace && s.room == SIZE_MAX) {
          EXPECT_TRUE(now == s.old || now == all) << "the commit was torn";
        }
        if (HasFailure()) return;
      }
    }
    EXPECT_GT(points, 10);
    // The next COPY goes through, and sweeps the copies the killed ones left.
    EXPECT_EQ(copy().exitCode, 0);
    EXPECT_EQ(filesOn(image, all), all);
    EXPECT_EQ(mlogtest::temporaryFilesIn(dir), std::vector<std::string>{}) << "a copy of the image stayed";
  }
};

std::string bytes(std::size_t size, char fill) { return std::string(size, fill); }

TEST_F(ImageCopyKilled, ReplacedWholeTheImageIsSoundAndEveryFileOldOrNew) {
  killEverywhere({"an image replaced whole",
                  {{"A.DAT", bytes(3000, 'a')}, {"B.DAT", bytes(70000, 'b')}},
                  {{"A.DAT", bytes(5000, 'A')}, {"B.DAT", bytes(90000, 'B')}, {"C.DAT", bytes(1, 'C')},
                   {"D.DAT", bytes(20000, 'D')}}});
}

// Three files backed up a second time onto a full diskette go in one
// after another, each making room for the next.
TEST_F(ImageCopyKilled, OnAFullImageEachCommitForRoomLeavesItSound) {
  killEverywhere({"a full image",
                  {{"A.DAT", bytes(300 << 10, 'a')}, {"B.DAT", bytes(300 << 10, 'b')}, {"C.DAT", bytes(300 << 10, 'c')}},
                  {{"A.DAT", bytes(300 << 10, 'A')}, {"B.DAT", bytes(300 << 10, 'B')}, {"C.DAT", bytes(300 << 10, 'C')}},
                  100 << 10});
}

TEST_F(ImageCopyKilled, WrittenInPlaceEveryFileIsOldOrNew) {
  killEverywhere({"an image with a second name",
                  {{"A.DAT", bytes(3000, 'a')}, {"B.DAT", bytes(70000, 'b')}},
                  {{"A.DAT", bytes(5000, 'A')}, {"B.DAT", bytes(90000, 'B')}, {"C.DAT", bytes(1, 'C')}},
                  SIZE_MAX, true});
}

// In place, MNTDATA grows into a cluster beyond the filler, in another FAT
// sector than its last one: mlogcmd still reads every old file.
TEST_F(ImageCopyKilled, WrittenInPlaceAFolderGrowsFarFromItsLastCluster) {
  Files old, fresh;
  for (char c = 'A'; c < 'A' + 14; ++c) old[std::string(1, c) + ".DAT"] = bytes(600, c);
  fresh = {{"C.DAT", bytes(900, 'c')}, {"X.DAT", bytes(2000, 'x')}, {"Y.DAT", bytes(300, 'y')}};
  killEverywhere({"a folder growing far from its last cluster", old, fresh, 200 << 10, true});
}

// In place, a file that fits only in place of its old copy may be lost
// (found empty), never another.
TEST_F(ImageCopyKilled, WrittenInPlaceOnAFullImageOnlyTheFileBeingReplacedMayBeLost) {
  killEverywhere({"a full image with a second name",
                  {{"KEEP.DAT", bytes(4000, 'k')}, {"LOG.DAT", bytes(400 << 10, 'l')}},
                  {{"LOG.DAT", bytes(400 << 10, 'L')}}, 0, true});
}

}  // namespace
