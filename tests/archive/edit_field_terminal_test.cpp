// The editor in a real terminal: keys typed into a pseudo-terminal reach the
// field, and the Ins key shows on the status line.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "pty_screen.h"

namespace {

using namespace std::chrono_literals;
using mlogtest::PtyScreen;

TEST(EditFieldTerminal, TypedKeysReachTheFieldAndInsShowsOnTheStatusLine) {
  PtyScreen app({.argv = {mlogtest::builtProgram("edit_field_program")}});
  ASSERT_TRUE(app.waitForText(6, "Name:", 5s)) << app.rowText(6);
  EXPECT_EQ(app.cell(3, 18).codepoint, U'\u2554') << "the window's top-left corner";
  EXPECT_EQ(app.cell(3, 18).bgIndex(), 3) << "background 11 shows dark";

  app.send("ab");
  ASSERT_TRUE(app.waitForText(6, "Name: ab", 5s)) << app.rowText(6);
  EXPECT_EQ(app.rowCp437(20).substr(57, 17), std::string(17, ' ')) << "no status line yet";

  app.send("\x1b[2~");  // Ins
  ASSERT_TRUE(app.waitForText(20, "[Ins]", 5s)) << app.rowText(20);
  EXPECT_EQ(app.rowCp437(20).substr(57, 17), std::string(12, '\xCD') + "[Ins]");
  EXPECT_EQ(app.cell(20, 70).fgIndex(), 0);
  EXPECT_EQ(app.cell(20, 70).bgIndex(), 7);

  app.send("\x1b[H");  // Home, then a letter that the insert mode pushes in front
  app.send("X");
  ASSERT_TRUE(app.waitForText(6, "Name: Xab", 5s)) << app.rowText(6);
  ASSERT_TRUE(app.waitUntil([&] { return app.cursor().col == 27; }, 5s));
  EXPECT_EQ(app.cursor().row, 6);
  EXPECT_TRUE(app.cursor().visible);
  EXPECT_EQ(app.cursor().shape, mlogtest::CursorShape::underline);

  app.send("\r");
  ASSERT_TRUE(app.waitForText(12, "Enter: [Xab]", 5s)) << app.rowText(12);
  EXPECT_FALSE(app.cursor().visible) << "hidden once the edit ends";
  app.send("q");
  EXPECT_EQ(app.exitCode(5s), 0);
}

}  // namespace
