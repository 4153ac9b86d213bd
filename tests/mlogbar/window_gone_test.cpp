// The window or its display server going away while mlogbar waits for a
// key: the X server ended, the program's connection cut by another client
// (as xkill does), the window destroyed by another client. Each time
// mlogbar ends by itself, soon, with one line of its own on standard error.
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

#include "x_client.h"  // last: Xlib's macros

using namespace std::chrono_literals;
using namespace mlogtest;

namespace {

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

TEST(WindowGoneTest, MlogbarEndsWithALineOfItsOwn) {
  if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  for (const Loss& loss : losses) {
    VirtualX x("1024x768x24");
    if (!x.ready()) GTEST_SKIP() << "Xvfb gave no display number within 10 s";
    TempFolder folder("mlogbar_window_gone");
    std::ofstream(folder / "mlogbar.dat") << "120.5 80 -20 150 300 0 45 610 1200 95.25 20 330\r\n";
    Program mlogbar(MLOGBAR_PATH, {},
                    {.folder = folder,
                     .env = {{"MLOG_DISPLAY", unset}, {"DISPLAY", x.display()}, {"WAYLAND_DISPLAY", unset},
                             {"SDL_VIDEODRIVER", unset}, {"LSAN_OPTIONS", "detect_leaks=0"}}});
    std::optional<Window> w;
    {
      XConnection d = openX(x.display());
      ASSERT_TRUE(d) << loss.what;
      for (auto deadline = std::chrono::steady_clock::now() + 10s; !w && std::chrono::steady_clock::now() < deadline;
           std::this_thread::sleep_for(50ms))
        w = windowNamed(d.get(), "MOTORLOG");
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
