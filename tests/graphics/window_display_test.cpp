// The window display under a virtual X server; skipped where Xvfb is absent.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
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

// An X server of the test's own. Xvfb picks a free display itself and
// writes its number to the pipe given with -displayfd once it accepts
// connections; every wait here is bounded.
class VirtualX {
 public:
  VirtualX() {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    // The child's end, open across exec (dup2 onto another number clears close-on-exec).
    const int readyFd = ready[1] == 3 ? 4 : 3;
    const std::string readyArg = std::to_string(readyFd);
    const char* argv[] = {"Xvfb", "-displayfd", readyArg.c_str(), "-screen", "0", "1024x768x24",
                          "-nolisten", "tcp", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ready[1], readyFd);
    if (::posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(ready[1]);
    number_ = pid_ != 0 ? readNumber(ready[0], std::chrono::seconds(10)) : "";
    ::close(ready[0]);
    if (!number_.empty()) ::setenv("DISPLAY", (":" + number_).c_str(), 1);
  }
  ~VirtualX() {
    if (pid_ == 0) return;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  bool ready() const { return !number_.empty(); }

 private:
  // The display number up to its newline; "" if none came within `limit`.
  static std::string readNumber(int fd, std::chrono::milliseconds limit) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (text.find('\n') == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{fd, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return "";
      char buffer[16];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) return "";  // Xvfb ended without a display
      text.append(buffer, static_cast<std::size_t>(n));
    }
    text.erase(text.find('\n'));
    return text.find_first_not_of("0123456789") == std::string::npos ? text : "";
  }

  pid_t pid_ = 0;
  std::string number_;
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
  if (!x.ready()) GTEST_SKIP() << "Xvfb gave no display number within 10 s";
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
