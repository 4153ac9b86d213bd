// Bytes no well-behaved terminal sends. However they are split into reads
// the keys are the same (a long run of CSI parameters once read as a key in
// one read and as noise in two; a kitty reply's ST past the longest reply
// once ended it in one read, but not in many), and a malformed UTF-8 form is no key (an
// overlong NUL once came out as a lone NUL, which is no key at all).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_decoder.h"

namespace terminal {
namespace {

std::vector<devices::Key> decode(const std::string& bytes, std::size_t readSize) {
  KeyDecoder decoder;
  std::vector<devices::Key> keys;
  for (std::size_t at = 0; at < bytes.size(); at += readSize) {
    decoder.feed(std::string_view(bytes).substr(at, readSize));
    while (auto key = decoder.next()) keys.push_back(*key);
  }
  decoder.timeout();
  while (auto key = decoder.next()) keys.push_back(*key);
  return keys;
}

TEST(KeyDecoderHostileInput, KeysDoNotDependOnHowTheBytesAreSplit) {
  const std::vector<std::string> inputs = {
      "\x1b[A\x1b[1;5C\x1bOP\x1b[15~",                 // xterm
      "\x1b[[A\x1b[11~",                               // Linux console, rxvt
      "\x1b[97;3u\x1b[97;1:1;65u",                     // kitty
      "caf\xc3\xa9 \x1bx",                             // UTF-8 and Alt
      "\x1b[" + std::string(80, '5') + "H" + "ok",     // noise longer than any key
      "\x1b[" + std::string(80, ':') + "~\x1b[B",
      "\x1b_G" + std::string(300, 'a') + "\x1b\\ok",  // a kitty reply whose end is past any reply's
  };
  for (const std::string& input : inputs) {
    SCOPED_TRACE(testing::PrintToString(input));
    std::vector<devices::Key> whole = decode(input, input.size());
    for (std::size_t readSize : {1u, 2u, 7u, 64u}) EXPECT_EQ(decode(input, readSize), whole) << readSize;
  }
}

TEST(KeyDecoderHostileInput, MalformedUtf8IsNoKey) {
  const std::vector<std::string> malformed = {
      "\xe0\x80\x80",          // overlong NUL
      "\xe0\x80\x9b",          // overlong Esc
      "\xf0\x80\x80\x80",      // overlong NUL in four bytes
      "\xed\xa0\x80",          // a surrogate
      "\xf4\x90\x80\x80",      // past U+10FFFF
      "\x80\xbf\xfe\xff",      // stray bytes
  };
  for (const std::string& bytes : malformed) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    EXPECT_EQ(decode(bytes + "a", 64), std::vector<devices::Key>{"a"});
  }
}

}  // namespace
}  // namespace terminal
