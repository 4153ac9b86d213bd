#pragma once
// One key at a time from a held terminal (tty.h), for a program that asks
// for a key now and then between lines of text: mlogcmd's PAUSE and
// "Abort, Retry, Fail?", mlogbar's key that ends the chart. The bytes are
// read one by one, so that nothing after the key is taken from the terminal
// (what is typed ahead stays for the next read, or for the shell); a key's
// whole escape sequence is read, and a lone Esc is told apart by its wait.
#include <functional>
#include <optional>
#include <string_view>

#include "devices.h"
#include "key_decoder.h"
#include "tty.h"

namespace terminal {

class KeyReader {
 public:
  // Typed text in the locale's character set.
  KeyReader();

  // Bytes the terminal sent before (keys typed while the program read the
  // terminal's answers to a query): decoded before anything read.
  void typedAhead(std::string_view bytes) { decoder_.feed(bytes); }
  // Waits for one key on `tty`, which the caller holds; `redraw` runs when
  // the program came back from a stop, with whatever the shell drew on the
  // terminal meanwhile, and `resized` when the terminal changed its size.
  // Nothing when the terminal has hung up.
  std::optional<devices::Key> read(const Tty& tty, const std::function<void()>& redraw = {},
                                   const std::function<void()>& resized = {});

 private:
  KeyDecoder decoder_;
};

}  // namespace terminal
