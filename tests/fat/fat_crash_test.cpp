// A COPY of several files onto an image, killed (SIGKILL) just before each
// of its writes and flushes in turn: replaced whole, the image is the old
// one or the new one and fsck.fat finds nothing to repair; journaled, the
// same holds once we have opened the image again (which finishes or drops
// the journal); written in place (as a block device is), every file is old
// or new, no cluster is cross-linked, and fsck.fat finds at most unused
// clusters and FAT copies that differ. A full host disk fails the commit
// as a write fault and leaves the image.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <sstream>
#include <thread>

#include "fat_engine_helpers.h"
#include "fat_error.h"
#include "fat_images.h"
#include "fat_journal.h"
#include "file_helpers.h"

namespace {

using namespace mlogtest;
namespace fs = std::filesystem;
using dos::fat::FolderPath;
using dos::fat::Transaction;
using dos::fat::Volume;
using dos::fat::WriteMode;

using Files = std::map<std::string, std::string>;  // "MNTDATA/LOG.DAT" -> content; folders map to "<DIR>"

void collect(const Volume& volume, const FolderPath& folder, const std::string& prefix, Files& files) {
  for (const dos::fat::Entry& e : volume.list(folder)) {
    if (e.isDotEntry()) continue;
    std::string name = e.name.ext.empty() ? e.name.base : e.name.base + "." + e.name.ext;
    if (e.isFolder()) {
      files[prefix + name] = "<DIR>";
      FolderPath inner = folder;
      inner.push_back(e.name);
      collect(volume, inner, prefix + name + "/", files);
    } else {
      files[prefix + name] = readAll(volume, folder, name);
    }
  }
}

Files filesOn(const fs::path& image) {
  Volume volume(image);
  Files files;
  collect(volume, {}, "", files);
  return files;
}

struct Outcome {
  bool finished = false;  // ran to its end without being killed
  int error = 0;          // the DOS number it failed with
  int writes = 0;         // writes and flushes it made
};

// The work in a child process that kills itself just before write number
// `killAt`; bounded by an alarm and a file-size limit.
Outcome runChild(const fs::path& image, WriteMode mode, int killAt, const std::function<void(Transaction&)>& work,
                 rlim_t fileLimit = 64 << 20) {
  int report[2];
  if (::pipe(report) != 0) std::abort();
  pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    ::alarm(30);
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{fileLimit, fileLimit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    int writes = 0;
    int error = 0;
    try {
      Volume volume(image, forWriting(mode, [&] {
        if (++writes == killAt) ::raise(SIGKILL);
      }));
      Transaction transaction(volume);
      work(transaction);
      transaction.commit();
    } catch (const dos::DosError& e) {
      error = e.number();
    }
    int message[2] = {error, writes};
    if (::write(report[1], message, sizeof message) != sizeof message) ::_exit(3);
    ::_exit(0);
  }
  ::close(report[1]);
  int status = 0;
  for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
       ::waitpid(child, &status, WNOHANG) == 0;) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      ADD_FAILURE() << "the writing child did not end";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Outcome outcome;
  int message[2] = {0, 0};
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && ::read(report[0], message, sizeof message) == sizeof message) {
    outcome.finished = true;
    outcome.error = message[0];
    outcome.writes = message[1];
  } else {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  }
  ::close(report[0]);
  return outcome;
}

class FatCrash : public FatWriteModeTest {
 protected:
  FatCrash() : FatWriteModeTest("fat_crash") {}
  fs::path pristine = dir / "pristine.img";

  // Every kill point of the work in turn: the image starts as pristine
  // each time; `check` judges what the kill left.
  void killEverywhere(const std::function<void(Transaction&)>& work, const std::function<void(int)>& check) {
    fs::copy_file(pristine, image, fs::copy_options::overwrite_existing);
    Outcome whole = runChild(image, GetParam(), -1, work);
    ASSERT_TRUE(whole.finished);
    ASSERT_EQ(whole.error, 0);
    ASSERT_GT(whole.writes, 5);
    for (int killAt = 1; killAt <= whole.writes; ++killAt) {
      SCOPED_TRACE("killed before write " + std::to_string(killAt) + " of " + std::to_string(whole.writes));
      fs::copy_file(pristine, image, fs::copy_options::overwrite_existing);
      EXPECT_FALSE(runChild(image, GetParam(), killAt, work).finished);
      check(killAt);
      if (HasFailure()) return;
    }
  }

