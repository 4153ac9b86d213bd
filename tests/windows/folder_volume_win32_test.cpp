// The host-folder drive on Windows, under wine: what a listing shows (8.3
// names, aliases of long names, nothing hidden or of ours), names in code
// page 437 both ways, writes, replacements and removals through the
// FolderVolume, the DOS numbers of its failures, and the temporary files:
// removed by the call made as the process ends, swept when their process
// is gone, and never the cause of a torn file when a copy is killed.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dos_error.h"
#include "dos_error_of.h"
#include "dos_host_errors.h"
#include "file_helpers.h"
#include "folder_listing_win32.h"
#include "folder_volume.h"
#include "temp_folder.h"
#include "windows_child_process.h"

namespace dos {
namespace {

namespace fs = std::filesystem;

using mlogtest::put;
using mlogtest::dosErrorOf;
using mlogtest::slurp;

// Every name in the folder as the host has it, hidden ones too.
std::vector<std::wstring> hostNames(const fs::path& folder) {
  // The search sees hidden files and temporary ones, so the tests use this list to prove that
  // nothing was left behind, while listed() shows only what the volume lets DOS see.
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW((folder / L"*").c_str(), &found);
  // A folder that cannot be searched gives an empty list, which fails any check that expects
  // LOG.DAT to be there.
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  // The order in which the search finds names depends on the file system. Sorting lets the tests
  // compare whole vectors, as with {"MORE.TXT", "NEW.TXT"}.
  std::sort(names.begin(), names.end());
  return names;
}

// Collects the host names of the volume's entries, not their code page 437 spellings, and sorts
// them. A check of the order that entries() itself gives must therefore not go through here.
std::vector<std::string> listed(const Volume& volume, const FolderPath& folder = {}) {
  std::vector<std::string> names;
  for (const DosEntry& entry : volume.entries(folder)) names.push_back(entry.hostName);
  std::sort(names.begin(), names.end());
  return names;
}

// The 8.3 alias the host gives a name, or the name itself where it has none.
std::wstring aliasOf(const fs::path& path) {
  wchar_t shortPath[MAX_PATH * 2] = {};
  if (::GetShortPathNameW(path.c_str(), shortPath, MAX_PATH * 2) == 0) return path.filename().native();
  // The call shortens the folders above as well, so only the last part of the result is the alias
  // of this name.
  return fs::path(shortPath).filename().native();
}

std::string narrow(const std::wstring& wide) { return fs::path(wide).string(); }

// Stages every file before a single commit, so files passed together go through one commit. The
// ASSERT checks need a void function and leave only this one: a caller runs on after a failure
// here.
void writeThrough(Volume& volume, const FolderPath& folder, const std::vector<std::pair<std::string, std::string>>& files,
                  const FileFacts* timesOf = nullptr) {
  auto writer = volume.openForWriting(folder);
  // Declared after the writer, so the staged files are destroyed before the writer that made them.
  std::vector<std::unique_ptr<StagedFile>> staged;
  for (const auto& [name, content] : files) {
    staged.push_back(writer->stage(name, 0666, true));
    staged.back()->write(content.data(), content.size());
    staged.back()->finish(timesOf);
  }
  CommitResult result = writer->commit(staged);
  ASSERT_EQ(result.dosError, 0);
  // The count must match too, so a commit that handled only some of the files does not pass for a
  // full one.
  ASSERT_EQ(result.done, files.size());
}

// Hands dosVisibleName records built by hand, with no file on disk. The cases with aliases are
// thus tried even where the volume makes no aliases. An empty seenAs means that the entry must not
// be shown.
TEST(FolderListingWin32, EachEntryIsSeenByItsNameByItsAliasOrNotAtAll) {
  struct Case {
    const char* what;
    const wchar_t* name;
    const wchar_t* alias;
    DWORD attributes;
    const wchar_t* seenAs;
  };
  const Case cases[] = {
      {"an 8.3 name by itself", L"LOG.DAT", L"", FILE_ATTRIBUTE_ARCHIVE, L"LOG.DAT"},
      {"an 8.3 name in small letters by itself", L"log.dat", L"", FILE_ATTRIBUTE_NORMAL, L"log.dat"},
      {"a long name by its alias", L"Service log 2026.txt", L"SERVIC~1.TXT", FILE_ATTRIBUTE_ARCHIVE, L"SERVIC~1.TXT"},
      {"a long name without an alias not at all", L"Service log 2026.txt", L"", FILE_ATTRIBUTE_ARCHIVE, L""},
      {"a long folder name by its alias", L"Monthly reports", L"MONTHL~1", FILE_ATTRIBUTE_DIRECTORY, L"MONTHL~1"},
      {"the code page's letters by themselves", L"RÉSUMÉ.TXT", L"", FILE_ATTRIBUTE_ARCHIVE, L"RÉSUMÉ.TXT"},
      {"letters outside the code page by the alias", L"日本.txt", L"6E5D~1.TXT", FILE_ATTRIBUTE_ARCHIVE, L"6E5D~1.TXT"},
      {"letters outside the code page without an alias not at all", L"日本.txt", L"", FILE_ATTRIBUTE_ARCHIVE, L""},
      {"a hidden file not at all", L"LOG.DAT", L"", FILE_ATTRIBUTE_HIDDEN, L""},
      {"a system file not at all", L"IO.SYS", L"", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY, L""},
      {"a hidden long name with an alias not at all", L"Service log.txt", L"SERVIC~1.TXT", FILE_ATTRIBUTE_HIDDEN, L""},
      {"a read-only file by itself", L"OLD.DAT", L"", FILE_ATTRIBUTE_READONLY, L"OLD.DAT"},
      {"our temporary file made visible for its move not at all", L".LOG.DAT.mlog-1234-0", L"LOGDAT~1.MLO",
       FILE_ATTRIBUTE_ARCHIVE, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Zeroed first, so only the attributes and the two names tell the cases apart. The alias field
    // holds 14 characters, enough for 8 + 1 + 3 and the closing null, hence the 14 given to the
    // copy below.
    WIN32_FIND_DATAW found{};
    found.dwFileAttributes = c.attributes;
    ::lstrcpynW(found.cFileName, c.name, MAX_PATH);
    ::lstrcpynW(found.cAlternateFileName, c.alias, 14);
    EXPECT_EQ(dosVisibleName(found), std::wstring(c.seenAs));
  }
}

TEST(FolderVolumeWin32, AListingShowsAliasesAndHidesWhatDosCannotSee) {
  const mlogtest::TempFolder folder("listing");
  put(folder / "LOG.DAT", "log");
  put(folder / "A long file name.txt", "long");
  put(folder / "SECRET.DAT", "hidden");
  ::SetFileAttributesW((folder / "SECRET.DAT").c_str(), FILE_ATTRIBUTE_HIDDEN);
  // Written without the hidden attribute, unlike SECRET.DAT, so its name alone must keep it out of
  // the listing.
  put(folder / ".LOG.DAT.mlog-4-0", "ours");
  fs::create_directory(folder / "Monthly reports");
  put(folder / "Monthly reports" / "JAN.DAT", "january");

  // Asked of the host instead of written out, because whether an alias exists, and how it is
  // spelled, is up to the volume.
  std::wstring fileAlias = aliasOf(folder / "A long file name.txt");
  std::wstring folderAlias = aliasOf(folder / "Monthly reports");
  std::vector<std::string> expected{"LOG.DAT"};
  // A volume without aliases shows the long names not at all.
  for (const std::wstring& alias : {fileAlias, folderAlias})
    if (alias != L"A long file name.txt" && alias != L"Monthly reports") expected.push_back(narrow(alias));
  std::sort(expected.begin(), expected.end());

  FolderVolume volume(folder.path(), FolderVolume::Links::stayInside);
  EXPECT_EQ(listed(volume), expected);
  // Three names are LOG.DAT and both aliases. With fewer, the volume lacks an alias for at least
  // one long name, and the checks that go by alias are passed over.
  if (expected.size() == 3) {
    auto file = volume.openFile({}, narrow(fileAlias));
    char buffer[16] = {};
    EXPECT_EQ(std::string(buffer, file->readAt(0, buffer, sizeof buffer)), "long");
    // One file by either name, so that COPY never copies it onto itself.
    auto writer = volume.openForWriting({});
    auto byLongName = writer->facts("A long file name.txt");
    ASSERT_TRUE(byLongName);
    EXPECT_EQ(file->facts().identity, byLongName->identity);
    // A second file must have another identity; otherwise the equality above would also hold if
    // all files shared one value.
    EXPECT_NE(volume.openFile({}, "LOG.DAT")->facts().identity, byLongName->identity);
    // The alias serves as a folder in a path as well: a listing and a write go through it, and the
    // new file is then looked for under the long folder name.
    EXPECT_EQ(listed(volume, {narrow(folderAlias)}), std::vector<std::string>{"JAN.DAT"});
    writeThrough(volume, {narrow(folderAlias)}, {{"FEB.DAT", "february"}});
    EXPECT_EQ(slurp(folder / "Monthly reports" / "FEB.DAT"), "february");
  }
  // An error of 0 here means that the call threw nothing.
  EXPECT_EQ(dosErrorOf([&] { volume.openFile({}, "SECRET.DAT")->facts(); }), 0)
      << "a hidden file is not listed, yet a name typed in full reaches it, as on DOS";
}

TEST(FolderVolumeWin32, NamesWithTheCodePagesLettersBothWays) {
  const mlogtest::TempFolder folder("code_page");
  FolderVolume volume(folder.path(), FolderVolume::Links::stayInside);
  // A hex escape takes in every hex digit that follows it, so the letter after it matters: S ends
  // \x90 here. Put a letter from A to F there and the literal would have to be split.
  const std::string dosText = "R\x90SUM\x90.TXT";  // RÉSUMÉ.TXT in code page 437
  std::string hostName = volume.hostNameFor(dosText);
  // The host name is UTF-8, where É takes the two bytes C3 89 in place of the single byte 90 of
  // the code page. The 10 bytes of the DOS text become 12.
  EXPECT_EQ(hostName, "R\xC3\x89SUM\xC3\x89.TXT");
  writeThrough(volume, {}, {{hostName, "cv"}});
  EXPECT_EQ(hostNames(folder), std::vector<std::wstring>{L"RÉSUMÉ.TXT"});
  put(folder / L"café.txt", "coffee");
  std::vector<std::string> spellings;
  // Not sorted here, because the order of entries() is itself under test. Plain byte order would
  // put R (52 hex) before the small c (63 hex), so the expected order shows that case does not
  // count.
  for (const DosEntry& entry : volume.entries({})) spellings.push_back(entry.spelling);
  EXPECT_EQ(spellings, (std::vector<std::string>{"caf\x82.txt", dosText}));  // in DOS name order
  EXPECT_EQ(volume.dosSpelling(hostName), dosText);
}

TEST(FolderVolumeWin32, WritesReplacesAndRemovesWholeFiles) {
  const mlogtest::TempFolder folder("writes");
  FolderVolume volume(folder.path(), FolderVolume::Links::stayInside);

  writeThrough(volume, {}, {{"NEW.TXT", "first"}});
  EXPECT_EQ(slurp(folder / "NEW.TXT"), "first");
  auto facts = volume.openForWriting({})->facts("NEW.TXT");
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->size, 5u);

  // Replaced whole, with the times it was given, not hidden, nothing else left.
  FileFacts times;
  times.modified = timespec{981173106, 0};  // 2001-02-03 04:05:06 UTC
  times.accessed = times.modified;
  writeThrough(volume, {}, {{"NEW.TXT", "second version"}, {"MORE.TXT", "more"}}, &times);
  EXPECT_EQ(slurp(folder / "NEW.TXT"), "second version");
  EXPECT_EQ(slurp(folder / "MORE.TXT"), "more");
  // hostNames also returns hidden names, so a temporary file left by either commit would show up
  // as a third one.
  EXPECT_EQ(hostNames(folder), (std::vector<std::wstring>{L"MORE.TXT", L"NEW.TXT"}));
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(::GetFileAttributesExW((folder / "NEW.TXT").c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY), 0u);
  // The third field is the day of the week, 6 for Saturday, and the day of the month comes after
  // it. The conversion ignores the weekday and takes the time as UTC, so the host's time zone
  // plays no part.
  SYSTEMTIME expectedTime{2001, 2, 6, 3, 4, 5, 6, 0};
  FILETIME expected{};
  ASSERT_TRUE(::SystemTimeToFileTime(&expectedTime, &expected));
  EXPECT_EQ(::CompareFileTime(&data.ftLastWriteTime, &expected), 0);

  // Dropped before the commit: nothing changes, nothing is left behind.
  {
    // Neither finish() nor commit() is called. Leaving the block destroys the staged file and then
    // the writer, and that alone must clear away the temporary file.
    auto writer = volume.openForWriting({});
    auto staged = writer->stage("NEW.TXT", 0666, true);
    staged->write("never", 5);
  }
  EXPECT_EQ(slurp(folder / "NEW.TXT"), "second version");
  EXPECT_EQ(hostNames(folder), (std::vector<std::wstring>{L"MORE.TXT", L"NEW.TXT"}));

  // Narrowed to no write permission: read-only, which DOS then cannot replace.
  {
    auto writer = volume.openForWriting({});
    std::vector<std::unique_ptr<StagedFile>> staged;
    staged.push_back(writer->stage("LOCKED.TXT", 0666, false));
    staged.back()->write("kept", 4);
    // Comes after the write and before finish(). 0444 has no write bit, which on Windows turns
    // into the read-only attribute checked below.
    staged.back()->narrowPermissions(0444);
    staged.back()->finish(nullptr);
    EXPECT_EQ(writer->commit(staged).dosError, 0);
  }
  EXPECT_NE(::GetFileAttributesW((folder / "LOCKED.TXT").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);

  // Staged without write permission: a new file is read-only, an existing one keeps its attributes.
  for (auto [name, readOnly] : {std::pair{"NEWRO.TXT", true}, std::pair{"MORE.TXT", false}}) {
    SCOPED_TRACE(name);
    auto writer = volume.openForWriting({});
    std::vector<std::unique_ptr<StagedFile>> staged;
    // Both names are staged with the same 0444, so the difference comes from the target: NEWRO.TXT
    // is new, while MORE.TXT was committed above and stays writable.
    staged.push_back(writer->stage(name, 0444, true));
    staged.back()->write("ro", 2);
    staged.back()->finish(nullptr);
    EXPECT_EQ(writer->commit(staged).dosError, 0);
    EXPECT_EQ((::GetFileAttributesW((folder / name).c_str()) & FILE_ATTRIBUTE_READONLY) != 0, readOnly);
  }

  volume.makeFolder({}, "SUB");
  writeThrough(volume, {"SUB"}, {{"IN.TXT", "inside"}});
  EXPECT_EQ(slurp(folder / "SUB" / "IN.TXT"), "inside");

  auto writer = volume.openForWriting({});
  // These cases rest on what the steps above left: NEW.TXT writable, LOCKED.TXT read-only and SUB
  // a folder. A name that does not exist counts as replaceable, since nothing stands in its way.
  struct Replaceable {
    const char* name;
    int error;
  };
  for (const Replaceable& c : {Replaceable{"NEW.TXT", 0}, Replaceable{"ABSENT.TXT", 0},
                               Replaceable{"LOCKED.TXT", dos_error::pathFileAccessError},
                               Replaceable{"SUB", dos_error::pathFileAccessError}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dosErrorOf([&] { writer->checkReplaceable(c.name); }), c.error);
  }
  // On Windows a colon after a file name picks a stream inside that file. The name is refused at
  // staging, before any content is written.
  EXPECT_EQ(dosErrorOf([&] { writer->stage("NEW.TXT:stream", 0666, true); }), dos_error::badFileName);

  writer->remove("NEW.TXT");
  EXPECT_FALSE(fs::exists(folder / "NEW.TXT"));
  EXPECT_FALSE(writer->facts("NEW.TXT"));
  // The expected number is worked out from ENOENT for a write, so this check follows the shared
  // error table instead of repeating a number from it.
  EXPECT_EQ(dosErrorOf([&] { writer->remove("NEW.TXT"); }), dosErrorFromErrno(ENOENT, Access::write));

  // Trailing dots and blanks go, as Win32 drops them: "TRAIL." is TRAIL.
  writeThrough(volume, {}, {{"TRAIL.", "t"}});
  volume.makeFolder({}, "DOTTED. ");
  EXPECT_EQ(slurp(folder / "TRAIL"), "t");
  EXPECT_TRUE(fs::is_directory(folder / "DOTTED"));
  // With its trailing dots dropped nothing remains of this name, so it is a bad name and not an
  // empty one.
  EXPECT_EQ(dosErrorOf([&] { writer->stage("...", 0666, false); }), dos_error::badFileName);
}

TEST(FolderVolumeWin32, FailuresHaveTheNumbersDosGives) {
  const mlogtest::TempFolder folder("failures");
  put(folder / "IMAGE.IMG", "not a folder");
  fs::create_directory(folder / "DRIVE");
  fs::create_directory(folder / "DRIVE" / "SUB");
  struct Case {
    const char* what;
    // An empty path stands for a drive with no diskette in it.
    fs::path root;
    std::function<void(Volume&)> call;
    int error;
  };
  const Case cases[] = {
      {"no diskette in the drive", "", [](Volume& v) { v.checkReady(); }, dos_error::diskNotReady},
      {"a drive folder that is not there", folder / "NONE", [](Volume& v) { v.checkReady(); },
       dos_error::diskNotReady},
      {"a drive that is a file", folder / "IMAGE.IMG", [](Volume& v) { v.checkReady(); }, dos_error::deviceIoError},
      {"the listing of a missing folder", folder / "DRIVE", [](Volume& v) { v.entries({"NONE"}); },
       dos_error::pathNotFound},
      {"the free space of a missing folder", folder / "DRIVE", [](Volume& v) { v.freeBytes({"NONE"}); },
       dos_error::pathNotFound},
      {"writing into a missing folder", folder / "DRIVE", [](Volume& v) { v.openForWriting({"NONE"}); },
       dos_error::pathNotFound},
      {"a file that is not there", folder / "DRIVE", [](Volume& v) { v.openFile({}, "NONE.TXT"); },
       dos_error::fileNotFound},
      {"a folder opened as a file", folder / "DRIVE", [](Volume& v) { v.openFile({}, "SUB"); },
       dos_error::fileNotFound},
      {"a folder made twice", folder / "DRIVE", [](Volume& v) { v.makeFolder({}, "SUB"); },
       dos_error::pathFileAccessError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built outside dosErrorOf, so a root that is missing or is a file must not fail here: the
    // error has to come from the call under test.
    FolderVolume volume(c.root, FolderVolume::Links::stayInside);
    EXPECT_EQ(dosErrorOf([&] { c.call(volume); }), c.error);
  }
  FolderVolume volume(folder / "DRIVE", FolderVolume::Links::stayInside);
  EXPECT_TRUE(volume.isFolder({"SUB"}));
  EXPECT_FALSE(volume.isFolder({"NONE"}));
  EXPECT_GT(volume.freeBytes({"SUB"}), 0u);
}

TEST(TemporaryFilesWin32, TheCallAsTheProcessEndsRemovesThemAndMakesNoMore) {
  const mlogtest::TempFolder folder("ending");
  put(folder / "LOG.DAT", "old");
  // The child stages LOG.DAT, makes the call and then tries to stage again. It leaves through
  // _Exit, so no destructor can do the removal in place of the call.
  mlogtest::WindowsChild child(mlogtest::programBesideThisOne(L"windows_folder_writer_child.exe"),
                               {L"stage-and-end", folder.path().native(), L"LOG.DAT"});
  // The child exits with 0 only if its second staging was refused with a DosError; had it gone
  // through, the code would be 3.
  EXPECT_EQ(child.wait(30'000), 0u);
  EXPECT_EQ(hostNames(folder), std::vector<std::wstring>{L"LOG.DAT"});
  // The child never committed, so the target must still hold its old content.
  EXPECT_EQ(slurp(folder / "LOG.DAT"), "old");
}

TEST(TemporaryFilesWin32, AFolderOpenedForWritingLosesTheLeftoversOfDeadProcessesOnly) {
  const mlogtest::TempFolder folder("sweep");
  const std::wstring program = mlogtest::programBesideThisOne(L"windows_folder_writer_child.exe");
  // This child sleeps for a minute at most, so the sweep below has to run within that time for its
  // process still to count as alive.
  mlogtest::WindowsChild living(program, {L"wait"});
  // Ended, and its handle kept open, so that no other process gets its id meanwhile.
  mlogtest::WindowsChild ended(program, {L"wait"});
  ended.kill();
  const DWORD dead = ended.id();
  struct Case {
    const char* what;
    std::wstring name;
    bool kept;
  };
  // Only the name with the dead process's id may go. Where no process id can be read from the
  // name, as in x1, the file is kept.
  const Case cases[] = {
      {"a process that is gone", L".LOG.DAT.mlog-" + std::to_wstring(dead) + L"-0", false},
      {"a process that lives", L".LOG.DAT.mlog-" + std::to_wstring(living.id()) + L"-0", true},
      {"this process", L".LOG.DAT.mlog-" + std::to_wstring(::GetCurrentProcessId()) + L"-7", true},
      {"no process id", L".LOG.DAT.mlog-x1-0", true},
      {"an ordinary file", L"LOG.DAT", true},
  };
  for (const Case& c : cases) {
    put(folder / c.name, "x");
    ::SetFileAttributesW((folder / c.name).c_str(), c.name[0] == L'.' ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL);
  }
  FolderVolume volume(folder.path(), FolderVolume::Links::stayInside);
  // The writer is dropped at once: opening the folder is enough to set off the sweep, with nothing
  // staged or committed.
  volume.openForWriting({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fs::exists(folder / c.name), c.kept);
  }
}

// Windows gives a process id again soon: what an earlier process of this
// one's id left (which the sweep keeps as this process's) is passed by.
TEST(TemporaryFilesWin32, NamesLeftByAnEarlierProcessOfTheSameIdArePassedBy) {
  const mlogtest::TempFolder folder("same_id");
  const std::wstring self = std::to_wstring(::GetCurrentProcessId());
  // Takes the numbers 0 to 299 under this process's own id, so staging has to find a name beyond
  // those already there.
  for (int n = 0; n < 300; ++n) put(folder / (L".LOG.DAT.mlog-" + self + L"-" + std::to_wstring(n)), "left");
  FolderVolume volume(folder.path(), FolderVolume::Links::stayInside);
  writeThrough(volume, {}, {{"LOG.DAT", "written"}});
  EXPECT_EQ(slurp(folder / "LOG.DAT"), "written");
  // The 300 leftovers and LOG.DAT: none of the old files was removed or used up, and the writer's
  // own temporary file is gone.
  EXPECT_EQ(hostNames(folder).size(), 301u);
  EXPECT_EQ(listed(volume), std::vector<std::string>{"LOG.DAT"});
}

// The copy killed at many moments: as its process starts, and at moments
// after a copy was seen under way (its temporary file there): while it
// writes, while it is flushed, as it is moved, and in the next one. After
// each kill the target is the old file or one whole new one, DOS sees no
// other name, and the next writer in the folder removes what the killed
// one left.
TEST(DurableCopyWin32, AKilledCopyLeavesTheOldFileOrAWholeNewOne) {
  const mlogtest::TempFolder folder("killed");
  // The child fills its files with capital letters only, so a small o can never be mistaken for
  // one of its generations.
  const std::string old(1000, 'o');
  put(folder / "LOG.DAT", old);
  // 262144 bytes, which the child writes in 64 pieces of 4096, so that a kill can fall between two
  // writes.
  constexpr std::size_t newSize = 256 * 1024;
  const std::wstring program = mlogtest::programBesideThisOne(L"windows_folder_writer_child.exe");
  FolderVolume volume(folder.path(), FolderVolume::Links::stayInside);
  // Kills 0 to 3 come 0, 5, 10 and 15 ms after the start, perhaps before any copy has begun. Kills
  // 4 to 23 wait for a copy to be seen and then 0 to 9 ms more, each delay twice.
  for (DWORD kill = 0; kill < 24; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    {
      mlogtest::WindowsChild child(program, {L"replace", folder.path().native(), L"LOG.DAT", std::to_wstring(newSize)});
      if (kill < 4) {
        ::Sleep(kill * 5);
      } else {
        // A second name in the folder means that a copy is under way. This works only because each
        // round ends with LOG.DAT alone: a leftover from the round before would end the wait at
        // once.
        const ULONGLONG end = ::GetTickCount64() + 20'000;
        bool underWay = false;
        while (!(underWay = hostNames(folder).size() > 1) && ::GetTickCount64() < end) ::Sleep(1);
        ASSERT_TRUE(underWay) << "no copy under way within 20 s";
        ::Sleep((kill - 4) % 10);
      }
      // Killed before the folder is looked at, so that the child does not go on replacing the file
      // during the checks.
      child.kill();
    }
    std::string content = slurp(folder / "LOG.DAT");
    // Whole means the first content or exactly newSize bytes of one letter. Any generation will
    // do, since the file may come from an earlier round. The size is compared first, so front() is
    // never called on an empty string.
    bool whole = content == old ||
                 (content.size() == newSize && content.find_first_not_of(content.front()) == std::string::npos);
    EXPECT_TRUE(whole) << "a torn file of " << content.size() << " bytes";
    // Checked before the sweep, while the killed child's temporary file may still be in the
    // folder: DOS must not see it even then.
    EXPECT_EQ(listed(volume), std::vector<std::string>{"LOG.DAT"});
    // Opening the folder removes what the dead child left, which the next line checks and the next
    // round relies on.
    volume.openForWriting({});
    EXPECT_EQ(hostNames(folder), std::vector<std::wstring>{L"LOG.DAT"});
  }
}

}  // namespace
}  // namespace dos
