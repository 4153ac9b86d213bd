// Reads the numbers of a DOS text data file: white space between them (CR LF
// or LF line ends, blanks, tabs), a Ctrl-Z byte ends the data, each number
// an optional sign, digits with an optional decimal point and fraction, and
// an optional exponent, kept in single precision.
#pragma once

#include <cstdio>
#include <string_view>

namespace mlogbar {

enum class ReadResult {
  number,        // a number was read
  end_of_data,   // only white space (or nothing) was left
  not_a_number,  // the next word is no number; the reader stays there
};

// The value of a whole token, or false when it is not a decimal number as
// above. Too large for single precision reads as infinity.
bool parse_number(std::string_view token, float& value);

class NumberReader {
 public:
  explicit NumberReader(std::FILE* file) : file_(file) {}
  ReadResult next(float& value);

 private:
  int get();
  std::FILE* file_;
  bool ended_ = false;  // end of file or Ctrl-Z seen
};

}  // namespace mlogbar
