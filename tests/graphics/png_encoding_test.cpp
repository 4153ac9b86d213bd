// The zlib-only PNG encoder (what the Windows build writes) against the
// libpng writer of the Linux build: the same file, byte for byte, for
// pictures of every bit depth, of pixel shapes with and without pHYs, small
// enough for libpng to shrink its deflate window and large enough to take
// several IDATs, compressible and not.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "png_encoding.h"
#include "png_writer.h"
#include "temp_folder.h"

using namespace graphics;

namespace {

using Pattern = std::function<int(int x, int y, int colours)>;

int blank(int, int, int) { return 0; }
int stripes(int x, int y, int colours) { return (x / 9 + y / 5) % colours; }
// Hashed pixels, which deflate cannot shorten much: many full IDATs.
int noise(int x, int y, int colours) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 2654435761U ^ static_cast<std::uint32_t>(y) * 40503U;
  h ^= h >> 13;
  h *= 0x5bd1e995U;
  return static_cast<int>((h ^ h >> 15) % static_cast<std::uint32_t>(colours));
}
// Columns on a background with a frame, as a chart has.
int columns(int x, int y, int colours) {
  if (x == 0 || y == 0) return colours - 1;
  return x % 40 < 24 && y > 200 - x % 160 ? 1 + x / 40 % (colours - 1) : 0;
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PngEncoding, IsTheFileTheLibpngWriterWrites) {
  struct Case {
    const char* what;
    int width, height, colours;
    Pattern pattern;
  };
  const Case cases[] = {
      {"one pixel", 1, 1, 2, blank},
      {"a width that is no multiple of 8, 2 colours", 37, 11, 2, stripes},
      {"a width that is no multiple of 2, 16 colours", 37, 11, 16, noise},
      {"a small picture: a shrunk window", 100, 60, 16, stripes},
      {"just over libpng's small-picture limit", 257, 127, 16, noise},
      {"640x480 in 16 colours, blank", 640, 480, 16, blank},
      {"640x480 in 16 colours, a chart", 640, 480, 16, columns},
      {"640x480 in 16 colours, noise: many IDATs", 640, 480, 16, noise},
      {"640x350, pHYs", 640, 350, 16, columns},
      {"320x200 in 4 colours, pHYs", 320, 200, 4, noise},
      {"720x348 in 2 colours", 720, 348, 2, noise},
      {"640x200 in 2 colours", 640, 200, 2, columns},
  };
  const mlogtest::TempFolder folder("mlog_png_encoding");
  const std::string path = (folder / "libpng.png").string();
  for (const Case& c : cases) {
    Framebuffer fb(c.width, c.height, c.colours);
    for (std::size_t i = 0; i < fb.rgb.size(); ++i) fb.rgb[i] = 0x0F1E2DU * static_cast<std::uint32_t>(i + 1) & 0xFFFFFFU;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) fb.set(x, y, c.pattern(x, y, c.colours));
    std::string error;
    ASSERT_TRUE(writePng(path, fb, error)) << c.what << ": " << error;
    const std::string expected = fileBytes(path);
    const std::string encoded = encodePng(fb);
    EXPECT_EQ(encoded.size(), expected.size()) << c.what;
    EXPECT_TRUE(encoded == expected) << c.what;
  }
}

}  // namespace
