#pragma once
// mlogarch's console backend on a terminal: the terminal owner (tty.h) in
// raw mode for the session, on the alternate screen or on the main one, with
// the keyboard, speaker and display that the text console runs on. What the
// terminal can do and the character set are decided once, when it opens.
//
//     terminal::TerminalBackend backend;
//     devices::ErrorDispatch errors;
//     devices::TextConsole con(backend.keyboard(), backend.speaker(), backend.display(), errors);
#include "devices.h"
#include "glyph_encoder.h"
#include "terminal_capabilities.h"
#include "terminal_keyboard.h"
#include "terminal_renderer.h"
#include "terminal_speaker.h"
#include "tty.h"

namespace terminal {

// Where the session draws. On the alternate screen the user's own screen
// comes back at the end; on the main screen the program draws over what
// the terminal shows and its last picture stays, as a DOS program leaves
// it, with the cursor on its last row, cleared.
enum class ScreenBuffer { alternate, main };

class TerminalBackend {
 public:
  // Throws UnusableTerminal (terminal_capabilities.h) for a terminal that
  // cannot place the cursor, before anything is written to it, and
  // std::runtime_error when the program has no terminal.
  explicit TerminalBackend(ScreenBuffer buffer = ScreenBuffer::alternate);
  ~TerminalBackend();
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  devices::Keyboard& keyboard() { return keyboard_; }
  devices::Speaker& speaker() { return speaker_; }
  devices::Display& display() { return display_; }

 private:
  // Shows through the renderer; around a child program it lends the
  // terminal, and takes it back when the console next shows something, so
  // that a program ending after the child ends on the child's screen.
  class BackendDisplay : public devices::Display {
   public:
    explicit BackendDisplay(TerminalBackend& terminal) : terminal_(terminal) {}
    void show(const devices::VideoMemory& video, const devices::CursorState& cursor, int border) override;
    void handOver(std::uint8_t currentAttribute) override;
    void takeBack() override;
    int childOutput() const override { return terminal_.tty_.out(); }
    // In the locale's character set, as the child takes its arguments.
    std::string childCommandLine(std::string_view cp437) const override;

   private:
    TerminalBackend& terminal_;
  };

  void take();
  // A resize or a return from a stop since the last look: the renderer
  // draws everything again. True when that happened.
  bool followTerminal();
  // Before the keyboard sleeps: such a redraw is shown at once.
  void beforeWait();

  Tty tty_;
  TerminalCapabilities caps_;
  GlyphEncoder glyphs_;
  bool kittyKeys_ = false;
  ScreenBuffer buffer_;
  bool lent_ = false;
  TerminalRenderer renderer_;
  TerminalKeyboard keyboard_;
  TerminalSpeaker speaker_;
  BackendDisplay display_{*this};
};

}  // namespace terminal
