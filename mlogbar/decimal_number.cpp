/*
 * Parses a decimal number as a state machine fed one character at a time, and converts it only at
 * the end. add moves part_ forward through sign, digits and exponent; addDigit keeps the
 * significant digits and tracks where the point belongs. A character that does not fit sets bad_,
 * which nothing clears, so each number needs a fresh object. value rebuilds a short text for
 * strtof.
 */
#include "decimal_number.h"

#include <algorithm>
#include <cstdlib>

namespace mlogbar {
namespace {

constexpr long long exponent_limit = 100'000'000;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void DecimalNumber::addDigit(char c, bool in_fraction) {
  // Set for zeros too: "0" is valid although digits_ stays empty.
  has_digits_ = true;
  if (digits_.empty() && c == '0') {
    if (in_fraction) --point_;  // 0.05: the zeros after the point shift the value
    return;
  }
  // Counted even for a digit that is then dropped, since it still scales the value. 12.5 leaves
  // point_ 2 and digits_ "125", that is 0.125 x 10^2.
  if (!in_fraction) ++point_;
  if (digits_.size() < kept_digits)
    digits_.push_back(c);
  else
    dropped_nonzero_ = dropped_nonzero_ || c != '0';
}

void DecimalNumber::add(char c) {
  if (bad_) return;
  switch (part_) {
    case Part::start:
      // Moved on before the sign is looked at, so a second sign meets the whole part and is
      // refused, as in "+-5".
      part_ = Part::whole;
      if (c == '+' || c == '-') {
        negative_ = c == '-';
        return;
      }
      [[fallthrough]];
    case Part::whole:
    case Part::fraction:
      if (isDigit(c)) {
        addDigit(c, part_ == Part::fraction);
      } else if (c == '.' && part_ == Part::whole) {
        part_ = Part::fraction;
      } else if ((c == 'e' || c == 'E') && has_digits_) {
        part_ = Part::exponent_mark;
      } else {
        bad_ = true;
      }
      return;
    case Part::exponent_mark:
      if (c == '+' || c == '-') {
        exponent_negative_ = c == '-';
        part_ = Part::exponent_sign;
        return;
      }
      [[fallthrough]];
    case Part::exponent_sign:
    case Part::exponent:
      part_ = Part::exponent;
      if (!isDigit(c)) {
        bad_ = true;
        return;
      }
      has_exponent_digits_ = true;
      // Capped at every digit, so the product stays near 10^9 and cannot overflow however long the
      // exponent is.
      exponent_ = std::min(exponent_ * 10 + (c - '0'), exponent_limit);
      return;
  }
}

bool DecimalNumber::valid() const {
  if (bad_ || !has_digits_) return false;
  return part_ == Part::whole || part_ == Part::fraction || (part_ == Part::exponent && has_exponent_digits_);
}

float DecimalNumber::value() const {
  // strtof rounds correctly; it gets the kept digits, and a 1 after them
  // when a dropped digit was not 0, which keeps halfway cases right.
  std::string text = negative_ ? "-0." : "0.";
  if (digits_.empty()) return std::strtof(text.append("0").c_str(), nullptr);
  text += digits_;
  if (dropped_nonzero_) text += '1';
  const long long shift = std::clamp(point_ + (exponent_negative_ ? -exponent_ : exponent_),
                                     -exponent_limit, exponent_limit);
  text += 'e' + std::to_string(shift);
  return std::strtof(text.c_str(), nullptr);
}

}  // namespace mlogbar
