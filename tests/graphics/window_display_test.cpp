// The window display under a virtual X server; skipped where Xvfb is absent.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "display_module_abi.h"
#include "display_modules.h"
#include "raster.h"
#include "virtual_x.h"

// SDL's X11 and D-Bus libraries keep allocations until exit by design; leak
// checks here would report them, not us. Memory errors are still caught.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }

namespace {

// The window module's entry point; null (and the test failed) when the
// module cannot be loaded.
OpenWindowDisplay windowOpener() {
  std::string error;
  auto open = reinterpret_cast<OpenWindowDisplay>(
      graphics::displayModuleSymbol("mlog_display_window.so", "mlog_open_window_display", error));
  EXPECT_NE(open, nullptr) << error;
  return open;
}

void push(Uint32 type) {
  SDL_Event event{};
  event.type = type;
  if (type == SDL_KEYDOWN) event.key.keysym.sym = SDLK_SPACE;
  SDL_PushEvent(&event);
}

TEST(WindowDisplayTest, ShowsTheScreenAndEndsOnAKeyOrOnClose) {
  if (!mlogtest::xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  mlogtest::VirtualX x;
  if (!x.ready()) GTEST_SKIP() << "Xvfb gave no display number within 10 s";
  ::setenv("DISPLAY", x.display().c_str(), 1);
  ::alarm(60);  // a wait that never ends kills the test instead of hanging it

  const OpenWindowDisplay open = windowOpener();
  ASSERT_NE(open, nullptr);
  char why[256] = "";
  std::unique_ptr<graphics::Display> window(open(640, 480, "test", why, sizeof why));
  ASSERT_TRUE(window) << why;

  graphics::Framebuffer fb(320, 200, 16);
  fb.rgb[4] = 0xAA0000;
  graphics::fillRect(fb, {0, 0, 319, 199}, 4);
  window->present(fb);
  SDL_Renderer* renderer = SDL_GetRenderer(SDL_GetWindowFromID(1));
  ASSERT_NE(renderer, nullptr);
  Uint32 pixel = 0;
  SDL_Rect centre{320, 240, 1, 1};
  ASSERT_EQ(SDL_RenderReadPixels(renderer, &centre, SDL_PIXELFORMAT_RGB888, &pixel, 4), 0) << SDL_GetError();
  EXPECT_EQ(pixel & 0xFFFFFF, 0xAA0000U);

  push(SDL_KEYDOWN);
  window->waitForKey();
  push(SDL_QUIT);  // closing the window counts as a key
  window->waitForKey();
  ::alarm(0);
}

// SDL falls back to drivers that show nothing when no display server
// answers; the window display refuses them, so no one waits for a key in a
// window nobody sees.
TEST(WindowDisplayTest, ADriverThatShowsNothingIsNoDisplayServer) {
  for (const char* driver : {"offscreen", "dummy"}) {
    ::setenv("SDL_VIDEODRIVER", driver, 1);
    const OpenWindowDisplay open = windowOpener();
    ASSERT_NE(open, nullptr);
    char why[256] = "";
    std::unique_ptr<graphics::Display> window(open(640, 480, "test", why, sizeof why));
    EXPECT_FALSE(window) << driver;
    EXPECT_NE(std::string(why).find(std::string("video driver ") + driver + " shows no window"), std::string::npos)
        << why;
    ::unsetenv("SDL_VIDEODRIVER");
  }
}

}  // namespace
