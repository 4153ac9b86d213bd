#pragma once
// Locales for the tests of terminals in other character sets. The C library
// here may know only C and C.UTF-8: en_US.ISO-8859-1 is built once per test
// program with localedef (a bounded run: a time limit, a file-size limit)
// into a folder of its own, which a program finds through LOCPATH.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "run_program.h"

namespace mlogtest {

class TestLocales {
 public:
  static const TestLocales& get() {
    static TestLocales built;
    return built;
  }
  // LOCPATH for the program under test.
  const std::filesystem::path& path() const { return dir_; }
  // False when localedef could not build it (package locales missing).
  bool hasLatin1() const { return latin1_; }
  ~TestLocales() { std::filesystem::remove_all(dir_); }

 private:
  TestLocales() : dir_(std::filesystem::temp_directory_path() / ("mlog_locales_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
    const std::filesystem::path latin1 = dir_ / "en_US.ISO-8859-1";
    // localedef may warn and exit non-zero with the locale built all the same.
    const ProgramRun run =
        runProgram("/bin/sh", {"-c", "exec localedef -i en_US -f ISO-8859-1 \"$0\"", latin1.string()});
    latin1_ = !run.timedOut && std::filesystem::exists(latin1 / "LC_CTYPE");
  }
  std::filesystem::path dir_;
  bool latin1_ = false;
};

}  // namespace mlogtest
