#pragma once
// The 16 colours of the PC text screen and how a terminal is told to show
// them: the VGA palette itself where the terminal takes 24-bit colour, its
// nearest entry of the xterm 256-colour table, or the 16 ANSI colours.
#include <cstdint>
#include <string>

namespace terminal {

enum class ColourDepth { trueColour, indexed256, basic16 };

// From COLORTERM and TERM, as terminals announce themselves.
ColourDepth colourDepthFromEnvironment(const char* term, const char* colorTerm);

struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// Colour 0-15 of the VGA text palette (6 is brown, not dark yellow).
Rgb vgaColour(int index);

// The SGR parameters that select colour 0-15 as text or background colour.
std::string sgrColour(int index, bool background, ColourDepth depth);

}  // namespace terminal