  bool whole() const { return GetParam() != WriteMode::inPlace; }

  // Sound after the kill: fsck.fat, and a transaction may start (its check
  // finds no broken chain and no cross-link). A journal is dealt with by
  // our next open, before anyone else looks.
  void expectSound() {
    if (GetParam() == WriteMode::journaled) Volume{image};
    std::string problems = fsckProblems(image);
    if (whole())
      EXPECT_EQ(problems, "");
    else
      EXPECT_TRUE(onlyCrashLeftovers(problems)) << problems;
    Volume volume = open();
    EXPECT_NO_THROW(Transaction{volume});
  }
};

TEST_P(FatCrash, AKilledCopyLeavesEveryFileOldOrNew) {
  makeImage(pristine, 1440);
  put(dir / "old1", pattern(5000, 1));
  put(dir / "old2", pattern(3000, 2));
  put(dir / "long", pattern(2000, 3));
  mcopyIn(pristine, dir / "old1", "OLD1.DAT");
  mtools({"mmd", "-i", pristine.string(), "::MNTDATA"});
  mcopyIn(pristine, dir / "old2", "MNTDATA/OLD2.DAT");
  mcopyIn(pristine, dir / "long", "MNTDATA/Long data file.dat");
  Files before = filesOn(pristine);

  auto work = [](Transaction& t) {
    t.makeFolder({}, dosName("NEWDIR"), {});
    t.writeFile(folderPath({"NEWDIR"}), dosName("NEW1.DAT"), pattern(4000, 10), {});
    t.writeFile(folderPath({"MNTDATA"}), dosName("OLD2.DAT"), pattern(6000, 11), {});
    t.writeFile({}, dosName("OLD1.DAT"), pattern(1000, 12), {});
    t.writeFile(folderPath({"MNTDATA"}), dosName("LONGDA~1.DAT"), pattern(2500, 13), {});
    for (int i = 0; i < 20; ++i)  // MNTDATA grows by a cluster
      t.writeFile(folderPath({"MNTDATA"}), dosName("N" + std::to_string(i) + ".DAT"), pattern(1000 + 50 * i, 20 + i), {});
  };
  fs::copy_file(pristine, image, fs::copy_options::overwrite_existing);
  ASSERT_TRUE(runChild(image, GetParam(), -1, work).finished);
  Files after = filesOn(image);
  ASSERT_EQ(after.size(), before.size() + 22);

  killEverywhere(work, [&](int) {
    expectSound();
    Files now = filesOn(image);
    if (whole()) {
      EXPECT_TRUE(now == before || now == after) << "neither the old image nor the new one";
      return;
    }
    for (const auto& [name, content] : now) {
      bool old = before.count(name) && before.at(name) == content;
      EXPECT_TRUE(old || after.at(name) == content) << name << " is neither old nor new";
    }
    for (const auto& [name, content] : before) EXPECT_TRUE(now.count(name)) << name << " was lost";
  });
  ASSERT_TRUE(runChild(image, GetParam(), -1, work).finished);
  EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"disk.img", "long", "old1", "old2", "pristine.img"}))
      << "the copies that killed writers left stay after the next commit";
}

