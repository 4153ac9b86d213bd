/*
 * Feeds the byte sequences of various terminals to a KeyDecoder and compares the PC keys that come
 * out, either one-character keys in code page 437 or extended keys with a scan code. Most tests
 * are tables whose rows each get a fresh decoder, so no half-read sequence or lock state carries
 * over from one row to the next. Bytes go in with feed() and keys are drawn with next() until it
 * has none. A sequence that could still grow stays inside the decoder until more bytes or
 * timeout() settle it, so the tests of cut-short input call timeout() before they draw the keys.
 */
#include "key_decoder.h"

#include "pc_scan_codes.h"
#include "terminal_charset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace terminal {
namespace {

// An extended key by its scan code: ext(72) is Up, ext(59) is F1.
devices::Key ext(int code) { return devices::extendedKey(static_cast<std::uint8_t>(code)); }
// A key of one character. The cast keeps the byte of codes past 127, so ch(0x82) is the code page
// 437 e acute.
devices::Key ch(int code) { return devices::Key(1, static_cast<char>(code)); }

// Draws what is ready and never calls timeout(), so an unfinished sequence at the end yields
// nothing here and stays in the decoder.
std::vector<devices::Key> decodeAll(KeyDecoder& decoder) {
  std::vector<devices::Key> keys;
  while (auto key = decoder.next()) keys.push_back(*key);
  return keys;
}

// All bytes arrive in one read and no timeout follows. Input that ends in a lone ESC needs a test
// that drives the decoder itself.
std::vector<devices::Key> decode(std::string_view bytes) {
  KeyDecoder decoder;
  decoder.feed(bytes);
  return decodeAll(decoder);
}

struct Case {
  const char* what;
  // A std::string, not a char pointer, because the Ctrl-@ row holds a NUL byte that would end a C
  // string.
  std::string bytes;
  std::vector<devices::Key> keys;
};

// EXPECT lets the remaining rows run after a failure, and the row's name says which one failed.
void expectAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.what;
}

TEST(KeyDecoder, PlainCharactersAndControls) {
  expectAll({
      {"letters and digits", "aZ5 ~", {ch('a'), ch('Z'), ch('5'), ch(' '), ch('~')}},
      {"Enter is CR; LF is Ctrl-J", "\r\n", {ch(13), ch(10)}},
      {"Backspace as DEL and as ^H", "\x7F\b", {ch(8), ch(8)}},
      {"Tab", "\t", {ch(9)}},
      {"Ctrl-C is a key, not a signal", "\x03", {ch(3)}},
      {"Ctrl-A and Ctrl-Z", "\x01\x1A", {ch(1), ch(26)}},
      {"Ctrl-@ is NUL and scan code 3", std::string(1, '\0'), {ext(3)}},
  });
}

// The bytes are joined to a character before it is looked up: C3 A9 is U+00E9, which code page 437
// has at 0x82. The literal "\x80" "b" is in two parts because b is a hex digit and would otherwise
// extend the escape.
TEST(KeyDecoder, Utf8InputMapsToCodePage437) {
  expectAll({
      {"e acute", "\xC3\xA9", {ch(0x82)}},
      {"u umlaut and sharp s", "\xC3\xBC\xC3\x9F", {ch(0x81), ch(0xE1)}},
      {"pound sign", "\xC2\xA3", {ch(0x9C)}},
      {"box drawing", "\xE2\x95\x94", {ch(0xC9)}},
      {"a stray continuation byte is dropped", "\x80" "b", {ch('b')}},
  });
}

// Text, typed or pasted, never acts as a control key: what it has no key
// for on the PC is the one extended key nothing else sends, which a
// program refuses.
TEST(KeyDecoder, TextNeverBecomesAControlKey) {
  // A plain table lookup would turn the note U+266A into 13, which is Enter. The expected key is
  // therefore the refused one, while a real 0x0D byte in the last row stays Enter.
  const devices::Key refused = ext(refusedTextScanCode);
  expectAll({
      {"a character code page 437 lacks (the euro sign)", "\xE2\x82\xAC" "a", {refused, ch('a')}},
      {"the note, code 13 (Enter)", "ab\xE2\x99\xAA", {ch('a'), ch('b'), refused}},
      {"the left arrow, code 27 (Esc)", "\xE2\x86\x90", {refused}},
      {"the inverse bullet, code 8 (Backspace)", "\xE2\x97\x98", {refused}},
      {"the house, code 127", "\xE2\x8C\x82", {refused}},
      {"the smiley, code 1", "\xE2\x98\xBA", {refused}},
      {"kitty text with the note", "\x1B[97;;9834u", {refused}},
      {"kitty text without a code page 437 form", "\x1B[8364u", {refused}},
      {"control bytes are the keys they are", "\x0D\x08", {ch(13), ch(8)}},
  });
}

