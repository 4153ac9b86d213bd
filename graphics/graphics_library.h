// The graphics library: video modes on our own framebuffer, shown by a
// window, the terminal or a PNG file. The names are the classic library's.
#pragma once

#include "framebuffer.h"
#include "video_mode.h"

namespace graphics {

// Sets a video mode, or with default_mode (-1) goes back to the mode the
// program started in. 0 when the adapter cannot show the mode (nothing
// changes); non-zero when the mode is now in force.
short _setvideomode(short mode);

// Text at the current text position in the current text colour; advances the
// position. In a text mode the bytes go to standard output unchanged.
void _outtext(const char* text);
// Row and column of the next _outtext, 1-based.
void _settextposition(short row, short column);
// Colour index for _outtext; returns the previous one.
short _settextcolor(short colour);

// Shows the screen and waits for one keystroke (not echoed). Without a
// terminal on standard input, and with no window, it does not wait.
void wait_for_key();

// The mode in force (default_mode when none was set), and its screen for the
// chart library; the screen is empty in text modes.
short current_video_mode();
Framebuffer& screen();

}  // namespace graphics
