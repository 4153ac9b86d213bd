#include "video_mode.h"

#include <array>

namespace graphics {
namespace {

constexpr std::array modes{
    VideoMode{18, 640, 480, 16, 16, true},  // VGA 12h
    VideoMode{17, 640, 480, 2, 16, true},   // VGA/MCGA 11h
    VideoMode{16, 640, 350, 16, 14, true},  // EGA 10h
    VideoMode{15, 640, 350, 2, 14, true},   // EGA 0Fh, monochrome monitor
    VideoMode{14, 640, 200, 16, 8, true},   // EGA 0Eh
    VideoMode{13, 320, 200, 16, 8, true},   // EGA 0Dh
    VideoMode{8, 720, 348, 2, 14, true},    // Hercules graphics page
    VideoMode{7, 80, 25, 2, 14, false},     // MDA text
    VideoMode{6, 640, 200, 2, 8, true},     // CGA high resolution
};

}  // namespace

std::optional<VideoMode> findVideoMode(short number) {
  for (const VideoMode& mode : modes)
    if (mode.number == number) return mode;
  return std::nullopt;
}

}  // namespace graphics