// A full diskette: BIG.DAT fits again only in place of its old copy. In
// place that costs at most BIG.DAT itself (found empty), never another file.
TEST_P(FatCrash, AKilledReplacementThatNeedsTheOldRoomLosesAtMostThatFile) {
  makeImage(pristine, 360);
  put(dir / "keep", pattern(3000, 1));
  mcopyIn(pristine, dir / "keep", "KEEP.DAT");
  std::uint64_t free = Volume(pristine).freeBytes();
  put(dir / "big", pattern(free, 2));
  mcopyIn(pristine, dir / "big", "BIG.DAT");
  ASSERT_EQ(Volume(pristine).freeBytes(), 0u);
  Files before = filesOn(pristine);
  std::string newBig = pattern(free - 1000, 3);
  auto work = [&](Transaction& t) { t.writeFile({}, dosName("BIG.DAT"), newBig, {}); };

  killEverywhere(work, [&](int) {
    expectSound();
    Files now = filesOn(image);
    EXPECT_EQ(now.at("KEEP.DAT"), before.at("KEEP.DAT"));
    const std::string& big = now.at("BIG.DAT");
    bool lostInPlace = GetParam() == WriteMode::inPlace && big.empty();
    EXPECT_TRUE(big == before.at("BIG.DAT") || big == newBig || lostInPlace) << "BIG.DAT torn: " << big.size();
  });
}

