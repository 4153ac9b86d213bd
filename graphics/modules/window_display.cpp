// The window display: an SDL2 window that shows the screen at the 4:3 shape
// of a PC monitor (width x height), whatever the mode's pixel count.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "display_module_abi.h"

namespace {

class WindowDisplay final : public graphics::Display {
 public:
  WindowDisplay(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {}
  ~WindowDisplay() override {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  void present(const graphics::Framebuffer& fb) override {
    if (texture_ == nullptr || texture_width_ != fb.width || texture_height_ != fb.height) {
      if (texture_ != nullptr) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                   fb.width, fb.height);
      texture_width_ = fb.width;
      texture_height_ = fb.height;
    }
    std::vector<std::uint32_t> rgb(fb.pixels.size());
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = fb.rgb[fb.pixels[i] & 15U];
    SDL_UpdateTexture(texture_, nullptr, rgb.data(), fb.width * 4);
    redraw();
  }

  void wait_for_key() override {
    SDL_Event event;
    while (SDL_WaitEvent(&event) != 0) {
      if (event.type == SDL_KEYDOWN || event.type == SDL_QUIT) return;
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) return;
      if (event.type == SDL_WINDOWEVENT) redraw();
    }
  }

 private:
  void redraw() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (texture_ != nullptr) SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  int texture_width_ = 0;
  int texture_height_ = 0;
};

}  // namespace

extern "C" graphics::Display* mlog_open_window_display(int width, int height, const char* title,
                                                       char* error, std::size_t error_size) {
  auto fail = [&](const char* what) -> graphics::Display* {
    std::snprintf(error, error_size, "%s: %s", what, SDL_GetError());
    SDL_Quit();
    return nullptr;
  };
  // The program's own signal handling stays in charge of Ctrl-C.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail("no display server");
  // The largest whole multiple of the picture that fits the desktop keeps
  // the glyphs' pixels even.
  int scale = 2;
  SDL_DisplayMode desktop;
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0)
    scale = std::max(1, std::min(desktop.w * 9 / 10 / width, desktop.h * 9 / 10 / height));
  SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * scale,
                                        height * scale, SDL_WINDOW_RESIZABLE);
  if (window == nullptr) return fail("no window");
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer == nullptr) {
    SDL_DestroyWindow(window);
    return fail("no renderer");
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_RenderSetLogicalSize(renderer, width, height);
  return new WindowDisplay(window, renderer);
}
