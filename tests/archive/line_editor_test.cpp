/*
 * Feeds scripted keystrokes to editField and compares the field's entries, the echoed row, the
 * cursor column, the sounds and the flags left in the state. startEdit marks the field and status
 * rows and sets the field's place, length and earlier entries; editField then reads keys until
 * Enter, Esc, F10, Up or Down, so a script has to end in one of them. Further tests watch the
 * keyboard polls and the status line, which is redrawn only when a flag differs from what is
 * shown. Entries are counted from 1, and an empty entry is not the same as a blank.
 */
#include "line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_fixture.h"
#include "field_text.h"
#include "key_status.h"
#include "pc_keys.h"

namespace archive {
namespace {

using devices::Cell;
using devices::extendedKey;
using devices::Key;
using mlogtest::ScriptedKeyboard;
using Sound = mlogtest::RecordingSpeaker::Sound;
using mlogtest::ArchiveFixture;

const Key enter = "\r", esc = "\x1b", backspace = "\b", tab = "\t";
namespace scan_code = devices::scan_code;
const Key f1 = extendedKey(scan_code::f1), f10 = extendedKey(scan_code::f10),
          up = extendedKey(scan_code::up), down = extendedKey(scan_code::down);
const Key home = extendedKey(scan_code::home), end = extendedKey(scan_code::end),
          left = extendedKey(scan_code::left), right = extendedKey(scan_code::right);
const Key del = extendedKey(scan_code::del), ins = extendedKey(scan_code::insert),
          pgUp = extendedKey(scan_code::pageUp);
const Key altN = extendedKey(scan_code::altN), altD = extendedKey(scan_code::altD),
          shiftTab = extendedKey(scan_code::shiftTab);

// beep answers, among others, keys the editor has no use for and Right or an insert just right of
// the field; fieldFull an insert that pushes a character into the last cell; pastTheField a letter
// overtyped beyond the end.
const Sound beep{0, 0}, fieldFull{5000, 0.05}, pastTheField{110, 2};

constexpr int fieldRow = 10;
constexpr int fieldCol = 30;
constexpr int statusRow = 20;
constexpr std::uint8_t marked = 0x07;  // attribute of the marked rows

std::vector<ScriptedKeyboard::Step> typed(const std::string& text) {
  std::vector<ScriptedKeyboard::Step> steps;
  for (char ch : text) steps.emplace_back(Key(1, ch));
  return steps;
}

// Joins parts of a script. A braced list cannot stand as an operand, hence Steps{enter} in the
// cases.
std::vector<ScriptedKeyboard::Step> operator+(std::vector<ScriptedKeyboard::Step> a,
                                             const std::vector<ScriptedKeyboard::Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

using Steps = std::vector<ScriptedKeyboard::Step>;

// A field on row 10 from column 30, over marked rows: '.' is a cell the
// editor never printed on.
struct EditCase {
  const char* name;
  int fieldLen;
  std::vector<std::string> entriesBefore;
  Steps keys;
  std::vector<std::string> entries;  // entries 1 to fieldLen after the edit
  std::string screen;                // row 10, columns 30 to 30 + fieldLen
  int endCol;
  std::vector<Sound> sounds = {};
  Key lastKey = enter;
};

void expectEdit(const EditCase& c, ArchiveFixture& f) {
  const std::string text = [&] {
    std::string joined;
    for (const auto& entry : c.entries) joined += entry;
    return joined;
  }();
  // fieldChars counts from 1 and the vector from 0; a case listing fewer than fieldLen entries
  // would be read past its end.
  for (int i = 1; i <= c.fieldLen; ++i)
    EXPECT_EQ(f.state.fieldChars[i], c.entries[static_cast<std::size_t>(i - 1)])
        << c.name << ": entry " << i;
  EXPECT_EQ(f.text(fieldRow, fieldCol, fieldCol + c.fieldLen), c.screen) << c.name;
  EXPECT_EQ(f.state.posCol, static_cast<Number>(c.endCol)) << c.name;
  EXPECT_EQ(f.state.lastKey, c.lastKey) << c.name;
  EXPECT_EQ(f.speaker.sounds, c.sounds) << c.name;
  EXPECT_FALSE(f.con.cursor().visible) << c.name << ": cursor hidden at the end";
  EXPECT_TRUE(f.keyboard.exhausted()) << c.name << ": every scripted key was read";
  // Overwrites lastKey with the field's text, so it has to come after the check of the ending key.
  collectFieldText(f.state);
  EXPECT_EQ(f.state.lastKey, text) << c.name;
}

void startEdit(ArchiveFixture& f, int fieldLen, const std::vector<std::string>& entries) {
  f.fillRow(fieldRow, '.', marked);
  f.fillRow(statusRow, '.', marked);
  // These differ from textFore and textBack, so a cell's attribute tells which pair it was printed
  // in.
  f.con.color(14, 1);
  f.state.textFore = 0;
  f.state.textBack = 11;
  f.state.posRow = fieldRow;
  f.state.posCol = fieldCol;
  f.state.fieldLen = static_cast<Number>(fieldLen);
  for (std::size_t i = 0; i < entries.size(); ++i)
    f.state.fieldChars[static_cast<int>(i + 1)] = entries[i];
}

TEST(LineEditor, KeySequencesAgainstFieldScreenCursorAndSounds) {
  // An insert sounds fieldFull according to the character moving into the last cell: with a and b
  // in cells 1 and 2, x typed into the empty cell 3 sounds it, but with cell 2 empty it stays
  // silent. In the gap case, abcd and two Lefts put the cursor on cell 3; Backspace removes b from
  // cell 2, c and d move left, and the freed cell 4 is printed blank while its entry becomes
  // empty.
  const EditCase cases[] = {
      {"Enter on a fresh field", 5, {}, {enter}, {"", "", "", "", ""}, "......", 30},
      {"overwrite typing echoes and moves on", 5, {}, typed("abc") + Steps{enter},
       {"a", "b", "c", "", ""}, "abc...", 33},
      {"one cell: second letter is dropped with the low tone", 1, {}, typed("xy") + Steps{enter},
       {"x"}, "x.", 30, {pastTheField}},
      {"letter, Right, letter leaves an empty entry between", 3, {},
       Steps{Key("a"), right, Key("b"), enter}, {"a", "", "b"}, "a.b.", 33},
      {"Del on the last cell of a full field leaves a blank", 3, {},
       typed("abc") + Steps{left, del, enter}, {"a", "b", " "}, "ab .", 32},
      {"Del on cell 2 moves the rest left", 3, {}, typed("abc") + Steps{home, right, del, enter},
       {"a", "c", ""}, "ac .", 31},
      {"Del just right of the field prints a blank only", 3, {}, typed("abc") + Steps{del, enter},
       {"a", "b", "c"}, "abc ", 33},
      {"Backspace on cell 1 deletes under the cursor", 3, {}, typed("ab") + Steps{home, backspace, enter},
       {"b", "", ""}, "b ..", 30},
      {"Backspace just right of the field blanks the last cell", 3, {},
       typed("abc") + Steps{backspace, enter}, {"a", "b", " "}, "ab .", 32},
      {"Backspace inside the field closes the gap", 5, {},
       typed("abcd") + Steps{left, left, backspace, enter}, {"a", "c", "d", "", ""}, "acd ..", 31},
      {"Home then overwrite", 3, {}, typed("abc") + Steps{home, Key("X"), enter}, {"X", "b", "c"},
       "Xbc.", 31},
      {"Left on cell 1 and Right on the last cell do nothing", 2, {},
       Steps{left, right, right, right, enter}, {"", ""}, "...", 31},
      {"Right just right of the field beeps back onto the last cell", 2, {},
       typed("ab") + Steps{right, enter}, {"a", "b"}, "ab.", 31, {beep}},
      {"insert mode pushes the rest right", 5, {}, Steps{ins} + typed("ab") + Steps{home, Key("X"), enter},
       {"X", "a", "b", "", ""}, "Xab...", 31},
      {"insert into a full field loses the last character", 3, {},
       Steps{ins} + typed("abc") + Steps{home, Key("X"), enter}, {"X", "a", "b"}, "Xab.", 31,
       {fieldFull, fieldFull}},
      {"a blank pushed into the last cell is no full field", 3, {"a", " ", ""},
       Steps{ins, Key("X"), enter}, {"X", "a", " "}, "Xa .", 31},
      {"insert on the last cell replaces it and stays there", 3, {},
       typed("ab") + Steps{ins} + typed("xy") + Steps{enter}, {"a", "b", "y"}, "aby.", 32,
       {fieldFull, fieldFull}},
      {"the full-field check comes before the character is stored", 3, {},
       Steps{Key("a"), right, ins, Key("x"), enter}, {"a", "", "x"}, "a.x.", 32},
      {"insert just right of the field beeps and drops the character", 2, {},
       typed("ab") + Steps{ins, Key("c"), enter}, {"a", "b"}, "ab.", 31, {beep}},
      {"End on empty entries and blanks goes to cell 1", 5, {"", " ", "", " ", ""},
       Steps{right, right, end, Key("z"), enter}, {"z", " ", "", " ", ""}, "z.....", 31},
      {"End goes just right of the last character, past blanks", 5, {"a", "b", "", " ", ""},
       Steps{end, enter}, {"a", "b", "", " ", ""}, "......", 32},
      {"End on a full field stays on the last cell", 3, {}, typed("abc") + Steps{home, end, enter},
       {"a", "b", "c"}, "abc.", 32},
      {"Alt-D swallows the next key, then beeps", 3, {}, Steps{altD, Key("x"), Key("y"), enter},
       {"y", "", ""}, "y...", 31, {beep}},
      {"Alt-N and Ins are silent; F1, PgUp, Tab, Shift-Tab beep", 3, {},
       Steps{altN, ins, ins, f1, pgUp, tab, shiftTab, Key("a"), enter}, {"a", "", ""}, "a...", 31,
       {beep, beep, beep, beep}},
      {"a control character is stored and echoed", 3, {}, Steps{Key("a"), Key("\x01"), enter},
       {"a", "\x01", ""}, "a\x01..", 32},
      {"entries of an earlier edit come back unseen", 5, {"o", "l", "d"}, Steps{enter},
       {"o", "l", "d", "", ""}, "......", 30},
      {"Esc ends the edit", 3, {}, Steps{Key("a"), esc}, {"a", "", ""}, "a...", 31, {}, esc},
      {"F10 ends the edit", 3, {}, Steps{f10}, {"", "", ""}, "....", 30, {}, f10},
      {"Up ends the edit", 3, {}, Steps{Key("a"), up}, {"a", "", ""}, "a...", 31, {}, up},
      {"Down ends the edit", 3, {}, Steps{down}, {"", "", ""}, "....", 30, {}, down},
  };
  for (const EditCase& c : cases) {
    ArchiveFixture f;
    startEdit(f, c.fieldLen, c.entriesBefore);
    for (const auto& step : c.keys) f.keyboard.push(step);
    editField(f.state);
    expectEdit(c, f);
    // expectEdit has replaced lastKey in the state by now, so the expected flags come from the
    // case.
    EXPECT_EQ(f.state.escFlag, c.lastKey == esc ? 1 : 0) << c.name;
    EXPECT_EQ(f.state.listFilesFlag, c.lastKey == f10 ? 1 : 0) << c.name;
  }
}

TEST(LineEditor, EscFlagIsResetAtEntryButListFilesFlagIsKept) {
  ArchiveFixture f;
  startEdit(f, 3, {});
  f.state.escFlag = 1;
  f.state.listFilesFlag = 1;
  f.keyboard.push(enter);
  editField(f.state);
  EXPECT_EQ(f.state.escFlag, 0);
  // The edit does not clear this flag, so a 1 from an earlier F10 lasts until something else
  // resets it.
  EXPECT_EQ(f.state.listFilesFlag, 1);
}

TEST(LineEditor, WaitsWithTheUnderlineCursorOnTheField) {
  ArchiveFixture f;
  startEdit(f, 5, {});
  // A Caps Lock change while idle redraws the status line; the next poll
  // must find the cursor back on the field.
  f.keyboard.push(ScriptedKeyboard::SetFlags{devices::shift_flag::capsLock});
  f.keyboard.push(ScriptedKeyboard::Idle{2});
  f.keyboard.keys({"a", right, enter});
  editField(f.state);
  // One column per poll: two idle polls and the one that delivers a at column 30, Right read at
  // 31, Enter at 32. SetFlags takes no poll of its own.
  const int expectedCols[] = {30, 30, 30, 31, 32};
  // Has to be an ASSERT, because the loop below indexes the recorded polls by the expected count.
  ASSERT_EQ(f.keyboard.cursorAtPolls.size(), std::size(expectedCols));
  for (std::size_t i = 0; i < std::size(expectedCols); ++i) {
    const devices::CursorState& at = f.keyboard.cursorAtPolls[i];
    EXPECT_EQ(at, (devices::CursorState{fieldRow, expectedCols[i], true, 6, 7})) << "poll " << i;
  }
  EXPECT_FALSE(f.con.cursor().visible);
}

TEST(LineEditor, EachPassPollsOnceAndReadsTheFlagsOnceButAltDReadsNone) {
  struct Case {
    const char* name;
    Steps keys;
    int polls, flagReads;
  };
  // Three idle polls, a and Enter make 5 passes, each with one flag read. In the second script
  // Alt-D, two idles, x and Enter also poll 5 times, but the wait for x belongs to Alt-D's pass,
  // which leaves 2 passes and 2 flag reads.
  const Case cases[] = {
      {"idle passes", Steps{ScriptedKeyboard::Idle{3}, Key("a"), enter}, 5, 5},
      {"Alt-D waits for its key without reading flags",
       Steps{altD, ScriptedKeyboard::Idle{2}, Key("x"), enter}, 5, 2},
  };
  for (const Case& c : cases) {
    ArchiveFixture f;
    startEdit(f, 3, {});
    for (const auto& step : c.keys) f.keyboard.push(step);
    editField(f.state);
    EXPECT_EQ(f.keyboard.polls(), c.polls) << c.name;
    EXPECT_EQ(f.keyboard.flagReads(), c.flagReads) << c.name;
  }
}

// Row 20, columns 57 to 75: one marked cell each side of the status line.
std::string statusText(const ArchiveFixture& f) { return f.text(statusRow, 57, 75); }
// Columns 58 to 74 are 6 + 6 + 5 = 17 cells, the widths of [NumL], [Caps] and [Ins]; an item that
// is off shows as a run of \xCD of the same length.
const std::string allOff = "." + std::string(17, '\xCD') + ".";

TEST(LineEditorKeyStatus, ItemsForEachFlagInBlackOnWhiteThenTextColours) {
  struct Case {
    std::uint8_t flags;
    std::string status;
    std::string insertMode;
  };
  const std::string numRun(6, '\xCD'), capsRun(6, '\xCD'), insRun(5, '\xCD');
  const Case cases[] = {
      {0x00, allOff, "off"},
      {0x20, ".[NumL]" + capsRun + insRun + ".", "off"},
      {0x40, "." + numRun + "[Caps]" + insRun + ".", "off"},
      {0x80, "." + numRun + capsRun + "[Ins].", "on"},
      {0xFF, ".[NumL][Caps][Ins].", "on"},
      {0x1F, allOff, "off"},  // Scroll Lock, Alt, Ctrl and the Shift keys are not shown
  };
  for (const Case& c : cases) {
    ArchiveFixture f;
    startEdit(f, 3, {});
    f.keyboard.push(ScriptedKeyboard::SetFlags{c.flags});
    f.keyboard.push(ScriptedKeyboard::Idle{1});
    // Moves the script past SetFlags and uses up the idle step, so the flags are in force when
    // readShiftFlags looks at them.
    f.con.pollKey();
    readShiftFlags(f.state);
    showKeyStatus(f.state);
    EXPECT_EQ(statusText(f), c.status) << int{c.flags};
    for (int col = 58; col <= 74; ++col) EXPECT_EQ(f.cell(statusRow, col).attr, 0x70) << col;
    EXPECT_EQ(f.state.insertMode, c.insertMode) << int{c.flags};
    EXPECT_EQ(f.state.shownInsert, (c.flags & 0x80) ? 1 : 0);
    EXPECT_EQ(f.state.shownCaps, (c.flags & 0x40) ? 1 : 0);
    EXPECT_EQ(f.state.shownNumLock, (c.flags & 0x20) ? 1 : 0);
    // Drawing switches the console from startEdit's 14 on 1 to textFore on textBack and leaves it
    // there.
    EXPECT_EQ(f.con.foreground(), 0);
    EXPECT_EQ(f.con.background(), 11);
  }
}

TEST(LineEditorKeyStatus, EchoColoursUntilTheFirstStatusDrawing) {
  ArchiveFixture f;
  startEdit(f, 3, {});  // echo colours 14 on 1; textFore 0 on textBack 11
  f.keyboard.push(Key("a"));
  f.keyboard.push(ScriptedKeyboard::SetFlags{devices::shift_flag::numLock});
  f.keyboard.keys({"b", enter});
  editField(f.state);
  EXPECT_EQ(f.cell(fieldRow, fieldCol), (Cell{'a', 0x1E}));
  // The flag change redraws the status line between the two letters; from then on the echo is 0 on
  // 11, which shows as 0x30.
  EXPECT_EQ(f.cell(fieldRow, fieldCol + 1), (Cell{'b', 0x30}));
  EXPECT_EQ(f.text(statusRow, 58, 63), "[NumL]");
}

TEST(LineEditorKeyStatus, DrawnOnlyWhenAFlagDiffersFromWhatIsShown) {
  ArchiveFixture f;
  startEdit(f, 3, {});
  // Each edit returns the status cells and then scribbles over them, so a
  // later edit that draws nothing leaves the scribble.
  auto edit = [&](Steps keys) {
    // An edit leaves posCol where its cursor ended, so it has to be set back to the field's start
    // for the next one.
    f.state.posCol = fieldCol;
    for (const auto& step : keys) f.keyboard.push(step);
    f.keyboard.push(enter);
    editField(f.state);
    const std::string shown = statusText(f);
    // Covers the marked cell on each side as well, so the x at both ends of a later result shows
    // that drawing kept to columns 58 to 74.
    for (int col = 57; col <= 75; ++col) f.con.video().setCell(statusRow, col, Cell{'x', marked});
    return shown;
  };
  using SetFlags = ScriptedKeyboard::SetFlags;
  using Idle = ScriptedKeyboard::Idle;
  const std::string run6(6, '\xCD'), run5(5, '\xCD');
  // The state starts with the items shown as off, and the flags agree. insertMode stays empty too,
  // so merely reading the flags does not set it.
  EXPECT_EQ(edit({Idle{2}}), std::string(19, '.')) << "all off at start: nothing drawn";
  EXPECT_EQ(f.state.insertMode, "");
  EXPECT_EQ(edit({SetFlags{0x40}, Idle{2}}), "x" + run6 + "[Caps]" + run5 + "x");
  EXPECT_EQ(edit({Idle{2}}), std::string(19, 'x')) << "the next edit finds nothing changed";
  // No SetFlags here: the Ins key itself turns the insert bit on, and Caps Lock is kept from the
  // edits before.
  EXPECT_EQ(edit({ins, Idle{1}}), "x" + run6 + "[Caps][Ins]x");
  EXPECT_EQ(f.state.insertMode, "on");
  // Enter is the only key, yet the change is drawn, because the pass that reads Enter reads the
  // flags as well.
  EXPECT_EQ(edit({SetFlags{0x00}}), "x" + run6 + run6 + run5 + "x");
  EXPECT_EQ(f.state.insertMode, "off");
}

TEST(LineEditorFieldChars, ClearEmptiesAllEightyEntriesAndCollectJoinsOnlyTheField) {
  ArchiveFixture f;
  for (int i = 1; i <= FieldChars::size; ++i) f.state.fieldChars[i] = "z";
  f.state.fieldChars[2] = " ";
  f.state.fieldChars[3] = "";
  // Limits the collecting to entries 1 to 4: z, a blank, nothing and z give "z z".
  f.state.fieldLen = 4;
  collectFieldText(f.state);
  EXPECT_EQ(f.state.lastKey, "z z");
  EXPECT_EQ(f.state.fieldChars[80], "z") << "collecting leaves the entries";
  // Empties the entries beyond the field too, although fieldLen is still 4 here.
  clearFieldChars(f.state);
  for (int i = 1; i <= FieldChars::size; ++i) EXPECT_EQ(f.state.fieldChars[i], "") << i;
}

}  // namespace
}  // namespace archive
