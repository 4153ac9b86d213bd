// The window display on Windows: a GDI window that shows the screen at the
// 4:3 shape of a PC monitor, scaled by area averaging (area_scale.h) as the
// Linux window is; any key, or closing the window, ends the wait.
#pragma once

#include <memory>
#include <string>

#include "display.h"

namespace graphics {

// The window's class name, for whoever looks for it (its tests).
inline constexpr const wchar_t* window_class_name = L"MotorlogChart";

// A window for a mode `width` pixels wide; nullptr with the reason in error.
std::unique_ptr<Display> openWindowDisplay(int width, std::string& error);

}  // namespace graphics
