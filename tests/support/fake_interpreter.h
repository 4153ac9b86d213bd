#pragma once
// A stand-in for the command interpreter of the program under test: a
// shell script, named by COMSPEC while the object lives, that records every
// call as one line with each argument in brackets, such as
// "[/C][mlogback.bat a LOG.DAT]", so that a test sees exactly what it was
// given and how often. On Windows a program beside the test binary,
// fake_interpreter.exe, records its arguments after /C joined by blanks, as
// the one command line cmd.exe would take.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "environment_variables.h"
#include "file_helpers.h"

namespace mlogtest {

class FakeInterpreter {
 public:
  // The script and its record go into `folder`.
  explicit FakeInterpreter(const std::filesystem::path& folder)
      : script_(folder / "comspec.sh"), record_(folder / "comspec.calls") {
    if (const char* before = ::getenv("COMSPEC")) before_ = before;
#ifdef _WIN32
    std::wstring self(MAX_PATH, L'\0');
    self.resize(::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    script_ = std::filesystem::path(self).parent_path() / "fake_interpreter.exe";
    setVariable("MLOG_FAKE_INTERPRETER_RECORD", record_.string().c_str());
#else
    std::ofstream(script_) << "#!/bin/sh\n{ for a in \"$@\"; do printf '[%s]' \"$a\"; done; echo; } >> '"
                           << record_.string() << "'\n";
    std::filesystem::permissions(script_, std::filesystem::perms::owner_all);
#endif
    setVariable("COMSPEC", script_.string().c_str());
  }
  ~FakeInterpreter() {
    if (before_)
      setVariable("COMSPEC", before_->c_str());
    else
      unsetVariable("COMSPEC");
  }
  FakeInterpreter(const FakeInterpreter&) = delete;
  FakeInterpreter& operator=(const FakeInterpreter&) = delete;

  // Every call so far, one line each; "" when there was none.
  std::string calls() const { return called() ? slurp(record_) : ""; }
  bool called() const { return std::filesystem::exists(record_); }
  void forget() const { std::filesystem::remove(record_); }

 private:
  std::filesystem::path script_, record_;
  std::optional<std::string> before_;
};

}  // namespace mlogtest
