#pragma once
// How each character of code page 437 is written to the terminal, decided
// once for its character set and line-drawing set:
// - UTF-8: the character itself (cp437.h);
// - any other set: the single and double box glyphs, the blocks and the
//   shades through the terminal's line-drawing set; the other glyphs as the
//   set's own character, else the closest one it has (an accented letter
//   without its accent, an arrow as '>'), else '?'. No byte 0x80-0x9F is
//   ever written then: those are C1 control codes in ISO 8859.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "terminal_capabilities.h"
#include "terminal_charset.h"

namespace terminal {

class GlyphEncoder {
 public:
  GlyphEncoder(const TerminalCharset& charset, const LineDrawing& lineDrawing);

  // Appends the glyph of `code`, entering or leaving the line-drawing set
  // as needed; `drawingLines` is the terminal's state, kept by the caller.
  void append(std::string& out, std::uint8_t code, bool& drawingLines) const;
  // Back to plain text, if the line-drawing set is on.
  void endLines(std::string& out, bool& drawingLines) const;
  // Text for a teletype: bytes 0x80-0xFF as their glyphs, the others (text
  // and control codes alike) as they are; ends in plain text.
  std::string text(std::string_view cp437) const;

  // The bytes that make the line-drawing set usable, once, before any use.
  const std::string& enableLines() const { return lines_.enable; }
  // What switches it off for good (for the way out); empty when never used.
  std::string linesOff() const { return usesLines_ ? lines_.leave : std::string(); }

 private:
  struct Glyph {
    std::string bytes;
    bool line = false;  // in the line-drawing set
  };
  std::array<Glyph, 256> glyphs_;
  LineDrawing lines_;
  bool usesLines_ = false;
};

}  // namespace terminal