// With a single-byte character set each high byte is a whole character. Read as UTF-8, \xE9 would
// open a three-byte form and wait for the rest.
TEST(KeyDecoder, TextInTheTerminalsCharacterSet) {
  KeyDecoder latin1;
  // Set before the first feed(), so that the bytes are read in this character set from the start.
  latin1.decodeIn(TerminalCharset("ISO-8859-1"));
  latin1.feed("\xE9\xFC\xA3" "a\x80\xA4");
  EXPECT_EQ(decodeAll(latin1), (std::vector<devices::Key>{ch(0x82), ch(0x81), ch(0x9C), ch('a'),
                                                          ext(refusedTextScanCode), ext(refusedTextScanCode)}))
      << "e acute, u umlaut, pound as code page 437; a C1 control and the currency sign refused";
  KeyDecoder ascii;
  ascii.decodeIn(TerminalCharset("ANSI_X3.4-1968"));
  // ASCII has no character at 0xE9, so that byte is refused as text, and the x after it still
  // comes through.
  ascii.feed("\xE9x");
  EXPECT_EQ(decodeAll(ascii), (std::vector<devices::Key>{ext(refusedTextScanCode), ch('x')}));
}

// In the xterm forms the second parameter is one more than a bit mask of Shift 1, Alt 2 and Ctrl
// 4: in \x1B[1;5D, 5 - 1 = 4, so it is Ctrl-Left, scan code 115. rxvt marks modifiers by the final
// byte instead, ^ for Ctrl and $ for Shift. Shift with an arrow, Ins or Del has no scan code of
// its own here and gives the plain key's.
TEST(KeyDecoder, ExtendedKeysOfEachTerminal) {
  expectAll({
      // xterm, normal and application cursor mode
      {"xterm arrows", "\x1B[A\x1B[B\x1B[C\x1B[D", {ext(72), ext(80), ext(77), ext(75)}},
      {"xterm application arrows", "\x1BOA\x1BOD", {ext(72), ext(75)}},
      {"xterm Home End", "\x1B[H\x1B[F\x1BOH\x1BOF", {ext(71), ext(79), ext(71), ext(79)}},
      {"Ins Del PgUp PgDn", "\x1B[2~\x1B[3~\x1B[5~\x1B[6~", {ext(82), ext(83), ext(73), ext(81)}},
      {"xterm F1-F4", "\x1BOP\x1BOQ\x1BOR\x1BOS", {ext(59), ext(60), ext(61), ext(62)}},
      {"F5-F12", "\x1B[15~\x1B[17~\x1B[18~\x1B[19~\x1B[20~\x1B[21~\x1B[23~\x1B[24~",
       {ext(63), ext(64), ext(65), ext(66), ext(67), ext(68), ext(133), ext(134)}},
      {"xterm modifiers", "\x1B[1;5D\x1B[1;3A\x1B[1;2P\x1B[3;5~\x1B[24;3~",
       {ext(115), ext(152), ext(84), ext(147), ext(140)}},
      {"Shift-Tab", "\x1B[Z", {ext(15)}},
      // Linux console
      {"Linux F1-F5", "\x1B[[A\x1B[[B\x1B[[E", {ext(59), ext(60), ext(63)}},
      {"Linux Home End", "\x1B[1~\x1B[4~", {ext(71), ext(79)}},
      // rxvt
      {"rxvt F1 and Home/End", "\x1B[11~\x1B[7~\x1B[8~", {ext(59), ext(71), ext(79)}},
      {"rxvt Shift-F3 and Shift-F10", "\x1B[25~\x1B[34~", {ext(86), ext(93)}},
      {"rxvt Shift/Ctrl arrows", "\x1B[a\x1BOd", {ext(72), ext(115)}},
      {"rxvt Ctrl-Del and Shift-Ins", "\x1B[3^\x1B[2$", {ext(147), ext(82)}},
      // Alt with a letter, digit or Backspace (ESC prefix: xterm, screen, tmux)
      {"Alt letters", "\x1Bx\x1BQ\x1B" "a", {ext(45), ext(16), ext(30)}},
      {"Alt digits", "\x1B" "1\x1B" "0", {ext(120), ext(129)}},
      {"Alt-Backspace", "\x1B\x7F", {ext(14)}},
  });
}

