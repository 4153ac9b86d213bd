// The window or its display server going away while mlogbar waits for a
// key: the X server ended, the program's connection cut by another client
// (as xkill does), the window destroyed by another client. Each time
// mlogbar ends by itself, soon, with one line of its own on standard error.
// The connection is also cut at chosen moments of the window's life, by a
// stand-in server between mlogbar and Xvfb.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "headless_bound.h"
#include "run_program.h"
#include "temp_folder.h"
#include "virtual_x.h"
#include "x_cutting_proxy.h"

#include "x_client.h"  // last: Xlib's macros
#include <X11/Xproto.h>  // the requests' opcodes

using namespace std::chrono_literals;
using namespace mlogtest;

namespace {

// mlogbar's options for a chart of a year's figures in `folder`, its window
// on `display`.
ProgramOptions chartOn(const TempFolder& folder, const std::string& display) {
  std::ofstream(folder / "mlogbar.dat") << "120.5 80 -20 150 300 0 45 610 1200 95.25 20 330\r\n";
  return {.folder = folder,
          .env = {{"MLOG_DISPLAY", unset}, {"DISPLAY", display}, {"WAYLAND_DISPLAY", unset}, {"SDL_VIDEODRIVER", unset},
                  {"LSAN_OPTIONS", "detect_leaks=0"}}};
}

// mlogbar's window, once it is on the screen (within 10 s).
std::optional<Window> motorlogWindow(::Display* d) {
  std::optional<Window> w;
  for (auto deadline = std::chrono::steady_clock::now() + 10s; !w && std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(50ms))
    w = windowNamed(d, "MOTORLOG");
  return w;
}

struct Loss {
  const char* what;
  std::function<void(VirtualX&, ::Display*, Window)> cause;
};

const Loss losses[] = {
    {"the X server ends", [](VirtualX& x, ::Display*, Window) { x.kill(); }},
    {"another client cuts the connection",
     [](VirtualX&, ::Display* d, Window w) {
       XKillClient(d, w);
       XSync(d, False);
     }},
    {"another client destroys the window",
     [](VirtualX&, ::Display* d, Window w) {
       XDestroyWindow(d, w);
       XSync(d, False);
     }},
};

// Whatever the window is doing when the connection goes, mlogbar says so in
// the same line, and nothing of Xlib's or SDL's follows.
struct Cut {
  const char* what;
  XCutMoment moment;
  bool key;  // a key pressed on the window first
};

const Cut cuts[] = {
    {"as the window is mapped", {.at = X_MapWindow}, false},
    // SDL then reads the keyboard's state, a round trip for each part: the
    // connection gone between two of them once left it a null modifier map.
    {"as SDL reads the modifier keys when the window gains the focus",
     {.after = X_MapWindow, .at = X_GetModifierMapping},
     false},
    {"while mlogbar waits for a key", {.after = X_MapWindow}, false},
    {"as mlogbar closes the window after a key", {.after = X_MapWindow, .at = X_DestroyWindow}, true},
};

TEST(WindowGoneTest, AConnectionCutAtAnyMomentOfTheWindowEndsWithTheSameLine) {
  if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  VirtualX x("1024x768x24");
  if (!x.ready()) GTEST_SKIP() << "Xvfb gave no display number within 10 s";
  for (const Cut& cut : cuts) {
    XCuttingProxy proxy(x.display(), cut.moment);
    ASSERT_TRUE(proxy.ready()) << cut.what << ": no display number free for the stand-in server";
    TempFolder folder("mlogbar_window_cut");
    Program mlogbar(MLOGBAR_PATH, {}, chartOn(folder, proxy.display()));
    if (cut.key) {
      XConnection d = openX(x.display());
      ASSERT_TRUE(d) << cut.what;
      const std::optional<Window> w = motorlogWindow(d.get());
      ASSERT_TRUE(w) << cut.what << ": no window named MOTORLOG within 10 s";
      pressAKey(d.get(), *w);
    }
    const ProgramRun ended = mlogbar.finish(10s + headless_bound);
    EXPECT_TRUE(proxy.cut()) << cut.what << ": the moment never came";
    EXPECT_FALSE(ended.timedOut) << cut.what << ": mlogbar still runs";
    EXPECT_EQ(ended.exitCode, 1) << cut.what << ": " << ended.err;
    EXPECT_EQ(ended.err, "mlogbar: the connection to the display server was lost\n") << cut.what;
  }
}

TEST(WindowGoneTest, MlogbarEndsWithALineOfItsOwn) {
  if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  for (const Loss& loss : losses) {
    VirtualX x("1024x768x24");
    if (!x.ready()) GTEST_SKIP() << "Xvfb gave no display number within 10 s";
    TempFolder folder("mlogbar_window_gone");
    Program mlogbar(MLOGBAR_PATH, {}, chartOn(folder, x.display()));
    {
      XConnection d = openX(x.display());
      ASSERT_TRUE(d) << loss.what;
      const std::optional<Window> w = motorlogWindow(d.get());
      ASSERT_TRUE(w) << loss.what << ": no window named MOTORLOG within 10 s";
      loss.cause(x, d.get(), *w);
      if (x.pid() == 0) (void)d.release();  // gone with the server: closing it would end the test
    }
    const ProgramRun ended = mlogbar.finish(headless_bound + 5s);
    EXPECT_FALSE(ended.timedOut) << loss.what << ": mlogbar still waits for its window";
    EXPECT_EQ(ended.exitCode, 1) << loss.what << ": " << ended.err;
    EXPECT_TRUE(ended.err.starts_with("mlogbar: ")) << loss.what << ": " << ended.err;
    EXPECT_EQ(std::count(ended.err.begin(), ended.err.end(), '\n'), 1) << loss.what << ": " << ended.err;
    EXPECT_TRUE(ended.err.ends_with("\n")) << loss.what << ": " << ended.err;
    EXPECT_EQ(ended.err.find("X Error"), std::string::npos) << loss.what << ": " << ended.err;
    EXPECT_EQ(ended.err.find("XIO"), std::string::npos) << loss.what << ": " << ended.err;
  }
}

}  // namespace
