// The graphics library: video modes on our own framebuffer, shown by a
// window, the terminal or a PNG file. The names are the classic library's.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>

#include "cell_screen.h"
#include "framebuffer.h"
#include "video_mode.h"

namespace graphics {

struct GraphicsState;

// What the calls below act on: the mode in force, its screen, the display
// and the text position. The program owns one (a local of main); from its
// construction to its end the calls act on it, and its end gives the
// display back. One at a time.
class GraphicsLibrary {
 public:
  GraphicsLibrary();
  ~GraphicsLibrary();
  GraphicsLibrary(const GraphicsLibrary&) = delete;
  GraphicsLibrary& operator=(const GraphicsLibrary&) = delete;

 private:
  std::unique_ptr<GraphicsState> state_;
};

// No display can show the screen: none to be had for a graphics mode, a
// screen that could not be shown (a PNG file that cannot be written), or a
// window gone while it waited (closed by another program, its display
// server ended). The text says why, without the program's name.
class DisplayUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Sets a video mode, or with default_mode (-1) goes back to the mode the
// program started in. 0 when the adapter cannot show the mode (nothing
// changes); non-zero when the mode is now in force. A graphics mode goes to
// the display MLOG_DISPLAY names, or the one the choice finds
// (display_choice.h); when there is none, DisplayUnavailable, with how to
// choose one.
short _setvideomode(short mode);

// Text at the current text position in the current text colour; advances the
// position. In a text mode the bytes go to standard output unchanged; after
// a graphics mode shown on the terminal, the text screen is blank and the
// first text starts at its top-left.
void _outtext(const char* text);
// Row and column of the next _outtext, 1-based.
void _settextposition(short row, short column);
// Colour index for _outtext; returns the previous one.
short _settextcolor(short colour);

// Shows the screen and waits for one keystroke (not echoed). Without a
// terminal on standard input, and with no window, it does not wait. A screen
// that cannot be shown, or a window that goes away meanwhile, throws
// DisplayUnavailable.
void waitForKey();

// True while the graphics mode holds the terminal's screen: what the program
// writes to the terminal now is hidden by the picture and gone with it, so
// anything the user should read is better written after _setvideomode(-1).
bool displayCoversTerminal();

// The mode in force (default_mode when none was set), and its screen for the
// chart library; the screen is empty in text modes.
short currentVideoMode();
Framebuffer& screen();
// The screen in character cells when the display shows characters in place
// of pixels (a terminal without pixel graphics): what is drawn on the screen
// should be drawn here too, in its place. nullptr for displays of pixels.
CellScreen* cellScreen();
// How to draw the cells again on a blank screen of another size, for a
// display whose size changes while the key is awaited (a terminal
// resized). Forgotten at the next mode set.
void drawCellsAgainWith(std::function<void(CellScreen&)> draw);

}  // namespace graphics