// The editing and keypad keys as each terminal sends them outside keypad
// transmit mode and in it (smkx).
TEST(KeyDecoder, KeypadTransmitModeOfEachTerminal) {
  // The keypad finals after ESC O are the character's code plus 0x40: q is 0x71, less 0x40 is
  // 0x31, the digit 1, and M is 0x4D, which gives 0x0D, Enter. The parameters matter as much as
  // the final: \x1B[P is st's Delete, but \x1B[1;2P is Shift-F1.
  struct Keypad {
    const char* what;
    std::string bytes;
    std::vector<devices::Key> keys;
  };
  for (const Keypad& k : std::vector<Keypad>{
           {"st: Delete and Insert outside the mode", "\x1B[P\x1B[4h", {ext(83), ext(82)}},
           {"st: Ctrl and Shift with them", "\x1B[M\x1B[2K\x1B[L\x1B[4l",
            {ext(147), ext(83), ext(146), ext(82)}},
           {"st: Delete and Insert in the mode", "\x1B[3~\x1B[2~", {ext(83), ext(82)}},
           {"st: Shift-F1 is still Shift-F1", "\x1B[1;2P", {ext(84)}},
           {"xterm: application cursor and Home, End", "\x1BOA\x1BOB\x1BOH\x1BOF",
            {ext(72), ext(80), ext(71), ext(79)}},
           {"xterm, urxvt: the keypad's digits and operators", "\x1BOq\x1BOx\x1BOn\x1BOk\x1BOM",
            {ch('1'), ch('8'), ch('.'), ch('+'), ch('\r')}},
           {"Linux console (no keypad mode in its entry)", "\x1B[3~\x1B[2~\x1B[1~\x1B[4~",
            {ext(83), ext(82), ext(71), ext(79)}},
           {"urxvt: the editing keys in both modes", "\x1B[2~\x1B[3~\x1B[7~\x1B[8~",
            {ext(82), ext(83), ext(71), ext(79)}},
           // With the keypad numeric (DECKPNM) after smkx, as mlogarch keeps it.
           {"urxvt: keypad 8 with Num Lock, keypad Up and Left without", "8\x1B[A\x1B[D",
            {ch('8'), ext(72), ext(75)}},
           {"st (cursor keys in application mode): keypad 8, keypad Up and Down", "8\x1BOA\x1BOB",
            {ch('8'), ext(72), ext(80)}},
       }) {
    KeyDecoder decoder;
    decoder.feed(k.bytes);
    EXPECT_EQ(decodeAll(decoder), k.keys) << k.what;
  }
}

// The fields are the key code with an optional shifted code, the modifiers with an optional event
// type, then the text. Modifiers are again one more than the mask, with Caps Lock as 64 and Num
// Lock as 128. So 129 is Num Lock alone and keypad 1 types its digit, while 69 is Caps Lock with
// Ctrl and \x1B[3;69~ is plain Ctrl-Del. Event type 3 is a release and gives no key.
TEST(KeyDecoder, KittyKeyboardProtocol) {
  expectAll({
      {"Esc, Enter, Tab, Backspace", "\x1B[27u\x1B[13u\x1B[9u\x1B[127u", {ch(27), ch(13), ch(9), ch(8)}},
      {"Shift-Tab", "\x1B[9;2u", {ext(15)}},
      {"text keys carry their text", "\x1B[97;2;65u\x1B[233;;233u", {ch('A'), ch(0x82)}},
      {"text key without text: shift applied", "\x1B[97;2u\x1B[97u", {ch('A'), ch('a')}},
      {"text key without text: its shifted key", "\x1B[49:33;2u", {ch('!')}},
      {"Ctrl with a letter", "\x1B[99;5u", {ch(3)}},
      {"Alt with a letter", "\x1B[120;3u", {ext(45)}},
      {"a release is not a key press", "\x1B[97;1:3u", {}},
      {"modifier and lock keys alone give nothing", "\x1B[57441;2u\x1B[57358;65u", {}},
      {"keypad without Num Lock navigates", "\x1B[57400u\x1B[57425u", {ext(79), ext(82)}},
      {"keypad with Num Lock types", "\x1B[57400;129;49u", {ch('1')}},
      {"legacy forms carry the lock bits too", "\x1B[1;65A\x1B[3;69~", {ext(72), ext(147)}},
  });
}

