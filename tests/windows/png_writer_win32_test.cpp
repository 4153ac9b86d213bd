// The PNG file on Windows: what the encoder makes, written whole, over an
// older file of any length; a file that cannot be made is reported with
// its name and the system's reason, and nothing is left.
#include "png_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "png_encoding.h"
#include "temp_folder.h"

namespace {

using namespace graphics;

std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PngWriterWin32, WritesTheEncodedFileOverAnOlderOne) {
  const mlogtest::TempFolder folder("png_writer_win32");
  const std::filesystem::path path = folder / "chart.png";
  struct Case {
    const char* what;
    std::string older;  // the file there before ("": none)
  };
  const Case cases[] = {{"no file there", ""}, {"a longer older file", std::string(1 << 20, 'x')}};
  Framebuffer fb(640, 350, 16);
  for (int y = 0; y < fb.height; ++y)
    for (int x = 0; x < fb.width; ++x) fb.set(x, y, (x / 7 + y / 11) % 16);
  for (const Case& c : cases) {
    std::filesystem::remove(path);
    if (!c.older.empty()) std::ofstream(path, std::ios::binary) << c.older;
    std::string error;
    ASSERT_TRUE(writePng(path.string(), fb, error)) << c.what << ": " << error;
    EXPECT_TRUE(fileBytes(path) == encodePng(fb)) << c.what;
  }
}

TEST(PngWriterWin32, AFileThatCannotBeMadeIsReported) {
  const mlogtest::TempFolder folder("png_writer_win32");
  const std::string path = (folder / "no-such-folder" / "chart.png").string();
  std::string error;
  EXPECT_FALSE(writePng(path, Framebuffer(8, 8, 2), error));
  EXPECT_EQ(error.rfind(path + ": ", 0), 0U) << error;
  EXPECT_GT(error.size(), path.size() + 2) << "the system's reason follows the name";
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
