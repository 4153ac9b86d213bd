// Where mlogcmd does what COMMAND.COM does, though mlogarch's scripts never
// rely on it: devices, ECHO's text, typed names in upper case, the line
// length, ERRORLEVEL as a byte, COPY's switches, joins and renames.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "batch_runs.h"
#include "file_helpers.h"
#include "temp_folder.h"

namespace command {
namespace {

namespace fs = std::filesystem;
using mlogtest::namesIn;
using mlogtest::put;
using mlogtest::slurp;

// One script with its console input, and the screen text and files it must produce.
struct Case {
  std::string name;
  std::vector<std::string> lines;  // of RUN.BAT after "@echo off"
  std::string console;             // what CON gives
  std::string output;
  std::function<void(const fs::path& cwd)> check;
};

TEST(DosCompatibility, AsCommandComDoesIt) {
  const std::string copied1 = "        1 file(s) copied\r\n";
  // Two expectations need arithmetic. The command word and its space take 5 of the 127 characters
  // in a line, so 122 of the 130 x's are printed. After the failed COPY the level is 1, and 257
  // and 256 are 1 and 0 as bytes, so both tests hold while the one for 2 does not.
  const std::vector<Case> cases = {
      {"device names exist in every folder that exists",
       {"if exist NUL echo a", "if exist full\\NUL echo b", "if exist full\\con.txt echo c",
        "if exist nodir\\NUL echo d", "if exist full\\f.txt\\NUL echo e", "if not exist nodir\\NUL echo f"},
       "", "a\r\nb\r\nc\r\nf\r\n", nullptr},
      {"COPY to NUL and CON uses the devices",
       {"copy full\\f.txt NUL", "copy full\\f.txt full\\CON", "copy full\\*.txt nul"},
       "", copied1 + "file" + copied1 + "FULL\\F.TXT\r\nFULL\\G.TXT\r\n        2 file(s) copied\r\n",
       [](const fs::path& cwd) {
         EXPECT_EQ(namesIn(cwd), (std::vector<std::string>{"blocked", "empty", "full", "run.bat"}));
         // The nul in this list is the host file from the setup, not something COPY made.
         EXPECT_EQ(namesIn(cwd / "full"), (std::vector<std::string>{"f.txt", "g.txt", "nul"}));
       }},
      {"COPY from CON up to Ctrl-Z, and from NUL", {"copy CON typed.txt", "copy nul empty.txt"},
       "one\ntwo\r\n\x1a" "after", copied1 + copied1,
       [](const fs::path& cwd) {
         // The bare newline typed after one is stored as a carriage return and line feed, the pair
         // after two is not doubled, and everything from Ctrl-Z on is dropped.
         EXPECT_EQ(slurp(cwd / "typed.txt"), "one\r\ntwo\r\n");
         // Copying from NUL still creates the target, so its existence is checked apart from its
         // empty content.
         EXPECT_TRUE(fs::exists(cwd / "empty.txt"));
         EXPECT_EQ(slurp(cwd / "empty.txt"), "");
       }},
      {"ECHO's text starts at the second character after ECHO",
       {"echo     five", "echo:x", "echo[x", "echo/x", "echo.on", "echo  off"}, "",
       "    five\r\nx\r\nx\r\nx\r\non\r\n", nullptr},
      {"typed paths are upper case in what COPY prints", {"copy full\\x.dat", "copy full\\*.txt empty"}, "",
       "File not found - FULL\\X.DAT\r\n        0 file(s) copied\r\nFULL\\F.TXT\r\nFULL\\G.TXT\r\n"
       "        2 file(s) copied\r\n",
       nullptr},
      {"a batch line is cut at 127 characters", {"echo " + std::string(130, 'x'), "echo next"}, "",
       std::string(122, 'x') + "\r\nnext\r\n", nullptr},
      {"ERRORLEVEL is compared as a byte",
       {"copy nothing.txt empty", "if errorlevel 257 echo a", "if errorlevel 256 echo b", "if errorlevel 2 echo c"},
       "", "File not found - NOTHING.TXT\r\n        0 file(s) copied\r\na\r\nb\r\n", nullptr},
      {"a folder where a target file must go is told",
       {"copy full\\f.txt blocked", "copy full\\*.txt blocked", "if errorlevel 1 echo failed"}, "",
       "File creation error\r\n        0 file(s) copied\r\nFULL\\F.TXT\r\nFile creation error\r\nFULL\\G.TXT\r\n" +
           copied1 + "failed\r\n",
       [](const fs::path& cwd) {
         // The folder in the way must survive. COPY goes on to g.txt after that failure, which is
         // why one file is counted and the errorlevel is still 1.
         EXPECT_TRUE(fs::is_directory(cwd / "blocked/F.TXT"));
         EXPECT_EQ(slurp(cwd / "blocked/g.txt"), "gee\x1aignored");
       }},
      {"a switch after a name, and too many names",
       {"copy full\\f.txt/V empty", "copy full\\f.txt empty other", "if errorlevel 1 echo failed"}, "",
       copied1 + "Too many parameters\r\nfailed\r\n",
       [](const fs::path& cwd) { EXPECT_EQ(slurp(cwd / "empty/f.txt"), "file"); }},
      {"joined files: text up to Ctrl-Z and a Ctrl-Z after, or whole with /B",
       {"copy full\\f.txt+full\\g.txt joined.txt", "copy /b full\\f.txt + full\\g.txt binary.txt",
        "copy full\\g.txt+full\\f.txt"},
       "", "FULL\\F.TXT\r\nFULL\\G.TXT\r\n" + copied1 + "FULL\\F.TXT\r\nFULL\\G.TXT\r\n" + copied1 +
               "FULL\\G.TXT\r\nFULL\\F.TXT\r\n" + copied1,
       [](const fs::path& cwd) {
         // The text join drops the Ctrl-Z in g.txt with all that follows and ends the result with
         // a mark of its own; /B keeps those bytes and adds none.
         EXPECT_EQ(slurp(cwd / "joined.txt"), "filegee\x1a");
         EXPECT_EQ(slurp(cwd / "binary.txt"), "filegee\x1aignored");
         // This join names no target and writes into its first source, so it has to come after the
         // two joins that read g.txt.
         EXPECT_EQ(slurp(cwd / "full/g.txt"), "geefile\x1a");  // A+B adds B to A
       }},
      {"a wildcard target renames by its pattern",
       {"copy full\\*.txt empty\\*.bak", "copy full\\f.txt empty\\NEW.*", "copy full\\g.txt empty\\?X*.T"}, "",
       "FULL\\F.TXT\r\nFULL\\G.TXT\r\n        2 file(s) copied\r\n" + copied1 + copied1,
       [](const fs::path& cwd) {
         // In ?X*.T the question mark takes the g, X stands for itself and the star finds no
         // letters left, which gives gX.T. NEW.* takes its extension from f.txt.
         EXPECT_EQ(namesIn(cwd / "empty"), (std::vector<std::string>{"NEW.txt", "f.bak", "g.bak", "gX.T"}));
         EXPECT_EQ(slurp(cwd / "empty/f.bak"), "file");
         // A plain copy of one file keeps the bytes after Ctrl-Z, unlike a text join.
         EXPECT_EQ(slurp(cwd / "empty/gX.T"), "gee\x1aignored");
       }},
  };
  const mlogtest::TempFolder dir("dos_compatibility");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.clear();
    fs::path cwd = dir / "cwd";
    put(cwd / "full/f.txt", "file");
    put(cwd / "full/g.txt", "gee\x1aignored");
    // Planted so that a COPY which treats NUL as an ordinary path would overwrite it; the content
    // is checked after each case.
    put(cwd / "full/nul", "a host file named as the device");
    fs::create_directories(cwd / "empty");
    // The folder is in upper case while the source is f.txt, so the clash shows up only if names
    // are compared without regard to case.
    fs::create_directories(cwd / "blocked/F.TXT");
    put(cwd / "run.bat", mlogtest::batchFile(c.lines));
    EXPECT_EQ(mlogtest::runBatchLine(dos::DriveMap("", "", cwd, dir), "run", "", c.console).screen, c.output);
    if (c.check) c.check(cwd);
    EXPECT_EQ(slurp(cwd / "full/nul"), "a host file named as the device");
  }
}

}  // namespace
}  // namespace command
