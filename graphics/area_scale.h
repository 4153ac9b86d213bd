// Scales a picture by area averaging: each pixel of the result is the mean
// of the part of the picture it covers. No row or column is dropped, as
// nearest-neighbour sampling drops them, and an enlargement by a whole
// multiple copies every pixel exactly.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "framebuffer.h"

namespace graphics {

// The window displays' sizes (SDL's on Linux, GDI's on Windows).
struct PictureSize {
  int width;
  int height;
};

// The largest 4:3 picture that fits in `room`.
inline PictureSize pictureIn(PictureSize room) {
  if (room.width * monitor_aspect_height <= room.height * monitor_aspect_width)
    return {room.width, room.width * monitor_aspect_height / monitor_aspect_width};
  return {room.height * monitor_aspect_width / monitor_aspect_height, room.height};
}

// A window for a mode `width` pixels wide: the mode at 4:3 (its width by
// three quarters of that), at the largest whole multiple that fits nine
// tenths of the desktop; smaller than the mode only on a desktop too small
// for it.
inline PictureSize windowFor(int width, PictureSize desktop) {
  const PictureSize base{width, width * monitor_aspect_height / monitor_aspect_width};
  const PictureSize room{desktop.width * 9 / 10, desktop.height * 9 / 10};
  const int multiple = std::min(room.width / base.width, room.height / base.height);
  return multiple >= 1 ? PictureSize{base.width * multiple, base.height * multiple} : pictureIn(room);
}

// rgb: width x height pixels of 0xRRGGBB, row-major.
std::vector<std::uint32_t> scaleByArea(const std::vector<std::uint32_t>& rgb, int width, int height,
                                         int out_width, int out_height);

}  // namespace graphics