// One decoder is kept through all the steps, since each report must replace the state left by the
// one before: 193 - 1 = 192 sets both locks, and the unmodified \x1B[A then clears them.
TEST(KeyDecoder, KittyLockStateFollowsEveryReport) {
  KeyDecoder decoder;
  EXPECT_EQ(decoder.kittyLocks(), std::nullopt) << "no report yet";
  // The locks expected after the bytes, as shift_flag bits. For a lock key's press the reported
  // state is toggled: 57358 with 193 reports both locks on, and the press turns Caps Lock off,
  // leaving Num Lock.
  struct Step { const char* bytes; std::uint8_t locks; };
  for (Step step : {Step{"\x1B[97;65;65u", devices::shift_flag::capsLock},
                    Step{"\x1B[1;129B", devices::shift_flag::numLock},
                    Step{"\x1B[97;193;65u", devices::shift_flag::capsLock | devices::shift_flag::numLock},
                    Step{"\x1B[A", 0},
                    // A lock key's own press reports the state before it.
                    Step{"\x1B[57358u", devices::shift_flag::capsLock},
                    Step{"\x1B[57360;65u", devices::shift_flag::capsLock | devices::shift_flag::numLock},
                    Step{"\x1B[57358;193u", devices::shift_flag::numLock},
                    Step{"\x1B[57358;1:3u", 0}}) {  // a release reports the state as it is
    decoder.feed(step.bytes);
    // Read before any key is drawn, so feed() itself must update the state. The message skips the
    // leading ESC, which would disturb the output.
    EXPECT_EQ(decoder.kittyLocks(), step.locks) << step.bytes + 1;
  }
  // The keys of all the steps were queued meanwhile; the lock keys' own reports added none.
  EXPECT_EQ(decodeAll(decoder), (std::vector<devices::Key>{ch('A'), ext(80), ch('A'), ext(72)}));
}


// ESC is both a key and the first byte of longer sequences, so only the passing of time can tell
// them apart.
TEST(KeyDecoder, LoneEscapeWaitsForTheTimeout) {
  KeyDecoder decoder;
  decoder.feed("\x1B");
  // Tells the caller that a timeout is worth setting; next() must not hand out Esc yet, or a
  // following [A would be read as text.
  EXPECT_TRUE(decoder.waitingForMore());
  EXPECT_EQ(decoder.next(), std::nullopt);
  decoder.timeout();
  EXPECT_EQ(decodeAll(decoder), std::vector<devices::Key>{ch(27)});
  // Once Esc is handed out nothing is pending, so no further timeout is needed.
  EXPECT_FALSE(decoder.waitingForMore());
}

TEST(KeyDecoder, SequencesSplitAcrossReadsAreJoined) {
  struct Split { const char* what; std::vector<std::string> parts; std::vector<devices::Key> keys; };
  for (const Split& s : std::vector<Split>{
           {"CSI split after ESC", {"\x1B", "[A"}, {ext(72)}},
           {"CSI split in its parameters", {"\x1B[1", "5~"}, {ext(63)}},
           {"kitty split", {"\x1B[97;", "3u"}, {ext(30)}},
           {"UTF-8 split", {"\xC3", "\xA9"}, {ch(0x82)}},
       }) {
    KeyDecoder decoder;
    // No timeout() comes between the parts, since it would settle the first one as keys of its
    // own: \x1B[1 and 5~ must join to F5, scan code 63.
    for (const auto& part : s.parts) decoder.feed(part);
    EXPECT_EQ(decodeAll(decoder), s.keys) << s.what;
  }
}

// A prefix that never gets its final byte is given back as typed keys, not dropped. ESC O becomes
// the single key Alt-O, whereas ESC [ becomes two keys.
TEST(KeyDecoder, CutShortSequencesBecomeTheKeysTheySpell) {
  struct Cut { const char* what; const char* bytes; std::vector<devices::Key> keys; };
  for (const Cut& c : std::vector<Cut>{
           {"ESC O alone is Alt-O", "\x1BO", {ext(24)}},
           {"ESC [ alone is Esc and [", "\x1B[", {ch(27), ch('[')}},
           {"Esc then Up", "\x1B\x1B[A", {ch(27), ext(72)}},
       }) {
    KeyDecoder decoder;
    decoder.feed(c.bytes);
    // Needed for the bare prefixes, which next() would otherwise hold back.
    decoder.timeout();
    EXPECT_EQ(decodeAll(decoder), c.keys) << c.what;
  }
}

// A reply may arrive when keys are already being read, and must not type its digits into the
// program. The x or y after it shows that the decoder stops at the reply's last byte and swallows
// no real key. After ESC _ the next byte decides: G opens a graphics reply, while x shows that the
// bytes were typed.
TEST(KeyDecoder, TerminalRepliesAndUnknownSequencesAreNotKeys) {
  expectAll({
      {"primary device attributes", "\x1B[?62;22c" "x", {ch('x')}},
      {"kitty flags reply", "\x1B[?25u", {}},
      {"kitty graphics reply, late", "\x1B_Gi=31;OK\x1B\\" "x", {ch('x')}},
      {"XTSMGRAPHICS reply, late", "\x1B[?1;0;1024S" "x", {ch('x')}},
      {"Alt-_ is still Esc and _", "\x1B_x", {ch(27), ch('_'), ch('x')}},
      {"an unknown final", "\x1B[5z" "y", {ch('y')}},
      {"an endless parameter list is given up",
       "\x1B[" + std::string(80, '1'), {}},
  });
}

}  // namespace
}  // namespace terminal
