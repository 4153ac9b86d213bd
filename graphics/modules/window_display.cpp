// The window display: an SDL2 window that shows the screen at the 4:3 shape
// of a PC monitor, whatever the mode's pixel count. The window is the
// largest whole multiple of the mode's width that fits the desktop; the
// picture is scaled to it by area averaging, so no row or column is lost.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "area_scale.h"
#include "display_module_abi.h"
#include "sigpipe_hold.h"
#include "window_loss.h"

namespace {

using Size = graphics::PictureSize;
using graphics::pictureIn;

class WindowDisplay final : public graphics::Display {
 public:
  WindowDisplay(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {}
  // A window another client destroyed stays SDL's: SDL_DestroyWindow (and
  // SDL_Quit, which calls it) would wait for the unmapping of a window that
  // no longer exists, its map state read by a request that failed. What SDL
  // holds then goes with the process.
  ~WindowDisplay() override {
    if (window_loss::what() != nullptr) return;
    const window_loss::SigpipeHold hold;
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  void present(const graphics::Framebuffer& fb) override {
    if (window_loss::what() != nullptr) return;
    const window_loss::SigpipeHold hold;
    screen_.resize(fb.pixels.size());
    for (std::size_t i = 0; i < screen_.size(); ++i) screen_[i] = fb.rgb[fb.pixels[i] & 15U];
    screen_size_ = {fb.width, fb.height};
    picture_size_ = {0, 0};  // scaled again for the window at the next redraw
    redraw();
  }

  // Keys come from the window, whatever standard input is; the window only
  // exists where a display server shows it. The wait also ends when another
  // client destroys the window (failure() then says so), which SDL may report
  // as no event, so the wait looks every tenth of a second; a lost connection
  // ends the program (window_loss.h).
  void waitForKey() override {
    const window_loss::SigpipeHold hold;
    SDL_Event event;
    while (window_loss::what() == nullptr) {
      if (SDL_WaitEventTimeout(&event, 100) == 0) continue;
      if (event.type == SDL_KEYDOWN || event.type == SDL_QUIT) return;
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) return;
      if (event.type == SDL_SYSWMEVENT) window_loss::noteEvent(*event.syswm.msg);
      if (event.type == SDL_WINDOWEVENT && window_loss::what() == nullptr) redraw();
    }
  }

  std::string failure() const override {
    const char* lost = window_loss::what();
    return lost != nullptr ? lost : "";
  }

 private:
  // The picture scaled to the window as it is now, centred on black.
  void redraw() {
    Size output{};
    SDL_GetRendererOutputSize(renderer_, &output.width, &output.height);
    const Size wanted = pictureIn(output);
    if (!screen_.empty() && wanted.width > 0 && wanted.height > 0 &&
        (wanted.width != picture_size_.width || wanted.height != picture_size_.height)) {
      if (texture_ != nullptr) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, wanted.width,
                                   wanted.height);
      const std::vector<std::uint32_t> picture =
          graphics::scaleByArea(screen_, screen_size_.width, screen_size_.height, wanted.width, wanted.height);
      SDL_UpdateTexture(texture_, nullptr, picture.data(), wanted.width * 4);
      picture_size_ = wanted;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (texture_ != nullptr) {
      const SDL_Rect place{(output.width - picture_size_.width) / 2, (output.height - picture_size_.height) / 2,
                           picture_size_.width, picture_size_.height};
      SDL_RenderCopy(renderer_, texture_, nullptr, &place);
    }
    SDL_RenderPresent(renderer_);
  }

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  std::vector<std::uint32_t> screen_;  // the screen's pixels as 0xRRGGBB
  Size screen_size_{0, 0};
  Size picture_size_{0, 0};  // of the texture
};

// Video drivers that put a window on a display server. Others (SDL's
// offscreen and dummy drivers, which Debian's SDL falls back to) show
// nothing, and a key could never come.
bool showsWindows(const char* driver) {
  return driver != nullptr && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
}

}  // namespace

extern "C" graphics::Display* mlog_open_window_display(int width, int /*height: the monitor gives the shape*/,
                                                       const char* title, char* error,
                                                       std::size_t error_size) {
  const window_loss::SigpipeHold hold;
  auto fail = [&](const char* what) -> graphics::Display* {
    std::snprintf(error, error_size, "%s: %s", what, SDL_GetError());
    SDL_Quit();
    return nullptr;
  };
  // The program's own signal handling stays in charge of Ctrl-C.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Only the drivers of display servers are tried, unless the user named one.
  if (std::getenv("SDL_VIDEODRIVER") == nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
  window_loss::watchXErrors();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail("no display server");
  if (const char* driver = SDL_GetCurrentVideoDriver(); !showsWindows(driver)) {
    std::snprintf(error, error_size, "no display server: SDL's video driver %s shows no window",
                  driver != nullptr ? driver : "(none)");
    SDL_Quit();
    return nullptr;
  }
  // The mode's window, at a whole multiple that fits the desktop
  // (area_scale.h). It is shown once it has its renderer: SDL's GL renderer
  // makes the window anew for a GL visual, and a window shown before that
  // would come and go.
  Size window{width, width * graphics::monitor_aspect_height / graphics::monitor_aspect_width};
  SDL_DisplayMode desktop;
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) window = graphics::windowFor(width, {desktop.w, desktop.h});
  SDL_Window* sdl_window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, window.width,
                                            window.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (sdl_window == nullptr) return fail("no window");
  SDL_Renderer* renderer = SDL_CreateRenderer(sdl_window, -1, 0);
  if (renderer == nullptr) {
    SDL_DestroyWindow(sdl_window);
    return fail("no renderer");
  }
  window_loss::watchWindow(sdl_window);
  SDL_ShowWindow(sdl_window);
  return new WindowDisplay(sdl_window, renderer);
}
