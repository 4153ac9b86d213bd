// A place the screen is shown: a window, the terminal, a PNG file. The
// display modules implement it too, so it is header-only.
#pragma once

#include <functional>
#include <string>

#include "cell_screen.h"
#include "framebuffer.h"

namespace graphics {

class Display {
 public:
  virtual ~Display() = default;
  // Shows the whole screen as it is now.
  virtual void present(const Framebuffer& fb) = 0;
  // Returns after one keystroke, or at once when no key can come.
  virtual void waitForKey() = 0;

  // Why the last present() showed nothing (a file that could not be
  // written), or why the wait for a key ended without one (the window went
  // away); empty when neither.
  virtual std::string failure() const { return {}; }
  // A display that shows character cells in place of pixels gives a blank
  // screen of them in its size; the screen is then drawn there too and
  // shown with presentCells(). Empty for a display of pixels.
  virtual CellScreen blankCells() const { return {}; }
  virtual void presentCells(const CellScreen&) {}
  // What to run when the display of cells changes its size while it waits
  // for a key (a terminal resized): the screen drawn again in blankCells()
  // of the new size and shown.
  virtual void whenResized(std::function<void()>) {}
  // True while the display holds the terminal's screen: text written to the
  // terminal now is hidden by the picture and gone with it.
  virtual bool coversTerminal() const { return false; }
};

}  // namespace graphics
