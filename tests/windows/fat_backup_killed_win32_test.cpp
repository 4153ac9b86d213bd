// A backup onto a FAT image killed with TerminateProcess, under wine, at
// moments spread over all its writes and flushes: the child
// (fat_backup_child_win32.cpp) stops right before its write or flush
// number N and the test ends it there. After each kill mlogcmd.exe reads
// the image as drive A: and copies every file of MNTDATA off it: each old
// file is there, each file its old copy or its new one whole, and behind
// the journal, or with a commit for each file, the backup's files are new
// up to one of its commits and old after it. Our next writer then finishes
// or drops what the kill left (a reader then sees what mlogcmd.exe saw),
// no journal or copy stays beside the image, and the image is kept (killed-MODE-N.img) for fsck.fat and
// mtype to check natively after (fat_crash_images.sh). The working folder
// is the one fat_crash_images.sh made: pristine.img, old/ and new/.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "dos_names.h"
#include "fat_engine_helpers.h"
#include "fat_volume.h"
#include "file_helpers.h"
#include "windows_child_process.h"

namespace {

namespace fs = std::filesystem;
using dos::fat::WriteMode;
using Files = std::map<std::string, std::string>;  // name -> content

Files filesIn(const fs::path& folder) {
  Files files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    files[entry.path().filename().string()] = mlogtest::slurp(entry.path());
  return files;
}

// The kill points of a backup of `writes` writes and flushes: every one
// up to `most`, else `most` spread evenly from the first to the last.
std::vector<unsigned long> killPoints(unsigned long writes, unsigned long most) {
  std::vector<unsigned long> points;
  if (writes <= most) {
    for (unsigned long at = 1; at <= writes; ++at) points.push_back(at);
    return points;
  }
  for (unsigned long i = 0; i < most; ++i) points.push_back(1 + i * (writes - 1) / (most - 1));
  return points;
}

// A program of ours in `folder`, standard output and error into `output`,
// standard input none; killed after 30 seconds. Its exit code.
DWORD runIn(const fs::path& folder, std::wstring command, const fs::path& output) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE out = ::CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE in = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  PROCESS_INFORMATION process{};
  DWORD code = STILL_ACTIVE;
  if (mlogtest::startWithStandardHandles(command, folder.c_str(), in, out, &process)) {
    if (::WaitForSingleObject(process.hProcess, 30'000) == WAIT_TIMEOUT) {
      ::TerminateProcess(process.hProcess, 255);
      ::WaitForSingleObject(process.hProcess, 30'000);
    }
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  } else {
    ADD_FAILURE() << "did not start: error " << ::GetLastError();
  }
  ::CloseHandle(in);
  ::CloseHandle(out);
  return code;
}

struct Series {
  const char* name;    // in the kept images' names
  bool secondName;     // the image has a hard link: written in place
  WriteMode mode;      // the mode the engine picks for it
  bool commitEach;     // a transaction for each file, not one for all
  unsigned long most;  // kill points at most
};

// What MNTDATA holds to a reader of the image in this process.
Files filesOn(const fs::path& image) {
  dos::fat::Volume volume(image);
  Files files;
  for (const dos::fat::Entry& entry : volume.list(mlogtest::folderPath({"MNTDATA"})))
    if (!entry.isFolder()) {
      const std::string name = dos::dosNameText(entry.name);
      files[name] = mlogtest::readAll(volume, mlogtest::folderPath({"MNTDATA"}), name);
    }
  return files;
}

class FatBackupKilled : public ::testing::TestWithParam<Series> {
 protected:
  const fs::path image = fs::absolute(std::string(GetParam().name) + ".img");
  const fs::path link = fs::absolute(std::string(GetParam().name) + "-link.img");
  const Files old = filesIn("old"), fresh = filesIn("new");

  void freshImage() {
    fs::remove(link);
    fs::remove(image);
    fs::copy_file("pristine.img", image);
    if (GetParam().secondName) {
      ASSERT_TRUE(::CreateHardLinkW(link.c_str(), image.c_str(), nullptr));
    }
  }

  // The child's backup, stopped before write `stop` (0: run whole); its
  // exit code, or 9 when the test killed it there.
  DWORD backup(unsigned long stop) {
    std::wstring eventName = L"mlog-fat-kill-" + std::to_wstring(::GetCurrentProcessId());
    HANDLE stopped = ::CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
    mlogtest::WindowsChild child(mlogtest::programBesideThisOne(L"windows_fat_backup_child.exe"),
                                 {GetParam().commitEach ? L"backup-each" : L"backup", image.native(), fs::absolute("new").native(), std::to_wstring(stop),
                                  eventName});
    DWORD code = STILL_ACTIVE;
    if (::WaitForSingleObject(stopped, 30'000) == WAIT_OBJECT_0) {
      child.kill();
      code = 9;
    } else {
      code = child.wait(0);
    }
    ::CloseHandle(stopped);
    return code;
  }

  // What mlogcmd.exe copies off MNTDATA of the image as drive A:.
  Files restored() {
    fs::path into = fs::absolute(std::string(GetParam().name) + "-restored");
    fs::remove_all(into);
    fs::create_directory(into);
    ::SetEnvironmentVariableW(L"MLOG_DRIVE_A", image.c_str());
    const fs::path said = into.string() + ".txt";
    DWORD code = runIn(into, L"\"" + mlogtest::programBesideThisOne(L"mlogcmd.exe") + L"\" /C COPY A:\\MNTDATA\\*.* .",
                       said);
    ::SetEnvironmentVariableW(L"MLOG_DRIVE_A", nullptr);
    EXPECT_EQ(code, 0u) << "mlogcmd.exe said: " << mlogtest::slurp(said);
    return filesIn(into);
  }

  std::vector<std::string> leftoversBeside() {
    std::vector<std::string> left;
    const std::string prefix = "." + image.filename().string() + ".mlog-";
    for (const fs::directory_entry& entry : fs::directory_iterator(image.parent_path()))
      if (entry.path().filename().string().rfind(prefix, 0) == 0) left.push_back(entry.path().filename().string());
    return left;
  }
};

TEST_P(FatBackupKilled, EveryFileIsOldOrNewWholeAfterAKillAtAnyMoment) {
  ASSERT_FALSE(old.empty());
  ASSERT_FALSE(fresh.empty());
  // What MNTDATA holds after each commit of the backup: the files (in name
  // order) new up to it, old after it.
  std::vector<Files> commits{old};
  for (const auto& [name, content] : fresh) {
    if (GetParam().commitEach || commits.size() == 1) commits.push_back(commits.back());
    commits.back()[name] = content;
  }
  const Files& all = commits.back();

  freshImage();
  EXPECT_EQ(dos::fat::Volume(image, mlogtest::forWriting()).writeMode(), GetParam().mode);
  const DWORD writes = backup(0);
  ASSERT_NE(writes, 2u) << "the backup failed";
  ASSERT_GT(writes, 10u) << "a backup of a few writes and flushes";
  ASSERT_EQ(restored(), all) << "the backup run whole did not copy";

  for (unsigned long at : killPoints(writes, GetParam().most)) {
    SCOPED_TRACE("killed before write " + std::to_string(at) + " of " + std::to_string(writes));
    freshImage();
    ASSERT_EQ(backup(at), 9u) << "the child did not reach that write";
    const Files back = restored();
    for (const auto& [name, content] : old) {
      EXPECT_TRUE(back.count(name)) << name << " was lost";
    }
    for (const auto& [name, content] : back) {
      bool isOld = old.count(name) && old.at(name) == content;
      bool isNew = fresh.count(name) && fresh.at(name) == content;
      EXPECT_TRUE(isOld || isNew) << name << " is torn: " << content.size() << " bytes";
    }
    // Behind the journal a commit is all there or not at all; commits one
    // after another, in place too.
    if (GetParam().mode == WriteMode::journaled || GetParam().commitEach) {
      EXPECT_NE(std::find(commits.begin(), commits.end(), back), commits.end()) << "a commit was torn";
    }
    { dos::fat::Volume writer(image, mlogtest::forWriting()); }  // finishes or drops what the kill left
    EXPECT_EQ(leftoversBeside(), std::vector<std::string>{});
    EXPECT_EQ(filesOn(image), back) << "the next writer changed what a reader saw";
    fs::copy_file(image, "killed-" + std::string(GetParam().name) + "-" + std::to_string(at) + ".img",
                  fs::copy_options::overwrite_existing);
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, FatBackupKilled,
                         ::testing::Values(Series{"journaled", false, WriteMode::journaled, false, 40},
                                           Series{"journaled_each", false, WriteMode::journaled, true, 40},
                                           Series{"inplace", true, WriteMode::inPlace, false, 40},
                                           Series{"inplace_each", true, WriteMode::inPlace, true, 40}),
                         [](const ::testing::TestParamInfo<Series>& series) { return std::string(series.param.name); });

}  // namespace
