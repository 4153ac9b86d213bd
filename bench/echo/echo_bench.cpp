// Key-to-echo through a pseudo-terminal: a program typed into, side by side
// with vim and nano in the same run, keys taking turns between them. For each
// it reports the processor time used while idle at its prompt, the median and
// 99th-percentile time from a key sent to its echo on the screen, and the
// bytes written per echoed key.
//
//   echo_bench [--samples N] [--idle SECONDS]
//              [--name NAME] [--dir DIR] [--keys KEYS] [--field ROW:COL] [--length N]
//              [-- COMMAND ARGS...]
//
// Without a command it measures the console demo. --keys are typed first to
// reach the field (C escapes allowed: \e \r \t \xHH), --field is where the
// cursor then stands (e.g. mlogarch's file-name prompt, 8:23), --length how
// many characters the field takes before it is emptied again with Backspace,
// --dir the folder it runs in (vim and nano run in an empty one).
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_runs.h"
#include "process_counters.h"
#include "pty_screen.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using mlogtest::PtyScreen;

constexpr auto patience = 10s;

struct Target {
  std::string name{};
  std::vector<std::string> argv{};
  std::string keys{};                                // to reach the field
  std::string dir{};                                 // empty: a fresh one
  std::function<bool(PtyScreen&)> atField{};         // the field is ready for typing
  int length = 20;
  std::unique_ptr<PtyScreen> app{};
  mlogtest::CursorInfo start{};
  int typed = 0;
  std::vector<double> latencies{};  // microseconds
  std::size_t echoBytes = 0;
  double idlePercent = 0;
  double wakeupsPerSecond = 0;
};

std::string unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char c = text[++i];
    if (c == 'e') out += '\x1B';
    else if (c == 'r') out += '\r';
    else if (c == 't') out += '\t';
    else if (c == 'x' && i + 2 < text.size() + 1) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else out += c;
  }
  return out;
}

std::function<bool(PtyScreen&)> cursorAt(int row, int col) {
  return [row, col](PtyScreen& app) { return app.cursor().row == row && app.cursor().col == col; };
}

std::function<bool(PtyScreen&)> rowShows(int row, std::string text) {
  return [row, text](PtyScreen& app) { return app.rowText(row).find(text) != std::string::npos; };
}

void startAll(std::vector<Target>& targets, const std::filesystem::path& dir) {
  for (Target& t : targets) {
    t.app = std::make_unique<PtyScreen>(
        mlogtest::PtyOptions{.argv = t.argv, .workingDir = t.dir.empty() ? dir.string() : t.dir});
    t.app->waitForQuiet(200ms, patience);
    t.app->send(t.keys);
    if (!t.app->waitUntil([&] { return t.atField(*t.app); }, patience))
      throw std::runtime_error(t.name + " did not reach its field; row 25: " + t.app->rowText(25));
    t.app->waitForQuiet(100ms, patience);
    t.start = t.app->cursor();
  }
}

// Processor time and wakeups while each waits at its field.
void measureIdle(std::vector<Target>& targets, std::chrono::seconds window) {
  std::vector<long long> cpuBefore, switchesBefore;
  for (Target& t : targets) {
    cpuBefore.push_back(bench::cpuNanoseconds(t.app->pid()));
    switchesBefore.push_back(bench::voluntarySwitches(t.app->pid()));
  }
  const auto from = Clock::now();
  while (Clock::now() - from < window)
    for (Target& t : targets) t.app->pump(10ms);  // keep their output drained
  const double elapsed = std::chrono::duration<double, std::nano>(Clock::now() - from).count();
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const pid_t pid = targets[i].app->pid();
    targets[i].idlePercent = 100.0 * static_cast<double>(bench::cpuNanoseconds(pid) - cpuBefore[i]) / elapsed;
    targets[i].wakeupsPerSecond =
        static_cast<double>(bench::voluntarySwitches(pid) - switchesBefore[i]) / (elapsed / 1e9);
  }
}

