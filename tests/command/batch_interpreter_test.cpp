/*
 * Runs small batch files through the interpreter and compares the screen text, byte for byte, with
 * what DOS would show, along with the errorlevel or the files left behind where these matter. Most
 * runs go through runBatchLine, which gets a drive map, a command line and, where needed, typed
 * keys and a source of Ctrl-C requests. Table cases start from a cleared temporary folder that is
 * filled again, so no case sees another's files. Unreadable files are links to /proc/self/mem,
 * which ties these tests to Linux.
 */
#include "batch_interpreter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>

#include "batch_runs.h"
#include "file_helpers.h"
#include "temp_folder.h"

namespace command {
namespace {

namespace fs = std::filesystem;
using mlogtest::put;
using mlogtest::slurp;

// Spells out one message many times over. The unknown-commands case needs it six times:
// frobnicate, remark, copying, echoes, mdir and cdrom each get "Bad command or file name", as a
// known command's name at the start of a longer word does not count.
std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(BatchInterpreter, CommandsWithDosWordingAndErrorlevel) {
  struct Case {
    std::string name;
    std::string batch;  // lines of RUN.BAT, run as "run x y"
    std::string output;
    // The level left when the job ends. A failed md leaves it at 0, while a copy that copies
    // nothing sets it to 1.
    int errorLevel;
    // Looks at the files after the run and gets the host folder behind C:\CWD; nullptr when the
    // screen tells enough.
    std::function<void(const fs::path&)> check;
  };
  const std::vector<Case> cases = {
      {"echo states and text", "echo\r\n@echo off\r\necho\r\necho.\r\necho   two  words \r\nECHO.dot\r\n",
       "\r\nC:\\CWD>echo\r\nECHO is on\r\nECHO is off\r\n\r\n  two  words \r\ndot\r\n", 0, nullptr},
      {"parameters and unknown commands",
       "@echo off\r\necho [%0] [%1] [%2] [%3]\r\nfrobnicate\r\nrem ignored\r\nremark\r\ncopying full\r\n"
       "echoes\r\nmdir x\r\ncdrom full\r\n",
       "[run] [x] [y] []\r\n" + repeated("Bad command or file name\r\n", 6), 0,
       [](const fs::path& cwd) { EXPECT_FALSE(fs::exists(cwd / "x")); }},
      {"goto, labels and a missing label",
       "@echo off\r\ngoto Second\r\necho skipped\r\n:second\r\necho here\r\ngoto nowhere\r\necho never\r\n",
       "here\r\nLabel not found\r\n", 0, nullptr},
      {"if exist finds files only, never folders",
       "@echo off\r\nif exist empty\\*.* echo a\r\nif exist full\\*.* echo b\r\nif not exist empty\\*.* echo c\r\n"
       "if exist full echo d\r\nif exist full\\f.txt echo e\r\nif x==x echo f\r\nif not %1==x echo g\r\n",
       "b\r\nc\r\ne\r\nf\r\n", 0, nullptr},
      {"errorlevel after copies",
       "@echo off\r\ncopy full\\nothing.txt empty\r\nif errorlevel 1 echo failed\r\ncopy full\\f.txt empty\r\n"
       "if not errorlevel 1 echo copied\r\nif errorlevel x echo bad\r\n",
       "File not found - FULL\\NOTHING.TXT\r\n        0 file(s) copied\r\nfailed\r\n        1 file(s) copied\r\n"
       "copied\r\nSyntax error\r\n",
       0, [](const fs::path& cwd) { EXPECT_EQ(slurp(cwd / "empty/f.txt"), "file"); }},
      {"a file is never copied onto itself",
       "@echo off\r\ncopy full\\*.* full\r\ncopy full\\f.txt full\\F.TXT\r\n",
       "FULL\\F.TXT\r\nFile cannot be copied onto itself\r\n        0 file(s) copied\r\n"
       "File cannot be copied onto itself\r\n        0 file(s) copied\r\n",
       1, [](const fs::path& cwd) { EXPECT_EQ(slurp(cwd / "full/f.txt"), "file"); }},
      {"copies to a new name, a folder name and several onto one name",
       "@echo off\r\ncopy full\\f.txt g.txt\r\ncopy full empty\r\ncopy full\\*.txt one.txt\r\ncopy\r\n",
       "        1 file(s) copied\r\nFULL\\F.TXT\r\n        1 file(s) copied\r\nInvalid directory\r\n"
       "        0 file(s) copied\r\nRequired parameter missing\r\n",
       1, [](const fs::path& cwd) {
         EXPECT_EQ(slurp(cwd / "g.txt"), "file");
         EXPECT_EQ(slurp(cwd / "empty/f.txt"), "file");
         // Several files onto one name are refused before anything is written, so not even a
         // partial target may appear.
         EXPECT_FALSE(fs::exists(cwd / "one.txt"));
       }},
      {"md and its failures", "@echo off\r\nmd NEW\r\nmd new\r\nmkdir nowhere\\new\r\nmd\r\n",
       "Unable to create directory\r\nUnable to create directory\r\nRequired parameter missing\r\n", 0,
       [](const fs::path& cwd) { EXPECT_TRUE(fs::is_directory(cwd / "NEW")); }},
      {"md makes no folder DOS could not reach: 63 characters of path from the root",
       "@echo off\r\nmd AAAAAAAA\r\ncd AAAAAAAA\r\nmd BBBBBBBB\r\ncd BBBBBBBB\r\nmd CCCCCCCC\r\ncd CCCCCCCC\r\n"
       "md DDDDDDDD\r\ncd DDDDDDDD\r\nmd EEEEEEEE\r\ncd EEEEEEEE\r\nmd FFFFFFFF\r\ncd FFFFFFFF\r\n"
       "md GGGG\r\nmd GGGGG\r\nmd GGGG\\H\r\nmd \\CWD\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGG\r\n",
       "Unable to create directory\r\nUnable to create directory\r\n", 0,
       [](const fs::path& cwd) {
         // \CWD is 4 characters and each of the six folders adds 9 with its backslash, so this
         // path is 58 long and leaves 5 for a backslash and a name.
         const fs::path deepest = cwd / "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF";
         EXPECT_TRUE(fs::is_directory(deepest / "GGGG"));  // \CWD\...\GGGG: 63
         EXPECT_FALSE(fs::exists(deepest / "GGGGG"));       // 64
         EXPECT_FALSE(fs::exists(deepest / "GGGG/H"));
         EXPECT_TRUE(fs::is_directory(deepest / "GGG"));  // from the root, typed whole: 62
       }},
      {"md counts a folder of code page 437's letters by its DOS name, one byte a letter, not by its UTF-8 host name",
       "@echo off\r\nmd \x82\x82\x82\x82\x82\x82\x82\x82\r\ncd \x82\x82\x82\x82\x82\x82\x82\x82\r\nmd B\r\ncd B\r\n"
       "md CCCCCCCC\r\ncd CCCCCCCC\r\nmd DDDDDDDD\r\ncd DDDDDDDD\r\nmd EEEEEEEE\r\ncd EEEEEEEE\r\n"
       "md FFFFFFFF\r\ncd FFFFFFFF\r\nmd GGGGGGGGG.GGG\r\nmd GGGGGGGG.GGG\r\nmd GGGGGGGG\r\n",
       "Unable to create directory\r\nUnable to create directory\r\n", 0,
       [](const fs::path& cwd) {
         // In DOS bytes this is 4 + 9 + 2 + 4 * 9 = 51 long. The host name spends two bytes on
         // each e acute, 8 more in all, and counting those would make \GGGGGGGG 68 instead of 60
         // and wrongly refuse it.
         const fs::path deepest = cwd / "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9/B/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF";
         EXPECT_TRUE(fs::is_directory(deepest / "GGGGGGGG"));  // \CWD\...\GGGGGGGG: 60
         EXPECT_FALSE(fs::exists(deepest / "GGGGGGGG.GGG"));  // 64
       }},
      {"pause and cls", "@echo off\r\npause\r\ncls\r\n", "Press any key to continue . . .\r\n\x1b[2J\x1b[H", 0,
       nullptr},
      {"an Abort keeps the files copied before it", "@echo off\r\ncopy mixed\\*.* empty\r\necho never\r\n",
       "MIXED\\A.TXT\r\nMIXED\\Z.TXT\r\n\r\nGeneral failure reading drive C\r\nAbort, Retry, Fail?\r\n", 1,
       [](const fs::path& cwd) {
         // A.TXT is finished before the read of Z.TXT fails. The run is given no keys, and the
         // unanswered question ends as Abort, so the batch file's last echo is not reached.
         EXPECT_EQ(slurp(cwd / "empty/a.txt"), "a");
         EXPECT_FALSE(fs::exists(cwd / "empty/z.txt"));
       }},
      {"a batch file named in a batch file takes its place", "@echo off\r\nnext %2\r\necho never\r\n",
       "in next with y\r\n", 0, nullptr},
  };
  const mlogtest::TempFolder dir("batch_interpreter");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.clear();
    fs::path cwd = dir / "cwd";
    // The folder "empty" has no files but does hold a subfolder, so IF EXIST empty\*.* is false
    // only if folders are passed over.
    fs::create_directories(cwd / "empty/sub");
    put(cwd / "full/f.txt", "file");
    // Z.TXT cannot be read: /proc/self/mem is a file whose first page is not there.
    put(cwd / "mixed/a.txt", "a");
    fs::create_symlink("/proc/self/mem", cwd / "mixed/z.txt");
    put(cwd / "run.bat", c.batch);
    // The text after the 1Ah end mark must not run. The literal is split there because the e of
    // "echo" would otherwise be read as a further hex digit of \x1a.
    put(cwd / "NEXT.BAT", "@echo off\r\necho in next with %1\r\n\x1a" "echo after the end mark\r\n");
    // C: is rooted at dir, one level above cwd, which is why the prompt reads C:\CWD>. The line
    // gives %0 = run, %1 = x and %2 = y.
    mlogtest::BatchRun run = mlogtest::runBatchLine(dos::DriveMap("", "", cwd, dir), "run x y");
    EXPECT_EQ(run.errorLevel, c.errorLevel);
    EXPECT_EQ(run.screen, c.output);
    if (c.check) c.check(cwd);
  }
}

// A batch file whose read fails: the DOS critical error, and on Fail the
// message DOS gives when it cannot go on with a batch file, never a run of
// nothing. /proc/self/mem is a regular file whose first page cannot be read.
TEST(BatchInterpreter, ABatchFileThatCannotBeReadIsADosError) {
  const mlogtest::TempFolder dir("batch_unreadable");
  fs::path cwd = dir / "cwd";
  fs::create_directories(cwd);
  fs::create_symlink("/proc/self/mem", cwd / "RUN.BAT");
  // The keys answer the critical error twice: r retries, which fails again and brings the same
  // question back, and F gives up.
  mlogtest::BatchRun run = mlogtest::runBatchLine(dos::DriveMap("", "", cwd, dir), "run", "rF");
  EXPECT_EQ(run.errorLevel, 0);
  const std::string prompt = "\r\nGeneral failure reading drive C\r\nAbort, Retry, Fail?";
  EXPECT_EQ(run.screen, prompt + "r\r\n" + prompt + "F\r\nBatch file missing\r\n");
}


// Memory that runs out in the middle of a command is DOS's "Insufficient
// memory", and the batch job ends there, never the program by an uncaught
// exception. Here the text typed on CON is what cannot be held.
TEST(BatchInterpreter, AnAllocationFailureIsInsufficientMemory) {
  // Fails on the first character asked of CON, so the exception rises from inside COPY CON, after
  // the batch file has already run a line.
  struct Exhausted : ConsoleInput {
    std::optional<char> readChar() override { throw std::bad_alloc(); }
  };
  const mlogtest::TempFolder dir("batch_memory");
  fs::path cwd = dir / "cwd";
  put(cwd / "RUN.BAT", mlogtest::batchFile({"echo first", "copy con typed.txt", "echo never"}));
  Teletype out;
  ScriptedKeys keys("");
  Exhausted con;
  // Put together by hand because the test needs its own console input. The screen text is read
  // from out after the run, so the interpreter has to write to this very object.
  InterpreterState state(dos::DriveMap("", "", cwd, dir), out, keys, con);
  EXPECT_EQ(BatchInterpreter(state).runLine("run"), 1);
  EXPECT_EQ(out.text(), "first\r\nInsufficient memory\r\n");
  // The copy had not received a character when it failed, and its target must not be left behind.
  EXPECT_FALSE(fs::exists(cwd / "typed.txt"));
}

// A Ctrl-C outside a key wait, noted before the batch lines given (1: the
// first line read).
class BreaksBefore : public BreakRequests {
 public:
  explicit BreaksBefore(std::vector<int> lines) : lines_(std::move(lines)) {}
  void watch(bool on) override { watching_ = on; }
  bool take() override {
    // Requests made while nobody watches are not counted, so the line numbers mean watched lines
    // only.
    if (!watching_) return false;
    // Raised before the search, so the first line is 1. The count is not reset by watch() and runs
    // on through CALLed files.
    ++asked_;
    return std::find(lines_.begin(), lines_.end(), asked_) != lines_.end();
  }

