#pragma once
// A stand-in for the command interpreter of the program under test: a
// shell script, named by COMSPEC while the object lives, that records every
// call as one line with each argument in brackets, such as
// "[/C][mlogback.bat a LOG.DAT]", so that a test sees exactly what it was
// given and how often.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "file_helpers.h"

namespace mlogtest {

class FakeInterpreter {
 public:
  // The script and its record go into `folder`.
  explicit FakeInterpreter(const std::filesystem::path& folder)
      : script_(folder / "comspec.sh"), record_(folder / "comspec.calls") {
    if (const char* before = ::getenv("COMSPEC")) before_ = before;
    std::ofstream(script_) << "#!/bin/sh\n{ for a in \"$@\"; do printf '[%s]' \"$a\"; done; echo; } >> '"
                           << record_.string() << "'\n";
    std::filesystem::permissions(script_, std::filesystem::perms::owner_all);
    ::setenv("COMSPEC", script_.c_str(), 1);
  }
  ~FakeInterpreter() {
    if (before_)
      ::setenv("COMSPEC", before_->c_str(), 1);
    else
      ::unsetenv("COMSPEC");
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
