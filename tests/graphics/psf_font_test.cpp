/*
 * Builds small PSF fonts byte by byte in memory, parses them and looks glyphs up by character.
 * Each glyph has its own row values, so a lookup that lands on the wrong glyph shows in the
 * comparison. Damaged input must give no font.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "psf_font.h"

using graphics::parsePsf;

namespace {

// 256 glyphs of 2 rows; glyph g's rows are g and 255-g.
std::vector<std::uint8_t> psf1Glyphs(std::uint8_t mode) {
  // The PSF1 header: two magic bytes, the mode, and the bytes per glyph, which is also the height
  // because rows are 8 pixels wide.
  std::vector<std::uint8_t> b{0x36, 0x04, mode, 2};
  for (int g = 0; g < 256; ++g) {
    b.push_back(static_cast<std::uint8_t>(g));
    b.push_back(static_cast<std::uint8_t>(255 - g));
  }
  return b;
}

// Low byte first, as PSF1 stores its table: 0xFFFE becomes FE FF.
void add16(std::vector<std::uint8_t>& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

TEST(PsfFontTest, Psf1UnicodeTableChoosesTheGlyph) {
  auto bytes = psf1Glyphs(0x02);
  // Glyph 0 shows U+00C4 and, through a sequence that must be skipped, U+0041;
  // glyph 1 shows 'A'; the rest show nothing.
  add16(bytes, 0xC4);
  // 0xFFFE opens a sequence that runs to the closing 0xFFFF, so this 'A' is part of a combination
  // and must not claim glyph 0.
  add16(bytes, 0xFFFE);
  add16(bytes, 'A');
  add16(bytes, 0xFFFF);
  add16(bytes, 'A');
  add16(bytes, 0xFFFF);
  for (int g = 2; g < 256; ++g) add16(bytes, 0xFFFF);
  std::string error;
  auto font = parsePsf(bytes, error);
  ASSERT_TRUE(font) << error;
  EXPECT_EQ(font->height, 2);
  ASSERT_NE(font->find(U'A'), nullptr);
  EXPECT_EQ(*font->find(U'A'), (std::vector<std::uint8_t>{1, 254}));
  EXPECT_EQ(*font->find(U'\u00C4'), (std::vector<std::uint8_t>{0, 255}));
  EXPECT_EQ(font->find(U'B'), nullptr);
}

TEST(PsfFontTest, Psf2WithUtf8Table) {
  std::vector<std::uint8_t> b;
  auto add32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  // In order: magic, version, header size, flags (1: a Unicode table follows), glyph count, bytes
  // per glyph, height, width.
  for (std::uint32_t v : {0x864AB572U, 0U, 32U, 1U, 2U, 3U, 3U, 8U}) add32(v);  // 2 glyphs 8x3
  for (int v : {1, 2, 3, 4, 5, 6}) b.push_back(static_cast<std::uint8_t>(v));
  for (int v : {0xE2, 0x94, 0x80, 0xFF, int{'x'}, 0xFF}) b.push_back(static_cast<std::uint8_t>(v));  // U+2500, then 'x'
  std::string error;
  auto font = parsePsf(b, error);
  ASSERT_TRUE(font) << error;
  EXPECT_EQ(*font->find(U'\u2500'), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(*font->find(U'x'), (std::vector<std::uint8_t>{4, 5, 6}));
}

TEST(PsfFontTest, DamagedFilesAreRefused) {
  std::string error;
  auto cut = psf1Glyphs(0);
  // The header promises 4 + 256 * 2 = 516 bytes, so the glyphs break off early.
  cut.resize(100);
  EXPECT_FALSE(parsePsf(cut, error));
  EXPECT_FALSE(error.empty());
  const std::vector<std::uint8_t> not_a_font{'h', 'e', 'l', 'l', 'o'};
  EXPECT_FALSE(parsePsf(not_a_font, error));
}

}  // namespace
