// A decimal number read one character at a time: an optional sign, digits
// with an optional decimal point and fraction, an optional exponent (e or E,
// optional sign, digits). It keeps only what the value needs, so a number of
// any length takes the same small memory.
#pragma once

#include <string>

namespace mlogbar {

class DecimalNumber {
 public:
  void add(char c);
  // The characters so far form a whole number.
  bool valid() const;
  // Its value in single precision, correctly rounded (infinity when too
  // large); only when valid().
  float value() const;

 private:
  enum class Part { start, whole, fraction, exponent_mark, exponent_sign, exponent };
  // More digits than any single-precision value needs to be rounded right;
  // beyond them only whether a dropped digit was non-zero matters.
  static constexpr std::size_t kept_digits = 200;

  void addDigit(char c, bool in_fraction);

  Part part_ = Part::start;
  bool bad_ = false;
  bool negative_ = false;
  bool has_digits_ = false;
  std::string digits_;          // significant digits, leading zeros dropped
  bool dropped_nonzero_ = false;
  long long point_ = 0;         // value = 0.digits_ x 10^(point_ + exponent)
  long long exponent_ = 0;      // saturates: far past the float range either way
  bool exponent_negative_ = false;
  bool has_exponent_digits_ = false;
};

}  // namespace mlogbar
