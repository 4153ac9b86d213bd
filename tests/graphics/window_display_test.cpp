// The window display under a virtual X server; skipped where Xvfb is absent.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "display_module_abi.h"
#include "display_modules.h"
#include "raster.h"

extern char** environ;

// SDL's X11 and D-Bus libraries keep allocations until exit by design; leak
// checks here would report them, not us. Memory errors are still caught.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }

namespace {

class VirtualX {
 public:
  VirtualX() {
    number_ = 50 + ::getpid() % 400;
    const std::string display = ":" + std::to_string(number_);
    const char* argv[] = {"Xvfb", display.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (::posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number_);
    for (int i = 0; pid_ != 0 && i < 100 && !std::filesystem::exists(socket); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ready_ = pid_ != 0 && std::filesystem::exists(socket);
    if (ready_) ::setenv("DISPLAY", display.c_str(), 1);
  }
  ~VirtualX() {
    if (pid_ == 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  bool ready() const { return ready_; }

 private:
  int number_ = 0;
  pid_t pid_ = 0;
  bool ready_ = false;
};

bool xvfb_installed() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
    if (std::filesystem::exists(std::string(dir) + "/Xvfb")) return true;
  return false;
}

void push(Uint32 type) {
  SDL_Event event{};
  event.type = type;
  if (type == SDL_KEYDOWN) event.key.keysym.sym = SDLK_SPACE;
  SDL_PushEvent(&event);
}

TEST(WindowDisplayTest, ShowsTheScreenAndEndsOnAKeyOrOnClose) {
  if (!xvfb_installed()) GTEST_SKIP() << "Xvfb is not installed";
  VirtualX x;
  if (!x.ready()) GTEST_SKIP() << "Xvfb did not start";
  ::alarm(60);  // a wait that never ends kills the test instead of hanging it

  std::string error;
  auto open = reinterpret_cast<OpenWindowDisplay>(
      graphics::display_module_symbol("mlog_display_window.so", "mlog_open_window_display", error));
  ASSERT_NE(open, nullptr) << error;
  char why[256] = "";
  std::unique_ptr<graphics::Display> window(open(640, 480, "test", why, sizeof why));
  ASSERT_TRUE(window) << why;

  graphics::Framebuffer fb(320, 200, 16);
  fb.rgb[4] = 0xAA0000;
  graphics::fill_rect(fb, {0, 0, 319, 199}, 4);
  window->present(fb);
  SDL_Renderer* renderer = SDL_GetRenderer(SDL_GetWindowFromID(1));
  ASSERT_NE(renderer, nullptr);
  Uint32 pixel = 0;
  SDL_Rect centre{320, 240, 1, 1};
  ASSERT_EQ(SDL_RenderReadPixels(renderer, &centre, SDL_PIXELFORMAT_RGB888, &pixel, 4), 0) << SDL_GetError();
  EXPECT_EQ(pixel & 0xFFFFFF, 0xAA0000U);

  push(SDL_KEYDOWN);
  window->wait_for_key();
  push(SDL_QUIT);  // closing the window counts as a key
  window->wait_for_key();
  ::alarm(0);
}

}  // namespace
