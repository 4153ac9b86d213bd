// The window and terminal displays live in modules loaded only when chosen:
// SDL and chafa with their dependencies take longer to load than a whole
// chart takes to draw, and a PNG needs neither.
#pragma once

#include <string>

namespace graphics {

// The address of `symbol` in module `file` (e.g. "mlog_display_window.so"),
// looked for in the module folder beside the program's bin folder; nullptr
// with the reason in error.
void* displayModuleSymbol(const char* file, const char* symbol, std::string& error);

}  // namespace graphics
