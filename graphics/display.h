// A place the screen is shown: a window, the terminal, a PNG file. The
// display modules implement it too, so it is header-only.
#pragma once

#include "framebuffer.h"

namespace graphics {

class Display {
 public:
  virtual ~Display() = default;
  // Shows the whole screen as it is now.
  virtual void present(const Framebuffer& fb) = 0;
  // Returns after one keystroke, or at once when no key can come.
  virtual void wait_for_key() = 0;
};

}  // namespace graphics