 private:
  std::vector<int> lines_;
  int asked_ = 0;
  bool watching_ = false;
};

// CALL runs a batch file and comes back, each with its own parameters;
// Ctrl-C in a batch job asks "Terminate batch job (Y/N)?": Y ends the job,
// the batch files that CALLed too, N goes on with the next line.
TEST(BatchInterpreter, CallAndCtrlC) {
  struct Case {
    std::string name;
    std::string line;   // run in C:\CWD, which holds the batch files below
    // The key after \x03 answers the question. If it is neither Y nor N it is not echoed and the
    // next key is awaited; with "\x03x" the input then ends, which counts as Y.
    std::string keys;   // typed at the key waits; \x03 is Ctrl-C
    std::vector<int> breaks;  // Ctrl-C noted before these lines
    std::string output;
  };
  // The answer is echoed straight after the trailing space. A Ctrl-C at PAUSE shows ^C before this
  // question, one between lines only an empty line.
  const std::string terminate = "Terminate batch job (Y/N)? ";
  const std::string paused = "Press any key to continue . . .";
  const std::vector<Case> cases = {
      {"CALL comes back, and each file has its own parameters", "outer x", "", {},
       "[x]\r\nin sub [sub] [a] [b]\r\n[x] back\r\n"},
      {"CALLs nest; GOTO stays in its own file", "call nest", "", {},
       "in nest\r\nin sub [SUB] [] []\r\nnest again\r\n"},
      {"CALL of what is no batch file", "call nothing", "", {}, "Bad command or file name\r\n"},
      {"a batch file that CALLs itself without end stops where memory would", "self", "", {},
       "Insufficient memory\r\n"},
      {"Ctrl-C at PAUSE, N: the next line runs", "pauses", "\x03n", {},
       paused + "^C\r\n" + terminate + "n\r\nafter\r\n"},
      {"Ctrl-C at PAUSE in a CALLed file, Y: the callers end too", "call outpause", "\x03Y", {},
       paused + "^C\r\n" + terminate + "Y\r\n"},
      {"other keys are no answer; the end of input answers Y", "pauses", "\x03x", {},
       paused + "^C\r\n" + terminate + "\r\n"},
      {"a Ctrl-C between lines asks before the next line", "lines", "N", {3},
       "one\r\n\r\n" + terminate + "N\r\ntwo\r\n"},
      {"a Ctrl-C between lines, Y: the line never runs", "lines", "y", {3}, "one\r\n\r\n" + terminate + "y\r\n"},
      {"outside a batch job Ctrl-C at PAUSE is a key like any", "pause", "\x03", {1}, paused + "\r\n"},
  };
  const mlogtest::TempFolder dir("batch_call");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.clear();
    fs::path cwd = dir / "cwd";
    put(cwd / "OUTER.BAT", "@echo off\r\necho [%1]\r\ncall sub a b\r\necho [%1] back\r\n");
    // Leaves echo as it finds it, so the expected output holds only when the caller has turned
    // echo off. Its :end label has a twin in NEST.BAT.
    put(cwd / "SUB.BAT", "echo in sub [%0] [%1] [%2]\r\ngoto end\r\necho never\r\n:end\r\n");
    // After the CALL, goto must find this file's own :end and not the one in SUB.BAT; only then
    // does "nest again" appear.
    put(cwd / "NEST.BAT", "@echo off\r\necho in nest\r\ncall SUB\r\ngoto end\r\n:end\r\necho nest again\r\n");
    // "unwound" must not show: running out of memory ends the whole chain of calls, not just the
    // innermost one.
    put(cwd / "SELF.BAT", "@echo off\r\ncall self\r\necho unwound\r\n");
    put(cwd / "PAUSES.BAT", "@echo off\r\npause\r\necho after\r\n");
    put(cwd / "OUTPAUSE.BAT", "@echo off\r\ncall pauses\r\necho caller goes on\r\n");
    put(cwd / "LINES.BAT", "@echo off\r\necho one\r\necho two\r\n");
    // Made anew for each case, so its line count starts from 1 again.
    BreaksBefore breaks(c.breaks);
    mlogtest::BatchRun run = mlogtest::runBatchLine(dos::DriveMap("", "", cwd, dir), c.line, c.keys, "", &breaks);
    EXPECT_EQ(run.screen, c.output);
  }
}

}  // namespace
}  // namespace command
