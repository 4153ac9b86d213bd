// The Windows console backend on a real console: wine's, which a process
// started in a pseudo-terminal has (tests.cmake runs this test through
// script(1)). Video memory comes back cell for cell from ReadConsoleOutputW,
// the cursor as set, key records put in with WriteConsoleInputW come out as
// PC keys with their lock states, the console's modes and cursor are as
// before once the backend has gone, and a child's command line is UTF-8.
#include "console_backend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_handles_win32.h"
#include "pc_keys.h"

namespace windows_console {
namespace {

struct Saved {
  DWORD inputMode = 0;
  CONSOLE_CURSOR_INFO cursor{};
};

Saved saved(HANDLE input, HANDLE output) {
  Saved s;
  ::GetConsoleMode(input, &s.inputMode);
  ::GetConsoleCursorInfo(output, &s.cursor);
  return s;
}

class ConsoleBackend : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(console.open()) << "no console: run in a pseudo-terminal"; }
  test_console::OwnConsole console;
  HANDLE input = console.input;
  HANDLE output = console.output;
};

TEST_F(ConsoleBackend, VideoMemoryComesBackCellForCellWithTheCursor) {
  ConsoleState state;
  ConsoleDisplay display(state);
  devices::VideoMemory video;
  const std::string text = "\xC9\xCD MOTORLOG \xCD\xBB";  // a frame's top in code page 437
  for (std::size_t i = 0; i < text.size(); ++i)
    video.setCell(3, static_cast<int>(5 + i), {static_cast<std::uint8_t>(text[i]), static_cast<std::uint8_t>(0x1E + i)});
  display.show(video, devices::CursorState{4, 10, true, 6, 7}, 0);

  std::vector<CHAR_INFO> cells(text.size());
  SMALL_RECT region{4, 2, static_cast<SHORT>(4 + text.size() - 1), 2};
  ASSERT_TRUE(::ReadConsoleOutputW(output, cells.data(), COORD{static_cast<SHORT>(text.size()), 1}, COORD{0, 0}, &region));
  const std::wstring wanted = L"\u2554\u2550 MOTORLOG \u2550\u2557";
  for (std::size_t i = 0; i < text.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cells[i].Char.UnicodeChar, wanted[i]);
    EXPECT_EQ(cells[i].Attributes, 0x1E + i);
  }
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_TRUE(::GetConsoleScreenBufferInfo(output, &info));
  EXPECT_EQ(info.dwCursorPosition.X, 9);
  EXPECT_EQ(info.dwCursorPosition.Y, 3);
  CONSOLE_CURSOR_INFO cursor{};
  ASSERT_TRUE(::GetConsoleCursorInfo(output, &cursor));
  EXPECT_EQ(cursor.dwSize, 25u);
  EXPECT_TRUE(cursor.bVisible);

  display.show(video, devices::CursorState{4, 10, false, 0, 7}, 0);
  ASSERT_TRUE(::GetConsoleCursorInfo(output, &cursor));
  EXPECT_EQ(cursor.dwSize, 100u);
  EXPECT_FALSE(cursor.bVisible);
}

TEST_F(ConsoleBackend, KeyRecordsBecomePcKeysWithTheirLockStates) {
  ConsoleState state;
  ConsoleKeyboard keyboard(state.input());
  const std::vector<INPUT_RECORD> records = {
      test_console::keyRecord(true, VK_HOME, 0, ENHANCED_KEY | CAPSLOCK_ON),
      test_console::keyRecord(false, VK_HOME, 0, ENHANCED_KEY | CAPSLOCK_ON),
      test_console::keyRecord(true, VK_SHIFT, 0, SHIFT_PRESSED | CAPSLOCK_ON | NUMLOCK_ON),
      test_console::keyRecord(true, 'A', L'A', SHIFT_PRESSED | CAPSLOCK_ON | NUMLOCK_ON),
      test_console::keyRecord(true, VK_INSERT, 0, ENHANCED_KEY | NUMLOCK_ON),
      test_console::keyRecord(true, VK_F10, 0, 0),
  };
  DWORD written = 0;
  ASSERT_TRUE(::WriteConsoleInputW(state.input(), records.data(), static_cast<DWORD>(records.size()), &written));
  ASSERT_EQ(written, records.size());

  struct Step {
    const char* what;
    devices::Key key;
    std::uint8_t flags;
  };
  namespace sf = devices::shift_flag;
  const std::vector<Step> steps = {
      {"Home, Caps Lock on", devices::extendedKey(devices::scan_code::home), sf::capsLock},
      {"its release types nothing", "", sf::capsLock},
      {"Shift alone types nothing, Num Lock now on", "", sf::capsLock | sf::numLock},
      {"a capital", "A", sf::capsLock | sf::numLock},
      {"Insert toggles the insert flag", devices::extendedKey(devices::scan_code::insert), sf::insert | sf::numLock},
      {"F10 with the locks off", devices::extendedKey(devices::scan_code::f10), sf::insert},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_EQ(keyboard.poll(), step.key);
    EXPECT_EQ(keyboard.shiftFlags(), step.flags);
  }
  EXPECT_EQ(keyboard.poll(), "");  // none left: back after its wait
}

