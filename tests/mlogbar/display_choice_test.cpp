// Where no window can be had, mlogbar never waits for a key nobody can
// press: each case returns within a second, to the terminal (with a note
// on standard error where a display server was named) or with status 1.
// The stand-ins for a display server: none at all, a DISPLAY or Wayland
// name that points at nothing, an X server that is stopped (it accepts
// connections and never answers), a live X server with SDL told to use a
// driver that shows nothing.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "headless_bound.h"
#include "pty_screen.h"
#include "run_program.h"
#include "temp_folder.h"
#include "virtual_x.h"

using namespace std::chrono_literals;
using namespace mlogtest;
namespace fs = std::filesystem;

namespace {

// A display number no X server listens on.
std::string deadDisplay() {
  for (int n = 700 + ::getpid() % 2000;; ++n)
    if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) return ":" + std::to_string(n);
}

enum class Output { pipe, terminal };

struct Case {
  const char* what;
  Environment env;
  Output output;
  int exit_code;
  std::string says;  // on standard error, or before the chart on the terminal; "" for nothing
};

class DisplayChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override { std::ofstream(folder_ / "mlogbar.dat") << "100 200 300\r\n"; }

  // Every case with the display variables of its own only.
  static Environment with(Environment env) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "MLOG_DISPLAY", "SDL_VIDEODRIVER", "MLOG_ADAPTER"})
      env.try_emplace(name, unset);
    return env;
  }

  void check(const Case& c) {
    const Environment env = with(c.env);
    const auto start = std::chrono::steady_clock::now();
    if (c.output == Output::pipe) {
      const ProgramRun r = Program(MLOGBAR_PATH, {}, {.folder = folder_, .env = env}).finish(30s);
      const auto took = std::chrono::steady_clock::now() - start;
      EXPECT_FALSE(r.timedOut) << c.what;
      EXPECT_LT(took, headless_bound) << c.what;
      EXPECT_EQ(r.exitCode, c.exit_code) << c.what << ": " << r.err;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": one line";
      return;
    }
    PtyOptions options{.argv = {MLOGBAR_PATH}, .env = env, .workingDir = folder_.string()};
    PtyScreen app(options);
    if (c.exit_code != 0) {
      EXPECT_EQ(app.exitCode(headless_bound), c.exit_code) << c.what << ": " << app.transcript();
      EXPECT_NE(app.transcript().find(c.says), std::string::npos) << c.what << ": " << app.transcript();
      EXPECT_FALSE(app.altScreen()) << c.what;
      return;
    }
    // The chart in characters, on the alternate screen.
    const bool drawn = app.waitUntil(
        [&] { return app.altScreen() && app.screen().rowText(2).find("MOTORLOG V3.1") != std::string::npos; },
        headless_bound);
    EXPECT_TRUE(drawn) << c.what << ": " << app.transcript();
    const std::string& out = app.transcript();
    const std::size_t chart = out.find("\x1b[?1049h");
    if (c.says.empty()) {
      EXPECT_EQ(out.find("mlogbar:"), std::string::npos) << c.what;
    } else {
      EXPECT_LT(out.find(c.says), chart) << c.what << ": the note stays on the user's screen";
    }
    // The key once the program waits for it: one typed before is dropped
    // with the rest of the input when the terminal is set up for the wait.
    app.waitForQuiet(300ms, 5s);
    app.send("x");
    EXPECT_EQ(app.exitCode(10s), 0) << c.what;
  }

  TempFolder folder_{"mlogbar_display"};
};

TEST_F(DisplayChoiceTest, WithoutADisplayServer) {
  const std::string dead = deadDisplay();
  TempFolder runtime("mlogbar_runtime");
  const Case cases[] = {
      {"nothing named, no terminal", {}, Output::pipe, 1, "mlogbar: no display server and no terminal on standard output"},
      {"nothing named, a terminal", {}, Output::terminal, 0, ""},
      {"DISPLAY pointing at nothing, no terminal", {{"DISPLAY", dead}}, Output::pipe, 1,
       "mlogbar: no X server at DISPLAY=" + dead},
      {"DISPLAY pointing at nothing, a terminal", {{"DISPLAY", dead}}, Output::terminal, 0,
       "mlogbar: no window: no X server at DISPLAY=" + dead},
      {"a Wayland name pointing at nothing", {{"WAYLAND_DISPLAY", "wayland-9"}, {"XDG_RUNTIME_DIR", runtime.string()}},
       Output::terminal, 0, "mlogbar: no window: no Wayland server at"},
      {"a window asked for, nothing named", {{"MLOG_DISPLAY", "window"}}, Output::pipe, 1,
       "mlogbar: MLOG_DISPLAY=window: neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {"a window asked for at a terminal, nothing named", {{"MLOG_DISPLAY", "window"}}, Output::terminal, 1,
       "mlogbar: MLOG_DISPLAY=window: neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {"a window asked for, DISPLAY pointing at nothing", {{"MLOG_DISPLAY", "window"}, {"DISPLAY", dead}},
       Output::pipe, 1, "mlogbar: MLOG_DISPLAY=window: no X server at DISPLAY=" + dead},
      {"SDL told to draw off screen", {{"MLOG_DISPLAY", "window"}, {"DISPLAY", dead}, {"SDL_VIDEODRIVER", "offscreen"}},
       Output::pipe, 1, "mlogbar: MLOG_DISPLAY=window:"},
  };
  for (const Case& c : cases) check(c);
}

TEST_F(DisplayChoiceTest, WithAnXServerThatShowsNothing) {
  if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  VirtualX x;
  if (!x.ready()) GTEST_SKIP() << "Xvfb gave no display number within 10 s";
  // SDL on a live server, told to use a driver that shows nothing. (SDL
  // and D-Bus keep allocations until exit by design; a sanitizer build
  // would count them as leaks.)
  const std::string live = x.display();
  const Case live_cases[] = {
      {"SDL's offscreen driver, a window asked for",
       {{"DISPLAY", live}, {"MLOG_DISPLAY", "window"}, {"SDL_VIDEODRIVER", "offscreen"}, {"LSAN_OPTIONS", "detect_leaks=0"}},
       Output::pipe, 1, "mlogbar: MLOG_DISPLAY=window: no display server: SDL's video driver offscreen shows no window"},
      {"SDL's dummy driver, a terminal",
       {{"DISPLAY", live}, {"SDL_VIDEODRIVER", "dummy"}, {"LSAN_OPTIONS", "detect_leaks=0"}}, Output::terminal, 0,
       "mlogbar: no window: no display server: SDL's video driver dummy shows no window"},
  };
  for (const Case& c : live_cases) check(c);
  // A server that is stopped takes connections and never answers them.
  ASSERT_EQ(::kill(x.pid(), SIGSTOP), 0);
  const Case stopped_cases[] = {
      {"a stopped server, no terminal", {{"DISPLAY", live}}, Output::pipe, 1,
       "mlogbar: the X server at DISPLAY=" + live + " does not answer"},
      {"a stopped server, a terminal", {{"DISPLAY", live}}, Output::terminal, 0,
       "mlogbar: no window: the X server at DISPLAY=" + live + " does not answer"},
  };
  for (const Case& c : stopped_cases) check(c);
  ::kill(x.pid(), SIGCONT);
}

}  // namespace
