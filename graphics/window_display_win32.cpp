/*
 * Shows a framebuffer in a GDI window and waits there for a key. openWindowDisplay registers the
 * window class, settles a client size and opens the window, whose procedure finds its object
 * through the window's user data. present turns palette indices into RGB and has the window
 * painted before it returns; painting keeps its scaled copy until the screen or the picture's size
 * changes. A window belongs to the thread that created it, so waiting and destruction must happen
 * on that thread.
 */
#include "window_display_win32.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include "area_scale.h"
#include "console_key_win32.h"

namespace graphics {
namespace {

using Size = PictureSize;

class WindowDisplay final : public Display {
 public:
  WindowDisplay() = default;
  ~WindowDisplay() override {
    if (window_ != nullptr) DestroyWindow(window_);
  }
  WindowDisplay(const WindowDisplay&) = delete;
  WindowDisplay& operator=(const WindowDisplay&) = delete;

  bool open(Size client, std::string& error) {
    RECT frame{0, 0, client.width, client.height};
    const DWORD style = WS_OVERLAPPEDWINDOW;
    AdjustWindowRect(&frame, style, FALSE);
    // AdjustWindowRect moves the edges outwards from the client area, so left and top may be
    // negative and the size is their difference: edges at -8 and 648 make a window 656 wide for
    // 640 pixels.
    window_ = CreateWindowExW(0, window_class_name, L"MOTORLOG", style, CW_USEDEFAULT, CW_USEDEFAULT,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                              GetModuleHandleW(nullptr), this);
    if (window_ == nullptr) {
      error = "no window (Windows error " + std::to_string(GetLastError()) + ")";
      return false;
    }
    ShowWindow(window_, SW_SHOWNORMAL);
    return true;
  }

  void present(const Framebuffer& fb) override {
    screen_.resize(fb.pixels.size());
    // Only the low four bits pick a colour, which keeps the index within 0 to 15: pixel 0x1F reads
    // entry 15.
    for (std::size_t i = 0; i < screen_.size(); ++i) screen_[i] = fb.rgb[fb.pixels[i] & 15U];
    screen_size_ = {fb.width, fb.height};
    picture_size_ = {0, 0};  // scaled again for the window at the next paint
    InvalidateRect(window_, nullptr, FALSE);
    // Sends WM_PAINT straight to the procedure, so the picture shows without a message loop
    // running.
    UpdateWindow(window_);
  }

  // Keys come from the window, whatever standard input is.
  void waitForKey() override {
    ended_ = false;
    MSG message{};
    // GetMessageW gives 0 for WM_QUIT and -1 on failure; both end the wait, as does ended_, set by
    // the procedure during DispatchMessageW.
    while (!ended_ && GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    // CreateWindowExW hands over its last argument here; a message that comes earlier finds no
    // object and takes the default way.
    if (message == WM_NCCREATE) {
      auto* self = static_cast<WindowDisplay*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<WindowDisplay*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, w, l);
    switch (message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        // F10 and Alt combinations come as WM_SYSKEYDOWN; returning 0 keeps them from
        // DefWindowProcW, so F10 ends the wait instead of entering menu mode.
        if (!isModifierKey(static_cast<WORD>(w))) self->ended_ = true;
        return 0;
      case WM_CLOSE:  // the window stays until the program gives the display back
        self->ended_ = true;
        return 0;
      case WM_ERASEBKGND:
        return 1;  // painted whole in WM_PAINT
      case WM_SIZE:
        // The whole client area, since the picture's scale and centre move with the size.
        InvalidateRect(window, nullptr, FALSE);
        return 0;
      case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        self->paint(dc);
        EndPaint(window, &paint);
        return 0;
      }
      default:
        return DefWindowProcW(window, message, w, l);
    }
  }

 private:
  // The picture scaled to the window as it is now, centred on black.
  void paint(HDC dc) {
    RECT client{};
    GetClientRect(window_, &client);
    const Size output{client.right, client.bottom};
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const Size wanted = pictureIn(output);
    if (screen_.empty() || wanted.width <= 0 || wanted.height <= 0) return;
    // Repaints at the same size reuse the scaled copy. The {0, 0} set by present never equals a
    // size that got past the test above, so a new screen is always scaled.
    if (wanted.width != picture_size_.width || wanted.height != picture_size_.height) {
      picture_ = scaleByArea(screen_, screen_size_.width, screen_size_.height, wanted.width, wanted.height);
      picture_size_ = wanted;
    }
    // 0xRRGGBB in memory order is the blue, green, red, unused bytes of a
    // 32-bit DIB; a negative height puts the first row at the top.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture_size_.width;
    info.bmiHeader.biHeight = -picture_size_.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // The space left over is halved: a picture 640 wide in a client area of 800 starts at 80.
    SetDIBitsToDevice(dc, (output.width - picture_size_.width) / 2, (output.height - picture_size_.height) / 2,
                      static_cast<DWORD>(picture_size_.width), static_cast<DWORD>(picture_size_.height), 0, 0, 0,
                      static_cast<UINT>(picture_size_.height), picture_.data(), &info, DIB_RGB_COLORS);
  }

  HWND window_ = nullptr;
  bool ended_ = false;
  std::vector<std::uint32_t> screen_;  // the screen's pixels as 0xRRGGBB
  Size screen_size_{0, 0};
  std::vector<std::uint32_t> picture_;  // scaled to the window
  Size picture_size_{0, 0};
};

bool registerClass() {
  WNDCLASSEXW type{};
  type.cbSize = sizeof type;
  type.lpfnWndProc = WindowDisplay::procedure;
  type.hInstance = GetModuleHandleW(nullptr);
  type.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  type.lpszClassName = window_class_name;
  // A second display in the same process finds the class registered already, which counts as
  // success.
  return RegisterClassExW(&type) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

std::unique_ptr<Display> openWindowDisplay(int width, std::string& error) {
  if (!registerClass()) {
    error = "no window class (Windows error " + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  // The mode's window, at a whole multiple that fits the work area (area_scale.h).
  Size client{width, width * monitor_aspect_height / monitor_aspect_width};
  RECT work{};
  // If the work area cannot be read, the size above stays: 640 wide at 4:3 gives 480 high.
  if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0) != 0)
    client = windowFor(width, {work.right - work.left, work.bottom - work.top});
  auto display = std::make_unique<WindowDisplay>();
  if (!display->open(client, error)) return nullptr;
  return display;
}

}  // namespace graphics
