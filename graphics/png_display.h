// The PNG display: the screen, when shown, is written to a PNG file.
#pragma once

#include <memory>
#include <string>

#include "display.h"

namespace graphics {

std::unique_ptr<Display> openPngDisplay(const std::string& path);

}  // namespace graphics