TEST_F(ConsoleBackend, TheConsoleIsGivenBackAsItWas) {
  Saved before = saved(input, output);
  {
    ConsoleState state;
    ConsoleDisplay display(state);
    display.show(devices::VideoMemory{}, devices::CursorState{1, 1, false, 0, 7}, 0);
    Saved during = saved(input, output);
    EXPECT_NE(during.inputMode, before.inputMode);  // key records, no line editing
    EXPECT_FALSE(during.cursor.bVisible);
  }
  Saved after = saved(input, output);
  EXPECT_EQ(after.inputMode, before.inputMode);
  EXPECT_EQ(after.cursor.dwSize, before.cursor.dwSize);
  EXPECT_EQ(after.cursor.bVisible, before.cursor.bVisible);
}

// Ctrl-C's handler gives the console back on a thread of its own while the
// program goes on until the process ends: what the program does to the
// console after that leaves it as given back.
TEST_F(ConsoleBackend, AfterTheConsoleIsGivenBackTheProgramChangesItNoMore) {
  struct Look {
    DWORD inputMode = 0, outputMode = 0;
    CONSOLE_CURSOR_INFO cursor{};
    COORD position{};
    WORD attributes = 0;
    bool operator==(const Look& o) const {
      return inputMode == o.inputMode && outputMode == o.outputMode && cursor.dwSize == o.cursor.dwSize &&
             cursor.bVisible == o.cursor.bVisible && position.X == o.position.X && position.Y == o.position.Y &&
             attributes == o.attributes;
    }
  };
  auto look = [&] {
    Look l;
    ::GetConsoleMode(input, &l.inputMode);
    ::GetConsoleMode(output, &l.outputMode);
    ::GetConsoleCursorInfo(output, &l.cursor);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ::GetConsoleScreenBufferInfo(output, &info);
    l.position = info.dwCursorPosition;
    l.attributes = info.wAttributes;
    return l;
  };
  struct Case {
    const char* what;
    void (*act)(ConsoleDisplay&);
  };
  const Case cases[] = {
      {"a frame drawn, the cursor hidden at 12,40",
       [](ConsoleDisplay& d) { d.show(devices::VideoMemory{}, devices::CursorState{12, 40, false, 0, 7}, 0); }},
      {"the console lent to a child in other colours", [](ConsoleDisplay& d) { d.handOver(0x4E); }},
      {"the console taken back from a child", [](ConsoleDisplay& d) { d.takeBack(); }},
  };
  CONSOLE_CURSOR_INFO own{50, TRUE};
  ASSERT_TRUE(::SetConsoleCursorInfo(output, &own));
  ASSERT_TRUE(::SetConsoleCursorPosition(output, COORD{3, 2}));
  ASSERT_TRUE(::SetConsoleTextAttribute(output, 0x1E));
  const Look before = look();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConsoleState state;
    ConsoleDisplay display(state);
    display.show(devices::VideoMemory{}, devices::CursorState{1, 1, true, 6, 7}, 0);
    EXPECT_FALSE(look() == before) << "the backend changed nothing to give back";
    state.restore();
    ASSERT_TRUE(look() == before);
    c.act(display);
    EXPECT_TRUE(look() == before);
  }
}

TEST_F(ConsoleBackend, AChildProgramHasTheModesFoundAndTheColoursInForce) {
  Saved before = saved(input, output);
  ConsoleState state;
  ConsoleDisplay display(state);
  Saved during = saved(input, output);
  display.handOver(0x1E);
  Saved lent = saved(input, output);
  EXPECT_EQ(lent.inputMode, before.inputMode);  // line input and echo for the child
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_TRUE(::GetConsoleScreenBufferInfo(output, &info));
  EXPECT_EQ(info.wAttributes & 0xFF, 0x1E);
  EXPECT_TRUE(state.lent());
  display.takeBack();
  EXPECT_EQ(saved(input, output).inputMode, during.inputMode);
  EXPECT_FALSE(state.lent());
}

// The command line mlogarch gives a child goes in UTF-8, the text the
// command interpreter's runner widens: a typed name's letters and glyphs.
TEST_F(ConsoleBackend, AChildsCommandLineGoesInUtf8) {
  ConsoleState state;
  ConsoleDisplay display(state);
  struct Case { std::string cp437, utf8; };
  for (const Case& c : {Case{"mlogrest.bat A LOG.DAT", "mlogrest.bat A LOG.DAT"},
                        Case{"mlogrest.bat A \x82.DAT", "mlogrest.bat A \xC3\xA9.DAT"},
                        Case{"mlogback.bat A STRA\xE1" "E.DAT", "mlogback.bat A STRA\xC3\x9F" "E.DAT"}})
    EXPECT_EQ(display.childCommandLine(c.cp437), c.utf8) << c.cp437;
}

}  // namespace
}  // namespace windows_console
