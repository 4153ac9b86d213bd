// A framebuffer as the bytes of an indexed-colour PNG file, made with zlib
// alone, for a build without libpng (Windows). It makes the choices the
// libpng writer (png_writer.cpp) makes, and libpng's own defaults with them,
// so that the two give the same file byte for byte: the same chunks in the
// same order, rows unfiltered, deflate at the fastest level with run-length
// matching, libpng's window size for small pictures and its 8 KiB IDATs.
#pragma once

#include <string>

#include "framebuffer.h"

namespace graphics {

// The whole PNG file, in the chunk order of the W3C's PNG (Second Edition),
// https://www.w3.org/TR/png/: signature, IHDR, PLTE, pHYs when the pixels
// are not square, IDAT, IEND.
std::string encodePng(const Framebuffer& fb);

}  // namespace graphics
