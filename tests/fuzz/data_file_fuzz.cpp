// Any "mlogbar.dat": the reader ends (end of data or a word that is no
// number) within one result per two bytes, never yields NaN, reads the
// same numbers whether lines end in LF or CR LF and whatever follows a
// Ctrl-Z. (The reader stores nothing: mlogbar's loop stops at the twelfth.)
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "expense_file.h"
#include "fuzz_check.h"

using mlogtest::check;

namespace {

struct Reading {
  std::vector<float> numbers;
  mlogbar::ReadResult end;
  bool operator==(const Reading& other) const {
    if (end != other.end || numbers.size() != other.numbers.size()) return false;
    for (std::size_t i = 0; i < numbers.size(); ++i)
      if (std::memcmp(&numbers[i], &other.numbers[i], sizeof(float)) != 0) return false;
    return true;
  }
};

Reading read(const std::string& content) {
  Reading reading;
  std::string copy = content.empty() ? std::string(1, ' ') : content;  // fmemopen wants a size
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(fmemopen(copy.data(), copy.size(), "rb"), std::fclose);
  check(file != nullptr);
  mlogbar::NumberReader reader(file.get());
  for (std::size_t calls = 0;; ++calls) {
    check(calls <= copy.size() / 2 + 1);
    float value = 0;
    mlogbar::ReadResult result = reader.next(value);
    if (result != mlogbar::ReadResult::number) {
      reading.end = result;
      if (result == mlogbar::ReadResult::end_of_data) check(reader.next(value) == result);
      return reading;
    }
    check(!std::isnan(value));
    reading.numbers.push_back(value);
  }
}

std::string withCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string content(reinterpret_cast<const char*>(data), size);
  Reading reading = read(content);

  // A lone CR is white space too, so only files without one compare.
  if (content.find('\r') == std::string::npos) check(read(withCrLf(content)) == reading);
  if (content.find('\x1a') == std::string::npos) check(read(content + "\x1a" + "1 2 x") == reading);
  return 0;
}
