#include "glyph_encoder.h"

#include "cp437.h"

namespace terminal {

namespace {

// The letter of the VT100 line-drawing set for codes 0xB0-0xDF: the shades
// as the checkerboard, every box glyph by its shape (a double line as a
// single one), the blocks as the solid block.
constexpr std::string_view boxLetters =
    "aaaxuuukkuxkjjjk"  // B0-BF
    "mvwtqnttmlvwtqnv"  // C0-CF
    "vwwmmllnnjl00000";  // D0-DF

// The closest ASCII character of every code, for a set that lacks the
// glyph itself: letters without their accents, arrows and triangles as
// their direction, box glyphs as + - | =.
constexpr std::string_view asciiNearest =
    " oo?\?\?\?o?o?\?\?\?\?*"  // 00-0F (no trigraphs)
    "><|!?\?-|^v><L-^v"  // 10-1F
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~?"
    "CueaaaaceeeiiiAA"  // 80-8F
    "EaAooouuyOUcLYPf"  // 90-9F
    "aiounNao?--?\?!<>"  // A0-AF
    ":##|++++++|+++++"  // B0-BF
    "++++-++++++++=++"  // C0-CF
    "+++++++++++#####"  // D0-DF
    "aBGpSsutFOOd8fen"  // E0-EF
    "=+><||/~o..vn2# ";  // F0-FF
static_assert(asciiNearest.size() == 256 && boxLetters.size() == 48);

// Near glyphs that another set may have where it lacks the exact one.
char32_t alternative(std::uint8_t code) {
  switch (code) {
    case 0x07: case 0xF9: return U'\u00B7';  // bullets as the middle dot
    case 0xA9: return U'\u00AC';             // the reversed not sign as the not sign
    default: return 0;
  }
}

bool printable(std::uint8_t byte) { return (byte >= 0x20 && byte < 0x7F) || byte >= 0xA0; }

}  // namespace

GlyphEncoder::GlyphEncoder(const TerminalCharset& charset, const LineDrawing& lineDrawing) : lines_(lineDrawing) {
  for (int c = 0; c < 256; ++c) {
    const auto code = static_cast<std::uint8_t>(c);
    Glyph& glyph = glyphs_[code];
    if (charset.utf8()) {
      appendUtf8(glyph.bytes, cp437ToUnicode(code));
      continue;
    }
    if (code >= 0xB0 && code <= 0xDF) {
      char letter = boxLetters[code - 0xB0u];
      if (letter == '0' && !lines_.has('0')) letter = 'a';  // xterm's set has no solid block
      if (lines_.has(letter)) {
        glyph.bytes = std::string(1, lines_.glyph[static_cast<unsigned char>(letter)]);
        glyph.line = true;
        usesLines_ = true;
        continue;
      }
    }
    char byte = asciiNearest[code];
    for (char32_t ch : {cp437ToUnicode(code), alternative(code)}) {
      std::optional<std::uint8_t> own = ch != 0 ? charset.encode(ch) : std::nullopt;
      if (own && printable(*own)) {
        byte = static_cast<char>(*own);
        break;
      }
    }
    glyph.bytes = std::string(1, byte);
  }
}

void GlyphEncoder::append(std::string& out, std::uint8_t code, bool& drawingLines) const {
  const Glyph& glyph = glyphs_[code];
  if (glyph.line != drawingLines) {
    out += glyph.line ? lines_.enter : lines_.leave;
    drawingLines = glyph.line;
  }
  out += glyph.bytes;
}

void GlyphEncoder::endLines(std::string& out, bool& drawingLines) const {
  if (drawingLines) out += lines_.leave;
  drawingLines = false;
}

std::string GlyphEncoder::text(std::string_view cp437) const {
  std::string out;
  bool drawingLines = false;
  for (char ch : cp437) {
    const auto code = static_cast<std::uint8_t>(ch);
    if (code < 0x80) {
      endLines(out, drawingLines);
      out += ch;
    } else {
      // A teletype has not made the set usable before (GNU screen's SO
      // needs its G1 designated first).
      if (glyphs_[code].line && !drawingLines) out += lines_.enable;
      append(out, code, drawingLines);
    }
  }
  endLines(out, drawingLines);
  return out;
}

}  // namespace terminal
