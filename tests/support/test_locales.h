#pragma once
// Locales for the tests of terminals in other character sets. The C library
// here may know only C and C.UTF-8: en_US.ISO-8859-1 is built once per test
// program with localedef (a bounded run: a time limit, a file-size limit)
// into a folder of its own, which a program finds through LOCPATH.
#include <filesystem>

#include "run_program.h"
#include "temp_folder.h"

namespace mlogtest {

class TestLocales {
 public:
  static const TestLocales& get() {
    static TestLocales built;
    return built;
  }
  // LOCPATH for the program under test.
  const std::filesystem::path& path() const { return dir_.path(); }
  // False when localedef could not build it (package locales missing).
  bool hasLatin1() const { return latin1_; }

 private:
  TestLocales() {
    const std::filesystem::path latin1 = dir_ / "en_US.ISO-8859-1";
    // localedef may warn and exit non-zero with the locale built all the same.
    const ProgramRun run =
        runProgram("/bin/sh", {"-c", "exec localedef -i en_US -f ISO-8859-1 \"$0\"", latin1.string()});
    latin1_ = !run.timedOut && std::filesystem::exists(latin1 / "LC_CTYPE");
  }
  TempFolder dir_{"mlog_locales"};
  bool latin1_ = false;
};

}  // namespace mlogtest
