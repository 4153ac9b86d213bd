// The diskette drives as the environment names them on Windows: the
// variable's wide text as it is (a letter outside the ANSI code page
// included), and the machine's own drive of the letter when it is unset.
#include "drive_variables.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dos {
namespace {

TEST(DriveVariables, TheVariableOrTheMachinesOwnDrive) {
  struct Case {
    const char* what;
    char letter;
    const wchar_t* value;  // nullptr: unset
    std::wstring path;
  };
  const std::vector<Case> cases = {
      {"A: unset is the machine's A:", 'A', nullptr, L"A:\\"},
      {"B: unset is the machine's B:", 'B', nullptr, L"B:\\"},
      {"an image file", 'A', L"C:\\images\\disk1.img", L"C:\\images\\disk1.img"},
      {"a folder named in Greek", 'B', L"C:\\\u03b4\u03b9\u03c3\u03ba\u03ad\u03c4\u03b1", L"C:\\\u03b4\u03b9\u03c3\u03ba\u03ad\u03c4\u03b1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring name = std::wstring(L"MLOG_DRIVE_") + static_cast<wchar_t>(c.letter);
    ::_wputenv_s(name.c_str(), c.value ? c.value : L"");
    EXPECT_EQ(diskettePathFromEnvironment(c.letter).wstring(), c.path);
    ::_wputenv_s(name.c_str(), L"");
  }
}

}  // namespace
}  // namespace dos
