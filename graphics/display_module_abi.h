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

// mlog_display_terminal.so: the escape sequences that draw a 0xRRGGBB
// picture in `columns` x `rows` character cells of the terminal described by
// envp, in the best form it shows (kitty, iTerm2, sixels, else Unicode
// blocks). The text is NUL-terminated, from malloc; the caller frees it.
using RenderTerminalImage = char* (*)(const std::uint32_t* rgb, int width, int height, int columns,
                                      int rows, int cell_width, int cell_height, char** envp);
char* mlog_render_terminal_image(const std::uint32_t* rgb, int width, int height, int columns,
                                 int rows, int cell_width, int cell_height, char** envp);
// Non-zero when that terminal shows pictures of pixels (kitty, iTerm2 or
// sixels); 0 when all it has are character cells.
using TerminalShowsPixels = int (*)(char** envp);
int mlog_terminal_shows_pixels(char** envp);
}
