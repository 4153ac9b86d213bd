#include "terminal_backend.h"

#include <string>
#include <string_view>

#include "locale_text.h"
#include "terminal_charset.h"
#include "terminal_description.h"

namespace terminal {

namespace {

// Kitty keyboard flags: disambiguate (1), so that Esc comes as a sequence
// of its own and needs no wait; every key as an escape code (8) so that the
// lock state comes with each, and with it the text the key produced (16) or
// at least its shifted form (4), so that typing keeps the user's layout.
// https://sw.kovidgoyal.net/kitty/keyboard-protocol/
// The protocol has no query for the lock state ("CSI ? u" answers the flags
// alone), so locks already on at the start show with the first key.
constexpr std::string_view pushKittyFlags = "\x1B[>29u", popKittyFlags = "\x1B[<u";

// After the entry's keypad transmit mode, the keypad itself numeric again
// (DECKPNM): in application keypad mode rxvt-unicode sends "SS3 x" for
// keypad 8 with Num Lock on and for keypad Up with it off alike (its
// command.C), and st sends it for keypad Up (config.def.h, KP_Up with
// appkey +1). Numeric, each key sends what Num Lock makes it, as on a PC:
// the digit, or the cursor key's own sequence, which xterm sends for keypad
// Up in either mode (input.c). The cursor keys keep the mode the entry set
// (DECCKM), which the decoder reads either way; st's Delete is then
// "CSI P", which it reads too.
constexpr std::string_view numericKeypad = "\x1B>";

bool offersKittyKeys(bool virtualConsole, std::string_view term) {
  return !virtualConsole && !term.starts_with("linux");
}

}  // namespace

TerminalBackend::TerminalBackend(ScreenBuffer buffer)
    : tty_(Tty::session()),
      caps_(processCapabilities(tty_.virtualConsole())),
      glyphs_(TerminalCharset::fromLocale(), caps_.lineDrawing),
      kittyKeys_(offersKittyKeys(tty_.virtualConsole(), caps_.name)),
      buffer_(buffer),
      renderer_([this](std::string_view bytes) { tty_.write(bytes); }, caps_, glyphs_, tty_.size()),
      keyboard_(tty_.in(), tty_.virtualConsole(), [this] { beforeWait(); }),
      speaker_(tty_.in(), tty_.virtualConsole(), [this](std::string_view bytes) { tty_.write(bytes); }) {
  keyboard_.decodeIn(TerminalCharset::fromLocale());
  take();
}

TerminalBackend::~TerminalBackend() {
  // After a child program the screen is the child's: nothing moves on it,
  // only the colours it was left in go.
  if (lent_) tty_.write(caps_.resetAttributes);
  tty_.release();
}

void TerminalBackend::take() {
  const bool alternate = buffer_ == ScreenBuffer::alternate;
  const std::string enter = (alternate ? caps_.enterAltScreen : "") + caps_.wrapOff + glyphs_.enableLines() +
                            caps_.keypadOn + std::string(caps_.keypadOn.empty() ? "" : numericKeypad) +
                            std::string(kittyKeys_ ? pushKittyFlags : "");
  // The shell's prompt goes on the picture's last row, which no dialog
  // uses, so that the picture does not scroll on a terminal of 25 rows.
  const std::string belowPicture = caps_.moveTo(devices::screenRows, 1) + caps_.clearLineEnd;
  const std::string leave = caps_.resetAttributes + glyphs_.linesOff() + caps_.showCursor +
                            (caps_.cursorStyles ? caps_.defaultCursorStyle : "") +
                            (caps_.cursorColour ? caps_.defaultCursorColour : "") + caps_.wrapOn +
                            caps_.keypadOff + std::string(kittyKeys_ ? popKittyFlags : "") +
                            (alternate ? caps_.leaveAltScreen : belowPicture);
  tty_.hold(InputMode::raw, enter, leave);
}

bool TerminalBackend::followTerminal() {
  const bool resized = Tty::takeResize();
  const bool stopped = Tty::takeRedraw();
  if (resized) renderer_.resize(tty_.size());
  if (stopped) renderer_.invalidate();
  return resized || stopped;
}

void TerminalBackend::beforeWait() {
  if (followTerminal()) tty_.write(renderer_.repaint());
}

void TerminalBackend::BackendDisplay::show(const devices::VideoMemory& video, const devices::CursorState& cursor, int border) {
  TerminalBackend& t = terminal_;
  if (t.lent_) {  // back from a child program, which drew over everything
    t.take();
    t.renderer_.takeBack();
    t.lent_ = false;
  }
  t.followTerminal();
  t.renderer_.show(video, cursor, border);
}

void TerminalBackend::BackendDisplay::handOver(std::uint8_t currentAttribute) {
  TerminalBackend& t = terminal_;
  std::string handOver = t.renderer_.handOverBytes(currentAttribute) + t.caps_.keypadOff;
  if (t.kittyKeys_) handOver += popKittyFlags;
  t.tty_.lend(handOver);
  t.lent_ = true;
}

void TerminalBackend::BackendDisplay::takeBack() { terminal_.tty_.returned(); }

std::string TerminalBackend::BackendDisplay::childCommandLine(std::string_view cp437) const {
  return localeTextFromCp437(cp437, TerminalCharset::fromLocale());
}

}  // namespace terminal
