// Scales a picture by area averaging: each pixel of the result is the mean
// of the part of the picture it covers. No row or column is dropped, as
// nearest-neighbour sampling drops them, and an enlargement by a whole
// multiple copies every pixel exactly.
#pragma once

#include <cstdint>
#include <vector>

namespace graphics {

// rgb: width x height pixels of 0xRRGGBB, row-major.
std::vector<std::uint32_t> scaleByArea(const std::vector<std::uint32_t>& rgb, int width, int height,
                                         int out_width, int out_height);

}  // namespace graphics