// A folder that grows into a cluster far from its last one (another FAT
// sector): at no kill point does its chain run into a free cluster, so
// every old file in it stays readable by us.
TEST_P(FatCrash, AKilledGrowthOfAFolderLosesNoOldFile) {
  makeImage(pristine, 1440);
  mtools({"mmd", "-i", pristine.string(), "::MNTDATA"});
  for (int i = 0; i < 14; ++i) {  // with "." and "..", one cluster of entries
    put(dir / "old", pattern(600, 40 + i));
    mcopyIn(pristine, dir / "old", "MNTDATA/OLD" + std::to_string(i) + ".DAT");
  }
  put(dir / "fill", pattern(600000, 2));
  mcopyIn(pristine, dir / "fill", "FILL.DAT");
  Files before = filesOn(pristine);
  auto work = [](Transaction& t) {
    t.writeFile(folderPath({"MNTDATA"}), dosName("OLD3.DAT"), pattern(900, 60), {});
    t.writeFile(folderPath({"MNTDATA"}), dosName("NEW.DAT"), pattern(2000, 61), {});
  };
  fs::copy_file(pristine, image, fs::copy_options::overwrite_existing);
  ASSERT_TRUE(runChild(image, GetParam(), -1, work).finished);
  Files after = filesOn(image);
  ASSERT_EQ(after.size(), before.size() + 1);

  killEverywhere(work, [&](int) {
    expectSound();
    Files now;
    ASSERT_EQ(dosErrorOf([&] { now = filesOn(image); }), 0) << "the folder cannot be read";
    for (const auto& [name, content] : before) EXPECT_TRUE(now.count(name)) << name << " was lost";
    for (const auto& [name, content] : now) {
      bool old = before.count(name) && before.at(name) == content;
      EXPECT_TRUE(old || after.at(name) == content) << name << " is neither old nor new";
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Modes, FatCrash, everyWriteMode(), writeModeName);

// An image with OLD.DAT, and a commit behind the journal that adds NEW.DAT.
class FatCrashJournal : public ::testing::Test {
 protected:
  void SetUp() override {
    makeImage(pristine, 1440);
    put(dir / "old", pattern(3000, 1));
    mcopyIn(pristine, dir / "old", "OLD.DAT");
    fs::copy_file(pristine, image, fs::copy_options::overwrite_existing);
  }
  static void work(Transaction& t) { t.writeFile({}, dosName("NEW.DAT"), pattern(7000, 2), {}); }

  static constexpr WriteMode mode = WriteMode::journaled;
  TempFolder dir{"fat_journal"};
  fs::path image = dir / "disk.img", pristine = dir / "pristine.img", journal = dir / ".disk.img.mlog-journal";
};

// A journal is played only over the image it was written for: killed
// before any overwrite landed, the image is the old one and the journal
// goes; killed amid the overwrites, our next open ends the commit, unless
// the image has been put back from a copy or changed by another program
// since (the journal is stale). An image we may not write is read as the
// journal leaves it and not written.
TEST_F(FatCrashJournal, IsFinishedOnlyOverTheImageItWasWrittenFor) {
  Outcome all = runChild(image, mode, -1, work);
  ASSERT_TRUE(all.finished);
  // The first kill point with a journal (nothing overwritten yet), and the
  // first that leaves the image torn to fsck.fat (overwrites under way).
  int unbegun = 0, torn = 0;
  for (int at = 1; at <= all.writes && torn == 0; ++at) {
    fs::copy_file(pristine, image, fs::copy_options::overwrite_existing);
    runChild(image, mode, at, work);
    if (!fs::exists(journal)) continue;
    if (unbegun == 0) unbegun = at;
    if (!fsckProblems(image).empty()) torn = at;
  }
  ASSERT_NE(unbegun, 0) << "no kill point left a journal";
  ASSERT_NE(torn, 0) << "no kill point left the image torn";

  fs::copy_file(pristine, image, fs::copy_options::overwrite_existing);
  EXPECT_FALSE(runChild(image, mode, unbegun, work).finished);
  EXPECT_EQ(filesOn(image), (Files{{"OLD.DAT", pattern(3000, 1)}}));
  EXPECT_FALSE(fs::exists(journal));

  struct Row {
    const char* what;
    std::function<void()> meddle;  // after the kill, before our next open
    bool newFileSeen;
  };
  const Row rows[] = {
      {"left alone", [] {}, true},
      {"the image put back from its copy", [&] { fs::copy_file(pristine, image, fs::copy_options::overwrite_existing); }, false},
      {"another program wrote the image", [&] { mcopyIn(image, dir / "old", "OTHER.DAT"); }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::copy_file(pristine, image, fs::copy_options::overwrite_existing);
    EXPECT_FALSE(runChild(image, mode, torn, work).finished);
    ASSERT_TRUE(fs::exists(journal));
    row.meddle();
    std::string untouched = slurp(image);
    fs::permissions(image, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_EQ(filesOn(image).count("NEW.DAT"), row.newFileSeen ? 1u : 0u);
    EXPECT_TRUE(slurp(image) == untouched) << "a write-protected image was written";
    EXPECT_TRUE(fs::exists(journal));
    fs::permissions(image, fs::perms::owner_write, fs::perm_options::add);
    Files now = filesOn(image);
    EXPECT_EQ(now.count("NEW.DAT"), row.newFileSeen ? 1u : 0u);
    EXPECT_EQ(now.at("OLD.DAT"), pattern(3000, 1));
    EXPECT_FALSE(fs::exists(journal));
    if (row.newFileSeen) {
      EXPECT_EQ(now.at("NEW.DAT"), pattern(7000, 2));
      EXPECT_EQ(fsckProblems(image), "");
    }
  }
}

// The journal is written under its own name, so a kill can leave one that
// is torn: whatever its cut, it is no journal. Our next open removes it and
// writes nothing into the image, which nothing had overwritten yet; an
// image we may not write leaves it where it is.
TEST_F(FatCrashJournal, ATornJournalIsRemovedAndNeverPlayed) {
  Outcome all = runChild(image, mode, -1, work);
  ASSERT_TRUE(all.finished);
  // The first kill point with a whole journal: nothing is overwritten yet.
  std::string whole, unbegun;
  for (int at = 1; at <= all.writes && whole.empty(); ++at) {
    fs::copy_file(pristine, image, fs::copy_options::overwrite_existing);
    runChild(image, mode, at, work);
    if (dos::fat::readJournal(image, fs::file_size(image))) {
      whole = slurp(journal);
      unbegun = slurp(image);
    }
  }
  ASSERT_FALSE(whole.empty()) << "no kill point left a whole journal";

  const std::size_t cuts[] = {0, 5, 16, 17, whole.size() / 2, whole.size() - 9, whole.size() - 1};
  for (std::size_t cut : cuts) {
    for (bool writable : {true, false}) {
      SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(whole.size()) +
                   (writable ? "" : ", write-protected"));
      put(image, unbegun);
      put(journal, whole.substr(0, cut));
      if (!writable)
        fs::permissions(image, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
      EXPECT_EQ(filesOn(image), (Files{{"OLD.DAT", pattern(3000, 1)}}));
      EXPECT_TRUE(slurp(image) == unbegun) << "a torn journal was played";
      EXPECT_EQ(fs::exists(journal), !writable);
      fs::permissions(image, fs::perms::owner_write, fs::perm_options::add);
    }
  }
  EXPECT_EQ(fsckProblems(image), "");
}

// A journal's removal is not flushed, so a power loss may bring back the
// journal of a commit that ended. Played again over the image it was
// written for, it changes nothing; after a later commit, ours or another
// program's, it is stale and dropped, and that commit stands.
TEST_F(FatCrashJournal, AJournalOfAnEndedCommitThatComesBackChangesNothing) {
  Outcome all = runChild(image, mode, -1, work);
  ASSERT_TRUE(all.finished);
  const Files ended = filesOn(image);
  const std::string endedImage = slurp(image);
  // Killed at its last point, just before the journal goes: the journal of
  // the whole commit.
  fs::copy_file(pristine, image, fs::copy_options::overwrite_existing);
  EXPECT_FALSE(runChild(image, mode, all.writes, work).finished);
  ASSERT_TRUE(slurp(image) == endedImage);
  const std::string back = slurp(journal);
  ASSERT_TRUE(dos::fat::readJournal(image, fs::file_size(image)).has_value());

  struct Row {
    const char* what;
    std::function<void()> later;  // after the commit ended, before the journal comes back
    Files expected;
  };
  Files withOther = ended, rewritten = ended;
  withOther["OTHER.DAT"] = pattern(3000, 1);
  rewritten["NEW.DAT"] = pattern(500, 3);
  const Row rows[] = {
      {"nothing since", [] {}, ended},
      {"a later commit of ours",
       [&] {
         ASSERT_TRUE(runChild(image, mode, -1, [](Transaction& t) {
                       t.writeFile({}, dosName("NEW.DAT"), pattern(500, 3), {});
                     }).finished);
       },
       rewritten},
      {"a later commit written in order",
       [&] {
         ASSERT_TRUE(runChild(image, WriteMode::inPlace, -1, [](Transaction& t) {
                       t.writeFile({}, dosName("NEW.DAT"), pattern(500, 3), {});
                     }).finished);
       },
       rewritten},
      {"another program wrote the image", [&] { mcopyIn(image, dir / "old", "OTHER.DAT"); }, withOther},
      // Only the folder's sector changed; the FAT's still hold the journal's new bytes.
      {"another program made the new file read-only",
       [&] { mtools({"mattrib", "-i", image.string(), "+r", "::NEW.DAT"}); }, ended},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    put(image, endedImage);
    fs::remove(journal);
    row.later();
    ASSERT_FALSE(fs::exists(journal));
    const std::string before = slurp(image);
    put(journal, back);
    EXPECT_EQ(filesOn(image), row.expected);
    EXPECT_TRUE(slurp(image) == before) << "the journal changed the image";
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_EQ(fsckProblems(image), "");
  }
}

// The host disk fills while the image (or its copy) is written: the
// commit fails with a write fault, the host's (not disk full, which would
// blame the diskette), the image's files are the old ones and no copy or
// journal stays. Journaled, only the new data went into the image, in
// clusters no entry reaches.
TEST(FatCrashHostDiskFull, TheImageStaysAsItWas) {
  for (WriteMode mode : {WriteMode::replaceImage, WriteMode::journaled}) {
    SCOPED_TRACE(mode == WriteMode::journaled ? "journaled" : "replacing the image");
    TempFolder dir{"fat_host_full"};
    fs::path image = dir / "disk.img";
    makeImage(image, 1440);
    put(dir / "fill", pattern(400000, 1));
    mcopyIn(image, dir / "fill", "FILL.DAT");
    std::string before = slurp(image);
    Outcome outcome = runChild(
        image, mode, -1, [](Transaction& t) { t.writeFile({}, dosName("NEW.DAT"), pattern(100000, 2), {}); },
        256 << 10);
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.error, dos::dos_error::deviceFault);
    if (mode == WriteMode::replaceImage) {
      EXPECT_TRUE(slurp(image) == before);
    }
    EXPECT_EQ(filesOn(image), (Files{{"FILL.DAT", pattern(400000, 1)}}));
    EXPECT_EQ(fsckProblems(image), "");
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"disk.img", "fill"}));
  }
}

}  // namespace
