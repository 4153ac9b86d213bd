// Writes a framebuffer as an indexed-colour PNG file, pixel for pixel; a
// mode whose pixels are not square on the monitor gets a pHYs chunk with
// their shape.
#pragma once

#include <string>

#include "framebuffer.h"

namespace graphics {

// false with the reason in error when the file cannot be written.
bool writePng(const std::string& path, const Framebuffer& fb, std::string& error);

}  // namespace graphics
