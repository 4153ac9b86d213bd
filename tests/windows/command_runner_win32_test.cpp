// The command interpreter on Windows: the /C line quoted for cmd.exe, and
// run through wine's cmd.exe with the file names DOS allows that mean
// something to cmd.exe (& ^ ( ) ! and the rest): the batch file gets each
// whole, and none starts another command or redirects; a % is refused.
#include "dos_command_runner.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dos_error.h"
#include "temp_folder.h"
#include "windows_command_line.h"

namespace dos {
namespace {

namespace fs = std::filesystem;

TEST(CommandRunnerWin32, TheLineIsQuotedForCmd) {
  struct Case {
    const char* line;
    const wchar_t* wanted;
  };
  const std::vector<Case> cases = {
      {"mlogback.bat A LOG.DAT", LR"q("C:\cmd.exe" /C mlogback.bat "A" "LOG.DAT")q"},
      {"mlogback.bat A *.*", LR"q("C:\cmd.exe" /C mlogback.bat "A" "*.*")q"},
      {"mlogback.bat A A&B.DAT", LR"q("C:\cmd.exe" /C mlogback.bat "A" "A&B.DAT")q"},
      {"mlogback.bat A A|B^C.(1)", LR"q("C:\cmd.exe" /C mlogback.bat "A" "A|B^C.(1)")q"},
      {"mlogback.bat A A>C.TXT", LR"q("C:\cmd.exe" /C mlogback.bat "A" "A>C.TXT")q"},
      {"mlogrest.bat  B  X.DAT", LR"q("C:\cmd.exe" /C mlogrest.bat "B" "X.DAT")q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(cmdCommandLine(L"C:\\cmd.exe", c.line), c.wanted);
  }
  for (const char* refused : {"mlogback.bat A \"A.DAT", "mlogback.bat A A\tB", "mlogback.bat A A%PATH%.D",
                              "mlogback.bat A 100%.DAT"}) {
    SCOPED_TRACE(refused);
    try {
      cmdCommandLine(L"C:\\cmd.exe", refused);
      ADD_FAILURE() << "not refused";
    } catch (const DosError& error) {
      EXPECT_EQ(error.number(), dos_error::illegalFunctionCall);
    }
  }
}

void writeFile(const fs::path& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// In a folder of its own: the batch file copies src\%2 to dst, as
// mlogback.bat copies; B.BAT, C.BAT and the rest mark that they ran, should
// a name's & or | start them.
class CmdRun : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = fs::current_path();
    fs::current_path(folder.path());
    fs::create_directory("src");
    fs::create_directory("dst");
    writeFile("show.bat", "@echo off\r\ncopy src\\%2 dst >NUL\r\n");
    for (const char* command : {"B", "C", "D"})
      writeFile(std::string(command) + ".BAT", std::string("@echo ran> RAN-") + command + ".TXT\r\n");
  }
  void TearDown() override { fs::current_path(previous); }
  mlogtest::TempFolder folder{"command_runner"};
  fs::path previous;
};

TEST_F(CmdRun, NamesWithCmdsSpecialCharactersReachTheBatchFileWhole) {
  const std::vector<std::string> names = {"LOG.DAT", "A&B",     "A&C.DAT", "A^D.DAT",  "(A).DAT",
                                          "A!B!",    "'A'.DAT", "A`B~C.{}", "@#$-_.DAT", "A&B&C&D"};
  std::string comspec = commandInterpreterPath();
  ASSERT_FALSE(comspec.empty());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    writeFile(fs::path("src") / name, "content of " + name);
    EXPECT_EQ(runCommandInterpreter(comspec, "show.bat A " + name), 0);
    EXPECT_EQ(readFile(fs::path("dst") / name), "content of " + name);
  }
  // Names no file can have, which the quotes keep from piping or redirecting.
  for (const char* name : {"A|B", "A>C.TXT", "A<D"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(runCommandInterpreter(comspec, std::string("show.bat A ") + name), 0);  // no such file
  }
  EXPECT_FALSE(fs::exists("C.TXT"));
  for (const char* mark : {"RAN-B.TXT", "RAN-C.TXT", "RAN-D.TXT"}) EXPECT_FALSE(fs::exists(mark)) << mark;
}

TEST_F(CmdRun, AnUnquotedNameWouldHaveStartedAnotherCommand) {
  // The fault the quoting keeps out, shown on this cmd.exe: the same batch
  // file given A&B bare runs B.BAT.
  std::wstring line = L"\"" + fs::path(commandInterpreterPath()).wstring() + L"\" /C show.bat A A&B";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  ASSERT_EQ(::WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  EXPECT_TRUE(fs::exists("RAN-B.TXT"));
}

}  // namespace
}  // namespace dos
