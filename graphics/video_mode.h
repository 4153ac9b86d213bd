// The video modes the graphics library provides, numbered as the PC BIOS
// and the classic graphics libraries number them.
#pragma once

#include <optional>

namespace graphics {

struct VideoMode {
  short number;
  int width;        // pixels (graphics) or character columns (text)
  int height;       // pixels (graphics) or character rows (text)
  int colours;      // distinct colours the mode shows at once
  int font_height;  // the BIOS character cell height of the mode
  bool is_graphics;
};

// The mode the program found at start, given back by _setvideomode(-1).
inline constexpr short default_mode = -1;
// Below this number the library has no mode at all; a search counting down
// should stop here instead of running into default_mode.
inline constexpr short lowest_video_mode = 6;

// The mode with this number, if the library has it.
std::optional<VideoMode> findVideoMode(short number);

}  // namespace graphics
