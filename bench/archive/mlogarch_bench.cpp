// mlogarch at its file-name prompt, side by side with vim and nano in one
// run: idle CPU while waiting for a key, key-to-echo latency, bytes written
// per typed character, and the time from start to the first full screen.
// The programs take turns key by key, so a busy machine hurts all alike.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench_runs.h"
#include "process_counters.h"
#include "pty_screen.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Per program. The 99th percentile of 300 sorted times is index 296, which leaves three slower
// ones above it.
constexpr int echoSamples = 300;
constexpr int startRuns = 15;
constexpr auto idleWindow = 3s;
constexpr auto patience = 5s;

// Tries each PATH entry in turn. For "/bin:/usr/bin" the entries start at 0 and 5, and the next
// start, 14, is past the length of 13 and ends the loop.
bool onPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  for (std::size_t at = 0; at <= dirs.size();) {
    std::size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    if (::access((dirs.substr(at, end - at) + "/" + name).c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

struct Subject {
  std::string name;
  std::vector<std::string> argv;
  std::string workingDir;
  std::string keysToField;                   // from the first screen to typing in a field
  std::function<bool(mlogtest::PtyScreen&)> ready;  // the first screen is complete
  std::function<bool(mlogtest::PtyScreen&)> atField;
  int lineLength;  // characters typed before going back to the start of the field
  std::string toFieldStart;
};

// One program's running screen and its figures. It refers to its Subject without owning it, so the
// subjects must outlive the sessions and stay where they are in memory. The figures that start at
// -1 stay so when they could not be measured, and print as n/a.
struct Session {
  explicit Session(const Subject& measured) : subject(measured) {}
  const Subject& subject;
  std::unique_ptr<mlogtest::PtyScreen> app;
  int typed = 0;
  std::vector<double> echoMs;
  std::size_t echoBytes = 0;
  double idlePercent = -1;
  double wakeupsPerSecond = -1;
  std::vector<double> startMs;

  // Waits for the first screen before sending keys, then for the field, then for quiet, so that
  // late drawing is not counted against the first typed character. False when any of these waits
  // runs out.
  bool open() {
    app = std::make_unique<mlogtest::PtyScreen>(
        mlogtest::PtyOptions{.argv = subject.argv, .workingDir = subject.workingDir});
    if (!app->waitUntil([&] { return subject.ready(*app); }, patience)) return false;
    app->send(subject.keysToField);
    return app->waitUntil([&] { return subject.atField(*app); }, patience) &&
           app->waitForQuiet(100ms, patience);
  }

  // One typed character: the time until it shows where the cursor stood,
  // and every byte written for it once the program has gone quiet.
  void echoOne(int sample) {
    if (typed == subject.lineLength) {
      app->send(subject.toFieldStart);
      app->waitForQuiet(30ms, patience);
      typed = 0;
    }
    // The letter changes with each line: with a length of 11, samples 0 to 10 type 'a' and 11 to
    // 21 type 'b'. Going back over the same field therefore never finds the awaited letter already
    // there, which would end the wait at once.
    const char ch = static_cast<char>('a' + (sample / subject.lineLength) % 26);
    // Read before sending, because the character appears where the cursor is now and the cursor
    // then moves on.
    const mlogtest::CursorInfo at = app->cursor();
    const std::size_t before = app->bytesWritten();
    const auto sent = Clock::now();
    app->send(std::string(1, ch));
    const bool shown = app->waitUntil(
        [&] { return app->cell(at.row, at.col).codepoint == static_cast<char32_t>(ch); }, patience);
    // Taken before the wait for quiet, so those 20 ms stay out of the latency while the bytes
    // written during them still count.
    const auto seen = Clock::now();
    app->waitForQuiet(20ms, patience);
    // Counted even when the echo never showed, to keep the line position in step with the sample
    // number that picks the letter.
    ++typed;
    // A missed echo adds neither time nor bytes, so the number of times is also the right divisor
    // for the bytes.
    if (!shown) return;
    echoMs.push_back(std::chrono::duration<double, std::milli>(seen - sent).count());
    echoBytes += app->bytesWritten() - before;
  }

  // Processor time and wakeups (each sleep of its own accord ends in one)
  // while it waits at the field.
  void measureIdle() {
    app->waitForQuiet(200ms, patience);
    const long long cpuFirst = bench::cpuNanoseconds(app->pid());
    const long long switchesFirst = bench::voluntarySwitches(app->pid());
    const auto from = Clock::now();
    std::this_thread::sleep_for(idleWindow);
    const long long cpuLast = bench::cpuNanoseconds(app->pid());
    const long long switchesLast = bench::voluntarySwitches(app->pid());
    const double wallNs = std::chrono::duration<double, std::nano>(Clock::now() - from).count();
    // 3 ms of processor time over 3 s gives 0.1%. A negative reading on either side leaves the
    // figure at -1.
    if (cpuFirst >= 0 && cpuLast >= 0) idlePercent = 100.0 * static_cast<double>(cpuLast - cpuFirst) / wallNs;
    if (switchesFirst >= 0 && switchesLast >= 0)
      wakeupsPerSecond = static_cast<double>(switchesLast - switchesFirst) / (wallNs / 1e9);
  }

  // Starts a separate copy and times it from before its launch to its complete first screen. A run
  // that never gets there is left out of the times.
  void measureStart() {
    const auto from = Clock::now();
    mlogtest::PtyScreen fresh(mlogtest::PtyOptions{.argv = subject.argv, .workingDir = subject.workingDir});
    if (fresh.waitUntil([&] { return subject.ready(fresh); }, patience))
      startMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - from).count());
  }
};

bool rowHas(mlogtest::PtyScreen& app, int row, const std::string& text) {
  return app.rowCp437(row).find(text) != std::string::npos;
}

// Negative values stand for no measurement.
std::string cell(double value, int precision) {
  if (value < 0) return "n/a";
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", precision, value);
  return text;
}

}  // namespace

