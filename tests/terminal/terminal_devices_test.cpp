// The terminal keyboard and speaker on a pseudo-terminal of their own.
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "cp437.h"
#include "terminal_keyboard.h"
#include "terminal_speaker.h"

namespace terminal {
namespace {

// Both ends of a pseudo-terminal, closed together: the test types at the master, and the device
// under test works on the slave. Raw mode matters, since in the usual line mode a lone "q" would
// be held back until a newline came.
struct RawPty {
  RawPty() {
    termios raw{};
    cfmakeraw(&raw);
    // When this throws, the destructor does not run, but a failed openpty leaves no descriptors to
    // close.
    if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0) throw std::runtime_error("openpty");
  }
  ~RawPty() {
    close(master);
    close(slave);
  }
  // A fatal assertion returns only from this function, so after a failed write the calling test
  // still goes on.
  void type(std::string_view bytes) { ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  int master = -1, slave = -1;
};

// Polls until a key comes; a bounded number of polls, each of them short.
devices::Key nextKey(devices::Keyboard& keyboard) {
  // Empty keys are skipped. After 400 of them the empty key returned fails the caller's comparison
  // instead of hanging the test.
  for (int polls = 0; polls < 400; ++polls)
    if (devices::Key key = keyboard.poll(); !key.empty()) return key;
  return {};
}

TEST(TerminalDevicesKeyboard, InsertTogglesOnEveryPressAndLocksFollowKitty) {
  RawPty pty;
  TerminalKeyboard keyboard(pty.slave, false);
  EXPECT_EQ(keyboard.shiftFlags(), 0);
  struct Step { const char* what; const char* bytes; devices::Key key; std::uint8_t flags; };
  // One keyboard serves all the steps, so insert carries over from step to step. Kitty sends its
  // modifiers plus one: 65 is 1 + 64 (Caps Lock), 193 is 1 + 64 + 128 (Num Lock too), and with no
  // number both locks are off.
  for (const Step& s : {Step{"Ins", "\x1B[2~", devices::extendedKey(82), devices::shift_flag::insert},
                        Step{"a letter keeps it", "q", "q", devices::shift_flag::insert},
                        Step{"Ins again", "\x1B[2~", devices::extendedKey(82), 0},
                        Step{"kitty reports Caps Lock", "\x1B[97;65;65u", "A", devices::shift_flag::capsLock},
                        Step{"and Num Lock with Ins", "\x1B[2;193~", devices::extendedKey(82),
                             devices::shift_flag::insert | devices::shift_flag::capsLock | devices::shift_flag::numLock},
                        Step{"locks off", "\x1B[98u", "b", devices::shift_flag::insert}}) {
    pty.type(s.bytes);
    // The key is read before the flags are checked, because the keyboard learns of a change only
    // from the bytes it reads.
    EXPECT_EQ(nextKey(keyboard), s.key) << s.what;
    EXPECT_EQ(keyboard.shiftFlags(), s.flags) << s.what;
  }
}

TEST(TerminalDevicesKeyboard, KeysComeOneAPollAndALoneEscAfterItsTimeout) {
  RawPty pty;
  TerminalKeyboard keyboard(pty.slave, false);
  // Three keys in one write: the plain polls below, with no retry, show that those behind the
  // first are kept in order.
  pty.type("ab\x1B[B");
  EXPECT_EQ(nextKey(keyboard), "a");
  EXPECT_EQ(keyboard.poll(), "b") << "a key already read is returned at once";
  EXPECT_EQ(keyboard.poll(), devices::extendedKey(80));
  pty.type("\x1B");
  EXPECT_EQ(nextKey(keyboard), "\x1B");
}

// Nothing typed: the poll sleeps until a key comes, however long that is.
TEST(TerminalDevicesKeyboard, APollSleepsUntilAKeyComes) {
  RawPty pty;
  TerminalKeyboard keyboard(pty.slave, false);
  // Taken before the thread starts, so the typist's whole 300 ms falls inside the measured time;
  // the check for 250 leaves slack.
  const auto from = std::chrono::steady_clock::now();
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    pty.type("z");
  });
  const devices::Key key = keyboard.poll();
  const auto slept = std::chrono::steady_clock::now() - from;
  typist.join();
  EXPECT_EQ(key, "z") << "one poll, woken by the key";
  EXPECT_GE(slept, std::chrono::milliseconds(250));
}

// The rest of a sequence within the Esc delay (100 ms unless ESCDELAY says
// otherwise) still belongs to it: ESC, then "[D" 60 ms later, is Left.
TEST(TerminalDevicesKeyboard, AnArrowSplitByALinkIsStillAnArrow) {
  RawPty pty;
  TerminalKeyboard keyboard(pty.slave, false);
  // Typed from a second thread so that the keyboard is already reading during the gap; typed
  // beforehand, the sequence would lie there whole.
  std::thread typist([&] {
    pty.type("\x1B");
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    pty.type("[D");
  });
  EXPECT_EQ(nextKey(keyboard), devices::extendedKey(75));
  typist.join();
}

TEST(TerminalDevicesSpeaker, BellOffAConsoleAndTonesWaitForEachOther) {
  RawPty pty;
  std::vector<std::pair<std::string, std::chrono::steady_clock::time_point>> written;
  TerminalSpeaker speaker(pty.slave, false, [&](std::string_view bytes) {
    written.emplace_back(std::string(bytes), std::chrono::steady_clock::now());
  });
  // In timer ticks, about 18.2 a second: 1.82 / 18.2 = 0.1 s.
  speaker.tone(440, 1.82);  // 100 ms
  speaker.beep();
  speaker.tone(440, 0);     // no length, no sound
  // Fatal, since the lines below index both entries.
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0].first, "\a");
  EXPECT_EQ(written[1].first, "\a");
  EXPECT_GE(written[1].second - written[0].second, std::chrono::milliseconds(99)) << "the beep waited for the tone";
}

TEST(TerminalDevicesCodePage437, EveryCodeHasItsGlyphAndTypedGlyphsMapBack) {
  struct Glyph { std::uint8_t code; char32_t ch; };
  for (Glyph g : {Glyph{0, U' '}, Glyph{1, U'\u263A'}, Glyph{0x0F, U'\u263C'}, Glyph{0x1F, U'\u25BC'},
                  Glyph{'A', U'A'}, Glyph{0x7F, U'\u2302'}, Glyph{0x80, U'\u00C7'}, Glyph{0x9E, U'\u20A7'},
                  Glyph{0xB3, U'\u2502'}, Glyph{0xDB, U'\u2588'}, Glyph{0xE0, U'\u03B1'},
                  Glyph{0xFD, U'\u00B2'}, Glyph{0xFF, U'\u00A0'}})
    EXPECT_EQ(cp437ToUnicode(g.code), g.ch) << int(g.code);
  // Starts at 1 because code 0 shows as a space, which maps back to 32.
  for (int code = 1; code < 256; ++code)
    EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<std::uint8_t>(code))), code) << code;
  EXPECT_EQ(unicodeToCp437(U'\u20AC'), std::nullopt) << "the euro sign is not in it";
  std::string utf8;
  // One character for each UTF-8 length, from one byte to four.
  for (char32_t ch : {U'A', U'\u00E9', U'\u2554', U'\U0001F600'}) appendUtf8(utf8, ch);
  EXPECT_EQ(utf8, "A\xC3\xA9\xE2\x95\x94\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace terminal
