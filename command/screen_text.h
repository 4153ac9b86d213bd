#pragma once
// Bytes for the interpreter's screen as the PC showed them: each a code
// page 437 glyph, written as UTF-8, as the listing draws them. So a host
// folder or file named with an escape sequence shows as characters and
// never reaches the terminal as a command.
#include <string>
#include <string_view>

namespace command {

// Every byte a glyph, control codes included: names.
std::string glyphText(std::string_view bytes);

// File content on the device CON: CR, LF, tab, backspace and bell do what
// DOS's teletype output does with them; every other byte is a glyph.
std::string teletypeText(std::string_view bytes);

}  // namespace command
