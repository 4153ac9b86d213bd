// The GDI window on wine's desktop (the virtual X server scripts/windows.sh
// starts): the screen shown at 4:3, scaled by area averaging and centred,
// read back from the window, at the size it opened and resized; a key press ends the wait, and so does
// closing the window, while a lone Shift does not.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "area_scale.h"
#include "graphics_library.h"
#include "window_display_win32.h"

namespace {

using namespace graphics;
using namespace std::chrono_literals;

// Retries for up to 200 × 50 ms, ten seconds, because the window is opened by another thread that
// may not have reached waitForKey() yet. Null means it never appeared.
HWND findWindow() {
  for (int tries = 0; tries < 200; ++tries) {
    if (HWND window = ::FindWindowW(window_class_name, nullptr)) return window;
    std::this_thread::sleep_for(50ms);
  }
  return nullptr;
}

// The window's client area as 0xRRGGBB, copied from its device context.
std::vector<std::uint32_t> capture(HWND window, int& width, int& height) {
  RECT client{};
  ::GetClientRect(window, &client);
  width = client.right;
  height = client.bottom;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height makes the bitmap top-down, so row 0 of the copy is the top of the window and
  // pixel (x, y) lies at y * width + x. At 32 bits a pixel the rows need no padding either.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC window_dc = ::GetDC(window);
  HDC memory = ::CreateCompatibleDC(window_dc);
  HBITMAP bitmap = ::CreateDIBSection(window_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, width, height, window_dc, 0, 0, SRCCOPY);
  // The bits belong to the bitmap, so they are copied out before DeleteObject frees them.
  std::vector<std::uint32_t> pixels(static_cast<std::uint32_t*>(bits),
                                    static_cast<std::uint32_t*>(bits) + static_cast<std::size_t>(width * height));
  // The fourth byte of a BI_RGB pixel carries no colour and can hold anything, so it is cleared
  // before pixels are compared.
  for (std::uint32_t& p : pixels) p &= 0xFFFFFFU;
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(window, window_dc);
  return pixels;
}

// The centred 4:3 picture of the client area, as the window should show it.
bool showsPicture(const std::vector<std::uint32_t>& shown, int width, int height,
                  const std::vector<std::uint32_t>& screen, int screen_width, int screen_height, std::string& why) {
  // The side that runs out first sets the size. A 900x400 client area has 2700 > 1600, so the
  // height rules: the picture is 533x400 with left = 183 and top = 0. At 500x700 the width rules:
  // 500x375 with left = 0 and top = 162. The divisions round down, and the expected picture is
  // scaled to just this size.
  const int pw = width * 3 <= height * 4 ? width : height * 4 / 3;
  const int ph = width * 3 <= height * 4 ? width * 3 / 4 : height;
  const std::vector<std::uint32_t> expected = scaleByArea(screen, screen_width, screen_height, pw, ph);
  const int left = (width - pw) / 2;
  const int top = (height - ph) / 2;
  for (int y = 0; y < ph; ++y)
    for (int x = 0; x < pw; ++x)
      if (shown[static_cast<std::size_t>((top + y) * width + left + x)] != expected[static_cast<std::size_t>(y * pw + x)]) {
        // Only the first differing pixel is told, in the picture's own coordinates, without the
        // margins.
        why = "pixel " + std::to_string(x) + "," + std::to_string(y) + " of the " + std::to_string(pw) + "x" +
              std::to_string(ph) + " picture";
        return false;
      }
  return true;
}

TEST(WindowDisplay, ShowsTheScreenAt4To3AndEndsAtAKeyOrItsClosing) {
  struct Case {
    const char* what;
    UINT message;
    WPARAM key;
    int width, height;  // the window made this size first (0: as it opened)
  };
  const Case cases[] = {{"a key press", WM_KEYDOWN, 'X', 0, 0},
                        {"the window closed", WM_CLOSE, 0, 0, 0},
                        {"a wide window: the picture centred across", WM_KEYDOWN, 'X', 900, 400},
                        {"a tall window: the picture centred down", WM_KEYDOWN, 'X', 500, 700}};
  _putenv_s("MLOG_DISPLAY", "window");
  for (const Case& c : cases) {
    GraphicsLibrary graphics;
    ASSERT_NE(_setvideomode(16), 0) << c.what;  // 640x350: pixels taller than wide
    Framebuffer& fb = screen();
    // Blocks of 40x25 pixels, 16 across and 14 down; the colour steps by 1 to the right and by 3
    // downwards, so a shifted or badly scaled picture differs. Pixel (80, 50) gets 2 + 2 * 3 = 8.
    for (int y = 0; y < fb.height; ++y)
      for (int x = 0; x < fb.width; ++x) fb.set(x, y, (x / 40 + y / 25 * 3) % 16);
    std::vector<std::uint32_t> rgb;
    for (std::uint8_t p : fb.pixels) rgb.push_back(fb.rgb[p & 15U]);

    std::atomic<bool> shown{false};
    std::string why = "no window";
    // The user's part needs a second thread, since waitForKey() holds this one until a message
    // ends it. The thread writes why, which is read here only after join().
    std::thread user([&] {
      HWND window = findWindow();
      if (window == nullptr) return;
      // This sets the outer size, frame included, so the client area comes out smaller; capture()
      // asks for the real one each time.
      if (c.width > 0) ::SetWindowPos(window, nullptr, 0, 0, c.width, c.height, SWP_NOMOVE | SWP_NOZORDER);
      // Painting and resizing take a while to reach the screen, so the picture gets up to 100
      // looks, 50 ms apart. The messages below are posted even if it never matches, so the wait
      // can end and the failure be told.
      for (int tries = 0; tries < 100 && !shown; ++tries) {
        int width = 0;
        int height = 0;
        const std::vector<std::uint32_t> pixels = capture(window, width, height);
        shown = width > 0 && showsPicture(pixels, width, height, rgb, fb.width, fb.height, why);
        if (!shown) std::this_thread::sleep_for(50ms);
      }
      ::PostMessageW(window, WM_KEYDOWN, VK_SHIFT, 0);
      ::PostMessageW(window, c.message, c.key, 0);
      ::PostMessageW(window, WM_KEYDOWN, 'Y', 0);
    });
    waitForKey();
    user.join();
    EXPECT_TRUE(shown) << c.what << ": " << why;
    MSG left{};
    // Posted messages keep their order, so a Y still queued shows that the wait stopped at the
    // message before it. PeekMessageW sees only the calling thread's queue, hence the check here
    // and not in the user's thread.
    EXPECT_NE(::PeekMessageW(&left, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE), 0) << c.what;
    EXPECT_EQ(left.wParam, static_cast<WPARAM>('Y')) << c.what << ": the Shift and the end taken, the next key left";
    _setvideomode(default_mode);
    EXPECT_EQ(::FindWindowW(window_class_name, nullptr), nullptr) << c.what << ": the window is gone with the mode";
  }
  _putenv_s("MLOG_DISPLAY", "");
}

}  // namespace
