/*
 * Turns the file's bytes into floats in three layers. byte takes raw bytes up to the limit, get
 * drops the byte-order mark, counts lines and ends the data at Ctrl-Z, and next gathers a word
 * while feeding it to DecimalNumber. Once get has met the end it keeps returning EOF, and the
 * error and limit flags tell next why.
 */
#include "expense_file.h"

#include <cerrno>
#include <cstring>

#include "decimal_number.h"

namespace mlogbar {
namespace {

constexpr int ctrl_z = 0x1A;
constexpr unsigned char byte_order_mark[] = {0xEF, 0xBB, 0xBF};

bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

bool parseNumber(std::string_view token, float& value) {
  DecimalNumber number;
  for (char c : token) number.add(c);
  if (!number.valid()) return false;
  value = number.value();
  return true;
}

int NumberReader::byte() {
  if (!pending_.empty()) {
    const int c = static_cast<unsigned char>(pending_.front());
    pending_.erase(0, 1);
    return c;
  }
  if (source_ended_) return EOF;
  const int c = std::getc(file_);
  if (c == EOF) {
    source_ended_ = true;
    if (std::ferror(file_)) error_ = errno != 0 ? errno : EIO;
  } else if (left_ == 0) {  // a byte past the limit: the file goes on
    source_ended_ = true;
    beyond_limit_ = true;
    return EOF;
  } else {
    --left_;
  }
  return c;
}

int NumberReader::get() {
  if (ended_) return EOF;
  if (!started_) {
    // A byte-order mark is dropped; bytes that only begin like one are kept.
    started_ = true;
    std::size_t matched = 0;
    int c = byte();
    while (c == byte_order_mark[matched] && ++matched < sizeof byte_order_mark) c = byte();
    // EF BB 41 matches two bytes, so all three go to pending_ and are read again as data. An EOF
    // needs no place there: source_ended_ makes byte report it once pending_ is empty.
    if (matched < sizeof byte_order_mark) {
      pending_.assign(byte_order_mark, byte_order_mark + matched);
      if (c != EOF) pending_.push_back(static_cast<char>(c));
    }
  }
  const int c = byte();
  if (c == EOF || c == ctrl_z) {
    ended_ = true;
    return EOF;
  }
  if (c == '\n') ++line_;
  return c;
}

ReadResult NumberReader::next(float& value) {
  int c = get();
  while (c != EOF && isSpace(c)) c = get();
  if (c == EOF) return error_ != 0 ? ReadResult::read_error : beyond_limit_ ? ReadResult::beyond_limit : ReadResult::end_of_data;
  DecimalNumber number;
  word_.clear();
  word_cut_ = false;
  // Noted before the word is read, because the LF that ends it already raises line_.
  word_line_ = line_;
  while (c != EOF && !isSpace(c)) {
    number.add(static_cast<char>(c));
    if (word_.size() < shown_word_length)
      word_.push_back(static_cast<char>(c));
    else
      word_cut_ = true;
    c = get();
  }
  // A number cut short by a read error or the limit is not the number that
  // was written.
  if (error_ != 0) return ReadResult::read_error;
  if (beyond_limit_ && c == EOF) return ReadResult::beyond_limit;
  if (!number.valid()) return ReadResult::not_a_number;
  value = number.value();
  return ReadResult::number;
}

}  // namespace mlogbar
