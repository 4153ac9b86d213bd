#pragma once
// Bytes for the interpreter's screen as the PC showed them, each a code
// page 437 glyph, as the listing draws them: a host folder or a file named
// or filled with an escape sequence shows it as characters, and it never
// reaches the terminal as a command.
#include <string_view>

#include "teletype.h"

namespace command {

// A name: every byte a glyph.
inline void showName(Teletype& out, std::string_view bytes) { out.printGlyphs(bytes); }

// File content on the device CON: CR, LF, tab, backspace and bell do what
// DOS's teletype output does with them; every other byte is a glyph.
void showContent(Teletype& out, std::string_view bytes);

}  // namespace command
