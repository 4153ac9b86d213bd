#pragma once
// In-process tests of the graphics library: each test picks an adapter and
// sends the screen to a PNG file of its own, never to a window or terminal.
// The fixture owns the library's state, as a program does.
#include <gtest/gtest.h>
#include <string>

#include "environment_variables.h"
#include "graphics_library.h"
#include "temp_folder.h"

namespace mlogtest {

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setVariable("MLOG_DISPLAY", ("png:" + png_path_).c_str());
    useAdapter("vga");
  }
  void TearDown() override { graphics::_setvideomode(graphics::default_mode); }
  static void useAdapter(const char* name) { setVariable("MLOG_ADAPTER", name); }

  graphics::GraphicsLibrary graphics_;
  TempFolder folder_{"mlog_graphics"};
  std::string png_path_ = (folder_ / "screen.png").string();
};

}  // namespace mlogtest
