#pragma once
// Asking the terminal which pixel graphics it shows, instead of trusting
// environment names: kitty's graphics protocol answers its query
// (https://sw.kovidgoyal.net/kitty/graphics-protocol/, "Querying support"),
// a sixel terminal says attribute 4 in its primary device attributes or
// answers XTSMGRAPHICS (https://invisible-island.net/xterm/ctlseqs/ctlseqs.html,
// "CSI ? Pi ; Pa ; Pv S" and "Send Device Attributes"). Terminals answer in
// the order asked and every one answers DA1, so its answer ends the wait.
#include <chrono>
#include <string>
#include <string_view>

#include "tty.h"

namespace terminal {

enum class PixelGraphics { none, sixels, kitty };

// The replies to `graphicsQueries`, read byte by byte: what they say, and
// the bytes that were no reply (keys typed meanwhile), in their order.
class GraphicsReplies {
 public:
  // Kitty's query for a 1x1 picture, XTSMGRAPHICS for the number of sixel
  // colour registers, then DA1.
  static constexpr std::string_view queries = "\x1B_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1B\\\x1B[?1;1;0S\x1B[c";

  void feed(char byte);
  // DA1 has answered: no other reply will come.
  bool complete() const { return complete_; }
  PixelGraphics graphics() const;
  // The bytes that were no reply, with a reply cut short by the wait.
  std::string typed() const { return typed_ + pending_; }

 private:
  void endOfSequence();
  void reply(std::string_view sequence);

  std::string pending_;  // a sequence that may still be a reply
  std::string typed_;
  bool complete_ = false, sixels_ = false, kitty_ = false;
};

// Asks on `tty`, held raw by the caller, and waits for the answers up to
// `wait`; `typed` gets the keys typed meanwhile. PixelGraphics::none when
// nothing answered in time.
PixelGraphics askPixelGraphics(const Tty& tty, std::chrono::milliseconds wait, std::string& typed);

}  // namespace terminal
