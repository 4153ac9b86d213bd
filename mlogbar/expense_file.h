// Reads the numbers of a DOS text data file: white space between them (CR LF
// or LF line ends, blanks, tabs), a Ctrl-Z byte ends the data, each number
// an optional sign, digits with an optional decimal point and fraction, and
// an optional exponent, kept in single precision. A UTF-8 byte-order mark at
// the start is skipped. A number may be of any length; it is read in bounded
// memory, and no more than data_read_limit bytes of the file are read.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace mlogbar {

enum class ReadResult {
  number,        // a number was read
  end_of_data,   // only white space (or nothing) was left
  not_a_number,  // the next word is no number; word() and line() say which
  read_error,    // the file could not be read on; error() says why
  beyond_limit,  // the data goes on past the bytes the reader takes
};

// Twelve numbers need a few hundred bytes; a file far longer is no data file
// (a link to a huge or endless file) and is not read past this.
inline constexpr std::size_t data_read_limit = 1 << 20;

// The value of a whole token, or false when it is not a decimal number as
// above. Too large for single precision reads as infinity.
bool parseNumber(std::string_view token, float& value);

// The data file, opened for reading; nullptr with the reason in `why` when
// it cannot be opened or is no regular file: a folder, a device (which may
// never end, as /dev/zero), a FIFO or a socket (which may keep the reader
// waiting for ever) is not opened at all.
std::FILE* openDataFile(const char* name, std::string& why);

class NumberReader {
 public:
  explicit NumberReader(std::FILE* file, std::size_t limit = data_read_limit) : file_(file), left_(limit) {}
  ReadResult next(float& value);

  // After not_a_number: the line it stands on (1-based) and its first bytes
  // (at most shown_word_length; `wordCut` when there were more).
  int line() const { return word_line_; }
  const std::string& word() const { return word_; }
  bool wordCut() const { return word_cut_; }
  // After read_error: the errno value.
  int error() const { return error_; }

  static constexpr std::size_t shown_word_length = 40;

 private:
  int byte();  // the next byte of the file, or EOF
  int get();   // the next byte of the data, or EOF at its end

  std::FILE* file_;
  std::size_t left_;           // bytes the reader may still take from the file
  bool beyond_limit_ = false;  // the file went on past them
  std::string pending_;        // bytes read ahead, given out before the file's next
  bool started_ = false;       // the byte-order mark is looked for once
  bool source_ended_ = false;  // the file gave EOF or an error
  bool ended_ = false;         // the data ended: end of file, Ctrl-Z or a read error
  int line_ = 1;
  int word_line_ = 1;
  int error_ = 0;
  std::string word_;
  bool word_cut_ = false;
};

}  // namespace mlogbar
