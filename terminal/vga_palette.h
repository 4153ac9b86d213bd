#pragma once
// The 16 colours of the PC text screen and how a terminal is told to show
// them: the VGA palette itself where the terminal takes 24-bit colour, its
// nearest entry of the xterm 256-colour table, or the ANSI colours (16, or
// 8 with bright text as bold).
#include <cstdint>
#include <string>

#include "terminal_capabilities.h"

namespace terminal {

struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// Colour 0-15 of the VGA text palette (6 is brown, not dark yellow).
Rgb vgaColour(int index);

// The SGR parameters that select colour 0-15 as text or background colour;
// empty at ColourDepth::none.
std::string sgrColour(int index, bool background, ColourDepth depth);

}  // namespace terminal