int main() {
  const fs::path work = fs::temp_directory_path() / ("mlogarch_bench_" + std::to_string(::getpid()));
  fs::create_directories(work / "mntdata");
  // The empty file leaves vim's second row showing "~", which its ready test looks for.
  std::ofstream(work / "notes.txt") << "";

  // mlogarch returns to the start of its 11-character field with Home and types over it, while the
  // editors go to a new line after 60. nano takes text at once, so it needs no keys and both its
  // tests are alike.
  std::vector<Subject> subjects{
      {"mlogarch", {mlogtest::builtProgram("mlogarch")}, work.string(), "b\r",
       [](mlogtest::PtyScreen& a) {
         return rowHas(a, 5, "Backup or Restore data files ? ") && rowHas(a, 22, " to EXIT ") &&
                a.cursor().visible && a.cursor().row == 6 && a.cursor().col == 40;
       },
       [](mlogtest::PtyScreen& a) { return rowHas(a, 22, " to LIST FILES ") && a.cursor().row == 8; },
       11, "\x1b[H"},
      {"vim", {"vim", "-u", "NONE", "-i", "NONE", "-N", "-n", "notes.txt"}, work.string(), "i",
       [](mlogtest::PtyScreen& a) { return rowHas(a, 2, "~") && rowHas(a, 25, "notes.txt"); },
       [](mlogtest::PtyScreen& a) { return rowHas(a, 25, "INSERT"); }, 60, "\r"},
      {"nano", {"nano", "--ignorercfiles", "notes.txt"}, work.string(), "",
       [](mlogtest::PtyScreen& a) { return rowHas(a, 25, "Exit") || rowHas(a, 24, "Exit"); },
       [](mlogtest::PtyScreen& a) { return rowHas(a, 24, "Exit") || rowHas(a, 25, "Exit"); }, 60,
       "\r"},
  };

  std::vector<Session> sessions;
  for (const Subject& s : subjects) {
    // Only the rivals are looked up in PATH; mlogarch is run from the path builtProgram gives.
    if (s.name != "mlogarch" && !onPath(s.argv[0])) {
      std::cerr << s.name << " is not installed; left out\n";
      continue;
    }
    sessions.emplace_back(s);
    if (!sessions.back().open()) {
      std::cerr << s.name << " did not reach its field; left out\n";
      sessions.pop_back();
    }
  }
  // Measured before any typing, one program after another, with the others waiting at their
  // fields.
  for (Session& s : sessions) s.measureIdle();
  for (int sample = 0; sample < echoSamples; ++sample)
    for (Session& s : sessions) s.echoOne(sample);
  // Lets go of the long-lived screens before the start runs, which each open their own.
  for (Session& s : sessions) s.app.reset();
  for (int run = 0; run < startRuns; ++run)
    for (Session& s : sessions) s.measureStart();
  // Must follow the start runs, since every program is started in this folder.
  fs::remove_all(work);

  double fastestRival = -1;
  for (const Session& s : sessions)
    if (s.subject.name != "mlogarch") {
      // The median is -1 for a rival without echoes, which must not pass for the fastest.
      const double median = bench::percentile(s.echoMs, 0.5);
      if (median >= 0 && (fastestRival < 0 || median < fastestRival)) fastestRival = median;
    }

  std::printf("%-9s %10s %12s %10s %11s %10s %15s %10s\n", "program", "idle CPU%", "echo median", "echo p99",
              "bytes/char", "start ms", "median/fastest", "wakeups/s");
  for (const Session& s : sessions) {
    const double median = bench::percentile(s.echoMs, 0.5);
    const double bytesPerChar =
        s.echoMs.empty() ? -1 : static_cast<double>(s.echoBytes) / static_cast<double>(s.echoMs.size());
    // A median of 0.4 ms against a fastest rival at 0.5 ms prints 0.80. Without echoes the median
    // of -1 makes the ratio negative, so it too prints as n/a.
    std::printf("%-9s %10s %12s %10s %11s %10s %15s %10s\n", s.subject.name.c_str(),
                cell(s.idlePercent, 3).c_str(), cell(median, 3).c_str(),
                cell(bench::percentile(s.echoMs, 0.99), 3).c_str(), cell(bytesPerChar, 1).c_str(),
                cell(bench::percentile(s.startMs, 0.5), 1).c_str(),
                fastestRival > 0 ? cell(median / fastestRival, 2).c_str() : "n/a", cell(s.wakeupsPerSecond, 1).c_str());
  }
  // The targets are printed for the reader to compare; the exit status is 0 whether or not they
  // are met.
  std::printf("targets for mlogarch: idle < 0.2%%, echo median <= the faster rival's, <= 13 bytes/char, "
              "start to full menu < 20 ms, 0 wakeups/s at the prompt (times in ms; %d echoes, %d starts each)\n",
              echoSamples, startRuns);
  return 0;
}
