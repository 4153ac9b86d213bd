// In-process tests of the graphics library: each test picks an adapter and
// sends the screen to a PNG file of its own, never to a window or terminal.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "graphics_library.h"

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    png_path_ = (std::filesystem::temp_directory_path() /
                 ("mlog_graphics_" + std::to_string(::getpid()) + ".png"))
                    .string();
    ::setenv("MLOG_DISPLAY", ("png:" + png_path_).c_str(), 1);
    use_adapter("vga");
  }
  void TearDown() override {
    graphics::_setvideomode(graphics::default_mode);
    std::filesystem::remove(png_path_);
  }
  static void use_adapter(const char* name) { ::setenv("MLOG_ADAPTER", name, 1); }

  std::string png_path_;
};
