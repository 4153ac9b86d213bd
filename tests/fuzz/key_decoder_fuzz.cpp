// Any bytes from a terminal: every key decoded is one non-NUL character or
// NUL and a non-zero scan code; nothing is held back after the timeout; how
// the bytes are split into reads does not change the keys; plain printable
// ASCII comes through as itself; lock states hold only the lock bits.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "key_decoder.h"

using mlogtest::check;

namespace {

std::vector<devices::Key> drain(terminal::KeyDecoder& decoder) {
  std::vector<devices::Key> keys;
  while (auto key = decoder.next()) {
    const devices::Key& k = *key;
    check((k.size() == 1 && k[0] != '\0') || (k.size() == 2 && k[0] == '\0' && k[1] != '\0'));
    keys.push_back(k);
  }
  return keys;
}

std::vector<devices::Key> decodeAll(std::string_view bytes, const std::vector<std::size_t>& reads) {
  terminal::KeyDecoder decoder;
  std::vector<devices::Key> keys;
  std::size_t at = 0;
  for (std::size_t length : reads) {
    if (at >= bytes.size()) break;
    decoder.feed(bytes.substr(at, length));
    at += length;
    for (auto& key : drain(decoder)) keys.push_back(std::move(key));
  }
  if (at < bytes.size()) decoder.feed(bytes.substr(at));
  decoder.timeout();
  check(!decoder.waitingForMore());
  for (auto& key : drain(decoder)) keys.push_back(std::move(key));
  if (auto locks = decoder.kittyLocks())
    check((*locks & ~(devices::shift_flag::capsLock | devices::shift_flag::numLock)) == 0);
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte chooses how the rest is cut into reads.
  std::uint8_t cut = data[0];
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::size_t> reads;
  for (std::size_t i = 0, total = 0; total < bytes.size(); ++i) {
    std::size_t length = 1 + ((cut >> (i % 8)) & 3) * (i % 3 + 1);
    reads.push_back(length);
    total += length;
  }

  std::vector<devices::Key> whole = decodeAll(bytes, {bytes.size()});
  check(decodeAll(bytes, reads) == whole);

  bool plain = true;
  for (char c : bytes) plain = plain && c >= 0x20 && c < 0x7F;
  if (plain) {
    check(whole.size() == bytes.size());
    for (std::size_t i = 0; i < whole.size(); ++i) check(whole[i] == devices::Key(1, bytes[i]));
  }
  return 0;
}
