#include "graphics_query.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "csi_params.h"

namespace terminal {

namespace {

constexpr std::size_t longestReply = 256;  // beyond this it is no reply of ours

bool isCsiReplyByte(char c) { return (c >= '0' && c <= '9') || c == ';' || c == ':'; }

}  // namespace

PixelGraphics GraphicsReplies::graphics() const {
  if (kitty_) return PixelGraphics::kitty;
  return sixels_ ? PixelGraphics::sixels : PixelGraphics::none;
}

void GraphicsReplies::feed(char byte) {
  if (pending_.empty()) {
    if (byte == '\x1B')
      pending_ += byte;
    else
      typed_ += byte;
    return;
  }
  pending_ += byte;
  endOfSequence();
}

// Pre: pending_ starts with ESC and has just grown by one byte. A reply is
// "CSI ? params final" or "APC G ... ST"; anything else is given up as
// typed keys.
void GraphicsReplies::endOfSequence() {
  const std::string_view s = pending_;
  const auto giveUp = [this] {  // an ESC that ended it may start a reply
    const bool escLast = pending_.size() > 1 && pending_.back() == '\x1B';
    typed_ += escLast ? pending_.substr(0, pending_.size() - 1) : pending_;
    pending_ = escLast ? "\x1B" : "";
  };
  if (s.size() > longestReply) return giveUp();
  if (s.size() == 2) {
    if (s[1] != '[' && s[1] != '_') giveUp();
    return;
  }
  if (s[1] == '[') {
    if (s[2] != '?') return giveUp();
    if (s.size() == 3 || isCsiReplyByte(s.back())) return;
    if (s.back() < 0x40 || s.back() > 0x7E) return giveUp();  // no final byte: no reply
    reply(s);
    pending_.clear();
    return;
  }
  // APC: "ESC _ G ... ESC \".
  if (s[2] != 'G') return giveUp();
  if (s.ends_with("\x1B\\")) {
    reply(s);
    pending_.clear();
  }
}

void GraphicsReplies::reply(std::string_view sequence) {
  if (sequence[1] == '_') {  // kitty: "ESC _ G i=31 ; OK ESC \"
    kitty_ = kitty_ || sequence.find(";OK\x1B\\") != std::string_view::npos;
    return;
  }
  const char final = sequence.back();
  const CsiParams p = parseCsiParams(sequence.substr(3, sequence.size() - 4));
  if (final == 'c') {  // DA1: "CSI ? 62 ; 4 ; ... c", attribute 4 is sixel graphics
    for (std::size_t i = 1; i < p.size(); ++i) sixels_ = sixels_ || csiParam(p, i) == 4;
    complete_ = true;
  } else if (final == 'S') {  // XTSMGRAPHICS: "CSI ? 1 ; 0 ; registers S", status 0 is success
    sixels_ = sixels_ || (csiParam(p, 0) == 1 && csiParam(p, 1) == 0);
  }
}

PixelGraphics askPixelGraphics(const Tty& tty, std::chrono::milliseconds wait, std::string& typed) {
  using Clock = std::chrono::steady_clock;
  tty.write(GraphicsReplies::queries);
  GraphicsReplies replies;
  const Clock::time_point deadline = Clock::now() + wait;
  while (!replies.complete()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    pollfd p{tty.in(), POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char byte = 0;  // one by one: what comes after the last reply stays for the key reader
    const ssize_t got = ::read(tty.in(), &byte, 1);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) break;
    replies.feed(byte);
  }
  typed = replies.typed();
  return replies.complete() ? replies.graphics() : PixelGraphics::none;
}

}  // namespace terminal
