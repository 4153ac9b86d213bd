#pragma once
// A terminal emulator in memory (libvterm): feed it what a program writes to
// its terminal and read back the screen a user would see, cell by cell. Its
// 16 ANSI colours are those of the VGA palette, as on the Linux console.
#include <cstdint>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace mlogtest {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// The nearest colour 0-15 of the VGA text palette.
int vgaIndex(Rgb colour);

struct ScreenCell {
  char32_t codepoint = U' ';  // an empty cell reads as a blank
  Rgb fg, bg;
  bool blink = false;
  bool bold = false;
  bool reverse = false;  // fg and bg are as shown, already swapped
  int fgIndex() const { return vgaIndex(fg); }
  // The text colour as a terminal of 8 colours shows it: bold brightens.
  int shownFgIndex() const { return bold && fgIndex() < 8 ? fgIndex() + 8 : fgIndex(); }
  int bgIndex() const { return vgaIndex(bg); }
};

enum class CursorShape { block, underline, bar };

struct CursorInfo {
  int row = 1, col = 1;  // 1-based
  bool visible = true;
  CursorShape shape = CursorShape::block;
  bool blinking = true;
};

class VtScreen {
 public:
  // `utf8` false: a terminal of one byte a character (ISO 8859-1), in
  // which bytes 0x80-0x9F are C1 control codes.
  VtScreen(int rows, int cols, bool utf8 = true);
  ~VtScreen();
  VtScreen(const VtScreen&) = delete;
  VtScreen& operator=(const VtScreen&) = delete;

  // The program's output.
  void write(std::string_view bytes);
  // What the terminal answered (to queries such as DA), to be sent back.
  std::string takeReplies();
  void resize(int rows, int cols);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  // Row 1-rows, column 1-cols.
  ScreenCell cell(int row, int col) const;
  // The row as UTF-8, trailing blanks kept.
  std::string rowText(int row) const;
  // The row in code page 437; characters it lacks read as '?'.
  std::string rowCp437(int row) const;
  CursorInfo cursor() const;
  bool altScreen() const { return altScreen_; }
  int bells() const { return bells_; }

 private:
  static int onTermProp(int prop, const void* value, void* user);

  VTerm* vt_;
  VTermScreen* screen_;
  int rows_, cols_;
  std::string replies_;
  bool cursorVisible_ = true, cursorBlink_ = true, altScreen_ = false;
  int cursorShape_ = 1;
  int bells_ = 0;
  friend struct VtCallbacks;
};

}  // namespace mlogtest
