// --help and --version of mlogarch, mlogcmd and mlogbar, run as built in a
// pseudo-terminal from an empty folder: the answer on standard output, exit
// status 0, no file made, and the terminal neither drawn on nor switched to
// raw mode, whether standard output is the terminal or a file.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "file_helpers.h"
#include "mlog_version.h"
#include "pty_screen.h"
#include "temp_folder.h"
#include "terminal_modes.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using mlogtest::namesIn;
using mlogtest::slurp;

constexpr auto patience = 10s;

struct Case {
  std::string what;
  std::string program;
  std::vector<std::string> args;
  int status;
  // What standard output holds, in this order (nothing at all when empty).
  std::vector<std::string> lines;
};

const std::vector<Case> cases = {
    {"mlogarch version", "mlogarch", {"--version"}, 0, {"mlogarch " MLOG_VERSION}},
    {"mlogcmd version", "mlogcmd", {"--version"}, 0, {"mlogcmd " MLOG_VERSION}},
    {"mlogbar version", "mlogbar", {"--version"}, 0, {"mlogbar " MLOG_VERSION}},
    {"mlogarch help", "mlogarch", {"--help"}, 0,
     {"Usage: mlogarch", "MLOG_DRIVE_A, MLOG_DRIVE_B", "COMSPEC", "mlogmain.scc", "mlogback.bat, mlogrest.bat",
      "--version", "More in mlogarch(1)."}},
    {"mlogcmd help", "mlogcmd", {"--help"}, 0,
     {"Usage: mlogcmd /C COMMAND-LINE", "MLOG_DRIVE_A, MLOG_DRIVE_B", "--version", "More in mlogcmd(1)."}},
    {"mlogbar help", "mlogbar", {"--help"}, 0,
     {"Usage: mlogbar", "MLOG_DISPLAY", "MLOG_ADAPTER", "mlogbar.dat", "mlog_display_window.so", "--version",
      "More in mlogbar(1)."}},
    // Only the first argument asks: after /C the words are the command line.
    {"mlogcmd echoes --help", "mlogcmd", {"/C", "ECHO", "--help"}, 0, {"--help"}},
    // mlogcmd without /C stays an error, its usage on standard error.
    {"mlogcmd without /C", "mlogcmd", {}, 1, {}},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// `text` holds each of `parts`, one after the other.
bool holdsInOrder(const std::string& text, const std::vector<std::string>& parts) {
  std::size_t at = 0;
  for (const auto& part : parts) {
    at = text.find(part, at);
    if (at == std::string::npos) return false;
    at += part.size();
  }
  return true;
}

struct AboutOptions : ::testing::TestWithParam<Case> {
  mlogtest::TempFolder empty{"about_options_empty"};
  mlogtest::TempFolder outputs{"about_options_outputs"};

  // The program in a pseudo-terminal in the empty folder, through sh so that
  // standard input, output and error can be given.
  std::unique_ptr<mlogtest::PtyScreen> start(const std::string& redirections) {
    const Case& c = GetParam();
    std::vector<std::string> argv = {"sh", "-c", "exec \"$@\" " + redirections, "sh",
                                     mlogtest::builtProgram(c.program)};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    return std::make_unique<mlogtest::PtyScreen>(mlogtest::PtyOptions{.argv = argv, .workingDir = empty.string()});
  }
};

TEST_P(AboutOptions, AnswersOnStandardOutputWithoutTheTerminal) {
  const Case& c = GetParam();
  const fs::path out = outputs / "out", err = outputs / "err";
  auto app = start("</dev/null >'" + out.string() + "' 2>'" + err.string() + "'");
  EXPECT_EQ(app->exitCode(patience), c.status) << c.what;
  app->waitForQuiet(50ms, 1s);
  EXPECT_EQ(app->transcript(), "") << c.what << ": drew on the terminal";
  EXPECT_TRUE(mlogtest::modesKept(*app)) << c.what;
  EXPECT_TRUE(holdsInOrder(slurp(out), c.lines)) << c.what << ":\n" << slurp(out);
  if (c.lines.empty()) {
    EXPECT_EQ(slurp(out), "") << c.what;
  }
  if (c.status == 0) {
    EXPECT_EQ(slurp(err), "") << c.what;
  } else {
    EXPECT_NE(slurp(err), "") << c.what << ": no reason given";
  }
  EXPECT_TRUE(namesIn(empty).empty()) << c.what << ": made a file";
}

TEST_P(AboutOptions, OnTheTerminalWritesOnlyText) {
  const Case& c = GetParam();
  auto app = start("");
  EXPECT_EQ(app->exitCode(patience), c.status) << c.what;
  app->waitForQuiet(50ms, 1s);
  // Text only (the terminal turns each line end into CR LF), no sequences.
  std::string shown = app->transcript();
  EXPECT_EQ(shown.find('\x1B'), std::string::npos) << c.what << ": an escape sequence";
  EXPECT_TRUE(holdsInOrder(shown, c.lines)) << c.what << ":\n" << shown;
  EXPECT_TRUE(mlogtest::modesKept(*app)) << c.what;
  EXPECT_TRUE(namesIn(empty).empty()) << c.what << ": made a file";
}

INSTANTIATE_TEST_SUITE_P(Programs, AboutOptions, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& row) {
                           std::string name;
                           for (char ch : row.param.what)
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

TEST(AboutOptionsOutput, AFullStandardOutputIsAFailure) {
  // /dev/full takes nothing: the answer is lost, and the status says so.
  for (const char* program : {"mlogarch", "mlogcmd", "mlogbar"}) {
    mlogtest::PtyScreen app({.argv = {"sh", "-c", "exec \"$0\" --version >/dev/full 2>/dev/null",
                                      mlogtest::builtProgram(program)}});
    EXPECT_EQ(app.exitCode(patience), 1) << program;
  }
}

}  // namespace
