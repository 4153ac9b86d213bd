// Links on the host-folder drive on Windows, under wine, in the folder
// that make_link_folder.cmake made with the host's symbolic links (the
// working folder): a diskette drive sees a link only where it leads to a
// file or folder inside it, and a name written or removed there is the
// link itself, never what it leads to; C: follows links where they lead.
// Also the drive's free space against what the host's df says.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "beneath_open_win32.h"
#include "dos_error.h"
#include "dos_error_of.h"
#include "file_helpers.h"
#include "folder_volume.h"

namespace dos {
namespace {

namespace fs = std::filesystem;
using mlogtest::dosErrorOf;
using mlogtest::slurp;

std::vector<std::string> listed(const Volume& volume, const FolderPath& folder = {}) {
  std::vector<std::string> names;
  for (const DosEntry& entry : volume.entries(folder)) names.push_back(entry.hostName + (entry.isFolder ? "\\" : ""));
  std::sort(names.begin(), names.end());
  return names;
}

std::string readAll(const Volume& volume, const FolderPath& folder, const std::string& name) {
  auto file = volume.openFile(folder, name);
  char buffer[64] = {};
  return std::string(buffer, file->readAt(0, buffer, sizeof buffer));
}

const fs::path drive = fs::current_path() / "drive";
const fs::path outside = fs::current_path() / "outside";

TEST(FolderLinksWin32, ADisketteSeesOnlyLinksThatStayInside) {
  FolderVolume volume(drive, FolderVolume::Links::stayInside);
  EXPECT_EQ(listed(volume),
            (std::vector<std::string>{"INFILE.TXT", "INLINK\\", "INNER\\", "INREMOVE.TXT", "LOG.DAT"}));
  EXPECT_EQ(listed(volume, {"INLINK"}), (std::vector<std::string>{"IN.TXT", "ROUND.TXT"}));
  EXPECT_EQ(readAll(volume, {}, "INFILE.TXT"), "log");
  EXPECT_EQ(readAll(volume, {"INNER"}, "ROUND.TXT"), "log");
  struct Case {
    const char* what;
    std::function<void()> call;
    int error;
  };
  const Case cases[] = {
      {"a relative link to a file outside", [&] { volume.openFile({}, "OUTFILE.TXT"); }, dos_error::fileNotFound},
      {"an absolute link to a file outside", [&] { volume.openFile({}, "ABSFILE.TXT"); }, dos_error::fileNotFound},
      {"a link to nowhere", [&] { volume.openFile({}, "DANGLING.TXT"); }, dos_error::fileNotFound},
      {"a file through a link to a folder outside", [&] { volume.openFile({"OUTDIR"}, "SECRET.TXT"); },
       dos_error::fileNotFound},
      {"the listing of a folder outside", [&] { volume.entries({"ABSDIR"}); }, dos_error::pathNotFound},
      {"the listing below a folder outside", [&] { volume.entries({"OUTDIR", "SUB"}); }, dos_error::pathNotFound},
      {"writing into a folder outside", [&] { volume.openForWriting({"OUTDIR"}); }, dos_error::pathNotFound},
      {"a folder made outside", [&] { volume.makeFolder({"OUTDIR"}, "NEW"); }, dos_error::pathNotFound},
      {"the free space of a folder outside", [&] { volume.freeBytes({"OUTDIR"}); }, dos_error::pathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(dosErrorOf(c.call), c.error);
  }
  EXPECT_FALSE(volume.isFolder({"OUTDIR"}));
  EXPECT_FALSE(fs::exists(outside / "NEW"));
  auto writer = volume.openForWriting({});
  EXPECT_FALSE(writer->facts("OUTFILE.TXT")) << "the facts of a file outside";
  EXPECT_TRUE(writer->facts("INFILE.TXT"));
}

TEST(FolderLinksWin32, CFollowsLinksWhereTheyLead) {
  FolderVolume volume(drive, FolderVolume::Links::follow);
  std::vector<std::string> names = listed(volume);
  for (const char* name : {"ABSDIR\\", "INFILE.TXT", "INLINK\\", "OUTDIR\\", "LOG.DAT"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  EXPECT_EQ(std::find(names.begin(), names.end(), "DANGLING.TXT"), names.end());
  EXPECT_EQ(readAll(volume, {"OUTDIR"}, "SECRET.TXT"), "secret");
  EXPECT_EQ(readAll(volume, {"ABSDIR", "SUB"}, "DEEP.TXT"), "deep");
  EXPECT_EQ(listed(volume, {"OUTDIR"}), (std::vector<std::string>{"KEEP.TXT", "SECRET.TXT", "SUB\\"}));
}

// What is free changes as others write on the host meanwhile: the two
// looks agree within a margin far smaller than any wrong unit or count.
TEST(FolderLinksWin32, FreeSpaceIsWhatTheHostLetsAUserWrite) {
  std::uint64_t host = std::strtoull(slurp(fs::current_path() / "available.txt").c_str(), nullptr, 10);
  ASSERT_GT(host, 0u);
  FolderVolume volume(drive, FolderVolume::Links::stayInside);
  std::uint64_t free = volume.freeBytes({});
  std::uint64_t margin = std::max<std::uint64_t>(host / 20, 256u << 20);
  EXPECT_LT(free, host + margin);
  EXPECT_GT(free + margin, host);
  std::uint64_t inner = volume.freeBytes({"INNER"});
  EXPECT_LT(inner, free + margin);
  EXPECT_GT(inner + margin, free);
}

// Opening below the root, with the root's final path, and by the stricter
// walk where the file system could not tell it: wine marks a host's link to
// a folder as a reparse point (to a file not: the walk cannot see those).
TEST(FolderLinksWin32, OpeningBelowTheRootStaysThere) {
  HostRoot withFinalPath;
  ASSERT_TRUE(openHostRoot(drive, false, withFinalPath));
  ASSERT_FALSE(withFinalPath.finalPath.empty());
  HostRoot byWalk{drive, L"", false};
  struct Case {
    const char* what;
    const wchar_t* relative;
    DWORD withFinalPath, byWalk;  // 0: opens
  };
  const Case cases[] = {
      {"a file below", L"INNER\\IN.TXT", 0, 0},
      {"the root itself", L"", 0, 0},
      {"a link to a folder inside", L"INLINK\\IN.TXT", 0, leftTheRoot},
      {"a link to a folder outside", L"OUTDIR\\SECRET.TXT", leftTheRoot, leftTheRoot},
      {"an absolute link to a folder outside", L"ABSDIR", leftTheRoot, leftTheRoot},
      {"a link to a file outside", L"OUTFILE.TXT", leftTheRoot, 0},
      {"up out of the root", L"..\\outside\\SECRET.TXT", leftTheRoot, leftTheRoot},
      {"up and back in", L"INNER\\..\\LOG.DAT", leftTheRoot, leftTheRoot},
      {"a stream of a file", L"LOG.DAT:hidden", ERROR_INVALID_NAME, ERROR_INVALID_NAME},
      {"a name that is not there", L"NONE.TXT", ERROR_FILE_NOT_FOUND, ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto [root, expected] : {std::pair{&withFinalPath, c.withFinalPath}, std::pair{&byWalk, c.byWalk}}) {
      UniqueHandle handle = openBelow(*root, c.relative, 0);
      EXPECT_EQ(handle.valid() ? 0 : ::GetLastError(), expected) << (root == &byWalk ? "by the walk" : "by final paths");
    }
  }
}

// Last: it changes the links it writes and removes.
TEST(FolderLinksWin32, ANameWrittenOrRemovedOnADisketteIsTheLinkItself) {
  FolderVolume volume(drive, FolderVolume::Links::stayInside);
  auto writer = volume.openForWriting({});
  std::vector<std::unique_ptr<StagedFile>> staged;
  staged.push_back(writer->stage("WRITTEN.TXT", 0666, true));
  staged.back()->write("replaced", 8);
  staged.back()->finish(nullptr);
  ASSERT_EQ(writer->commit(staged).dosError, 0);
  EXPECT_EQ(slurp(drive / "WRITTEN.TXT"), "replaced");
  EXPECT_EQ(slurp(outside / "KEEP.TXT"), "keep");
  for (const char* name : {"REMOVED.TXT", "INREMOVE.TXT"}) {
    SCOPED_TRACE(name);
    writer->remove(name);
    EXPECT_FALSE(fs::exists(fs::symlink_status(drive / name)));
    EXPECT_EQ(dosErrorOf([&] { volume.openFile({}, name); }), dos_error::fileNotFound);
  }
  EXPECT_EQ(slurp(outside / "KEEP.TXT"), "keep");
  EXPECT_EQ(slurp(drive / "LOG.DAT"), "log");
}

}  // namespace
}  // namespace dos
