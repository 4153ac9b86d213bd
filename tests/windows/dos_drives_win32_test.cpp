// The drives on Windows, under wine: A: and B: are the machine's own
// diskette drives unless MLOG_DRIVE_A and MLOG_DRIVE_B name other paths,
// and a DOS path on C: reaches the files of the folder the program started
// in, below the root of the host drive that folder is on.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "dos_drives.h"
#include "dos_error.h"
#include "dos_error_of.h"
#include "dos_paths.h"
#include "file_helpers.h"
#include "folder_volume.h"
#include "medium_path.h"
#include "temp_folder.h"

namespace dos {
namespace {

namespace fs = std::filesystem;

// Sets or (null) removes a variable for this process's C library, which
// SetEnvironmentVariableW alone does not reach.
void setVariable(const wchar_t* name, const wchar_t* value) {
  ASSERT_EQ(::_wputenv_s(name, value ? value : L""), 0);
}

TEST(DosDrivesWin32, DiskettesAreTheMachinesOwnDrivesUnlessNamed) {
  const mlogtest::TempFolder folder("drives");
  struct Case {
    const char* what;
    const wchar_t* a;  // null: unset
    const wchar_t* b;
    fs::path rootA, rootB;
  };
  const Case cases[] = {
      {"neither named", nullptr, nullptr, L"A:\\", L"B:\\"},
      {"A: named", folder.path().c_str(), nullptr, folder.path(), L"B:\\"},
      {"both named", L"image.img", folder.path().c_str(), L"image.img", folder.path()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setVariable(L"MLOG_DRIVE_A", c.a);
    setVariable(L"MLOG_DRIVE_B", c.b);
    DriveMap drives = DriveMap::fromEnvironment();
    EXPECT_EQ(drives.root('A'), c.rootA);
    EXPECT_EQ(drives.root('b'), c.rootB);
  }
  setVariable(L"MLOG_DRIVE_A", nullptr);
  setVariable(L"MLOG_DRIVE_B", nullptr);
}

TEST(DosDrivesWin32, CReachesTheFilesOfTheFolderTheProgramStartedIn) {
  const mlogtest::TempFolder folder("drive_c");
  mlogtest::put(folder / "PLAIN.TXT", "plain");
  mlogtest::put(folder / "SUB" / "DEEP.TXT", "deep");
  DriveMap drives(L"", L"", folder.path(), folder.path().root_path());
  DosPaths paths(drives);
  for (const char* text : {"PLAIN.TXT", "plain.txt", "C:PLAIN.TXT", "SUB\\DEEP.TXT", "SUB\\..\\PLAIN.TXT"}) {
    SCOPED_TRACE(text);
    Located at = paths.locate(text, dos_error::pathNotFound);
    auto name = parseDosName(at.last);
    ASSERT_TRUE(name);
    EXPECT_TRUE(DosPaths::find(at, *name));
  }
  EXPECT_EQ(mlogtest::dosErrorOf([&] { paths.locate("NONE\\X.TXT", dos_error::pathNotFound); }),
            dos_error::pathNotFound);
  Located at = paths.locate("SUB\\DEEP.TXT", dos_error::pathNotFound);
  auto file = at.volume->openFile(at.folder, "DEEP.TXT");
  char buffer[8] = {};
  EXPECT_EQ(std::string(buffer, file->readAt(0, buffer, sizeof buffer)), "deep");
}

TEST(DosDrivesWin32, WhatADrivesPathHoldsDecidesItsVolume) {
  const mlogtest::TempFolder folder("medium_path");
  mlogtest::put(folder / "DISK.IMG", std::string(512, '\0'));
  struct Case {
    const char* what;
    fs::path path;
    bool medium;
  };
  const Case cases[] = {
      {"a raw floppy drive", L"\\\\.\\A:", true},
      {"a raw disk", L"\\\\.\\PhysicalDrive1", true},
      {"an image file", folder / "DISK.IMG", true},
      {"a folder", folder.path(), false},
      {"a drive's root", L"C:\\", false},
      {"a path that is not there", folder / "NONE.IMG", false},
      {"no path", L"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(holdsMedium(c.path), c.medium);
  }
}

// A diskette drive is often a drive's root (A:\\), and C: is one.
TEST(DosDrivesWin32, ADrivesRootIsAFolderLikeAnyOther) {
  const mlogtest::TempFolder folder("drive_root");
  const fs::path root = folder.path().root_path();
  const std::string first = folder.path().relative_path().begin()->string();  // "users" of C:\users\...
  for (auto links : {FolderVolume::Links::stayInside, FolderVolume::Links::follow}) {
    FolderVolume volume(root, links);
    std::vector<DosEntry> entries = volume.entries({});
    EXPECT_NE(std::find_if(entries.begin(), entries.end(), [&](const DosEntry& e) { return e.hostName == first; }),
              entries.end()) << first;
    EXPECT_TRUE(volume.isFolder({first}));
    EXPECT_GT(volume.freeBytes({}), 0u);
  }
}

}  // namespace
}  // namespace dos