// Types one character and waits for it on the screen where the cursor was.
void echoOne(Target& t, char ch) {
  PtyScreen& app = *t.app;
  if (t.typed == t.length) {  // the field is full: empty it, untimed
    app.send(std::string(static_cast<std::size_t>(t.typed), '\x7F'));
    if (!app.waitUntil([&] { return app.cursor().row == t.start.row && app.cursor().col == t.start.col; }, patience))
      throw std::runtime_error(t.name + ": Backspace did not empty the field");
    app.waitForQuiet(20ms, patience);
    t.typed = 0;
  }
  const mlogtest::CursorInfo at = app.cursor();
  const std::size_t bytesBefore = app.bytesWritten();
  const auto sent = Clock::now();
  app.send(std::string(1, ch));
  bool echoed = app.waitUntil([&] {
    return app.cell(at.row, at.col).codepoint == static_cast<char32_t>(ch) && app.cursor().col != at.col;
  }, patience);
  const auto seen = Clock::now();
  if (!echoed) throw std::runtime_error(t.name + ": no echo of '" + std::string(1, ch) + "'");
  t.latencies.push_back(std::chrono::duration<double, std::micro>(seen - sent).count());
  app.waitForQuiet(5ms, patience);  // what it writes just after the echo counts too
  t.echoBytes += app.bytesWritten() - bytesBefore;
  ++t.typed;
}

int parseInt(const char* text) { return std::atoi(text); }

}  // namespace

int main(int argc, char** argv) {
  int samples = 300;
  std::chrono::seconds idle(3);
  Target subject{.name = "consoledemo", .argv = {mlogtest::builtProgram("consoledemo")},
                 .atField = cursorAt(8, 23), .length = 40};
  bool customField = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    auto value = [&] {
      if (i + 1 >= argc) throw std::invalid_argument(std::string(arg) + " needs a value");
      return argv[++i];
    };
    if (arg == "--samples") samples = parseInt(value());
    else if (arg == "--idle") idle = std::chrono::seconds(parseInt(value()));
    else if (arg == "--name") subject.name = value();
    else if (arg == "--dir") subject.dir = value();
    else if (arg == "--keys") subject.keys = unescape(value());
    else if (arg == "--length") subject.length = parseInt(value());
    else if (arg == "--field") {
      std::string field = value();
      subject.atField = cursorAt(std::stoi(field), std::stoi(field.substr(field.find(':') + 1)));
      customField = true;
    } else if (arg == "--") {
      subject.argv.assign(argv + i + 1, argv + argc);
      if (subject.name == "consoledemo") subject.name = subject.argv.at(0);
      break;
    } else {
      std::fprintf(stderr, "echo_bench: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  if (!customField && subject.argv.at(0) != mlogtest::builtProgram("consoledemo")) {
    std::fprintf(stderr, "echo_bench: say where the field is with --field ROW:COL\n");
    return 2;
  }

  std::vector<Target> targets;
  targets.push_back(std::move(subject));
  targets.push_back({.name = "vim", .argv = {"vim", "-u", "NONE", "-N", "-i", "NONE", "-n"}, .keys = "i",
                     .atField = rowShows(25, "-- INSERT --"), .length = 60});
  targets.push_back({.name = "nano", .argv = {"nano", "--ignorercfiles"}, .atField = rowShows(25, "^X Exit"), .length = 60});

  const auto dir = std::filesystem::temp_directory_path() / ("echo_bench." + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  try {
    startAll(targets, dir);
    measureIdle(targets, idle);
    for (int i = 0; i < samples; ++i)
      for (Target& t : targets) echoOne(t, static_cast<char>('a' + i % 26));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "echo_bench: %s\n", e.what());
    std::filesystem::remove_all(dir);
    return 1;
  }
  std::filesystem::remove_all(dir);

  std::printf("%d keys each, taking turns; idle over %lld s\n\n", samples, static_cast<long long>(idle.count()));
  std::printf("%-14s %12s %14s %14s %12s %12s\n", "program", "idle CPU %", "median echo", "p99 echo", "bytes/key",
              "wakeups/s");
  double fastestRival = 1e300;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const Target& t = targets[i];
    const double median = bench::percentile(t.latencies, 0.5);
    if (i > 0) fastestRival = std::min(fastestRival, median);
    std::printf("%-14s %12.3f %11.0f us %11.0f us %12.1f %12.1f\n", t.name.c_str(), t.idlePercent, median,
                bench::percentile(t.latencies, 0.99),
                static_cast<double>(t.echoBytes) / static_cast<double>(t.latencies.size()), t.wakeupsPerSecond);
  }
  std::printf("\nmedian echo of %s / faster of vim and nano: %.2f\n", targets[0].name.c_str(),
              bench::percentile(targets[0].latencies, 0.5) / fastestRival);
  std::printf("targets: idle < 0.2 %%, ratio <= 1, <= 13 bytes/key, 0 wakeups/s\n");
  return 0;
}
