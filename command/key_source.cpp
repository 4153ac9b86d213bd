/*
 * Takes answers from a string or standard input, skipping line ends: A, line end, R gives A, then
 * R, then nothing.
 */
#include "key_source.h"

#include "standard_input.h"

namespace command {

std::optional<char> ScriptedKeys::readKey() {
  while (next_ < keys_.size() && (keys_[next_] == '\n' || keys_[next_] == '\r')) ++next_;
  if (next_ >= keys_.size()) return std::nullopt;
  return keys_[next_++];
}

std::optional<char> nextPipedKey() {
  for (;;) {
    std::optional<char> key = readStandardInputByte();
    if (!key || (*key != '\n' && *key != '\r')) return key;
  }
}

}  // namespace command
