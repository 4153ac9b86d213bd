// What the display modules export, with C linkage so dlsym finds them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "display.h"

extern "C" {

// mlog_display_window.so: a window for the screen of a mode of width x height
// pixels, shown at 4:3; nullptr with a reason written to error
// (NUL-terminated, at most error_size bytes) when no display server answers
// or SDL has no driver that shows windows.
using OpenWindowDisplay = graphics::Display* (*)(int width, int height, const char* title,
                                                 char* error, std::size_t error_size);
graphics::Display* mlog_open_window_display(int width, int height, const char* title, char* error,
                                            std::size_t error_size);

// The pixel pictures a terminal shows.
enum MlogPixelForm { mlog_pixels_none = 0, mlog_pixels_sixels = 1, mlog_pixels_kitty = 2, mlog_pixels_iterm2 = 3 };

// mlog_display_terminal.so: the escape sequences that draw a 0xRRGGBB
// picture in `columns` x `rows` character cells of the terminal described by
// envp, as `pixels` (an MlogPixelForm), or in Unicode blocks for
// mlog_pixels_none. The text is NUL-terminated, from malloc; the caller
// frees it.
using RenderTerminalImage = char* (*)(const std::uint32_t* rgb, int width, int height, int columns,
                                      int rows, int cell_width, int cell_height, int pixels, char** envp);
char* mlog_render_terminal_image(const std::uint32_t* rgb, int width, int height, int columns,
                                 int rows, int cell_width, int cell_height, int pixels, char** envp);
// The pixel pictures the environment's names say for certain the terminal
// shows (kitty, iTerm2, sixels), an MlogPixelForm; mlog_pixels_none when they
// do not say, and the terminal may still be asked.
using TerminalPixelsByName = int (*)(char** envp);
int mlog_terminal_pixels_by_name(char** envp);
}
