/*
 * Splits parameter text into nested numbers in one pass and reads them back with a fallback for
 * gaps.
 */
#include "csi_params.h"

namespace terminal {

CsiParams parseCsiParams(std::string_view text) {
  // Starting with one empty value keeps both back() calls below valid, even for empty text.
  CsiParams fields(1, std::vector<long>{-1});
  for (char c : text) {
    if (c == ';') {
      fields.push_back({-1});
    } else if (c == ':') {
      fields.back().push_back(-1);
    } else {
      long& value = fields.back().back();
      // The first digit replaces the -1, so "15" goes -1, 1, 15.
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 0x10FFFF) value = 0x10FFFF;  // keeps absurd input harmless
    }
  }
  return fields;
}

long csiParam(const CsiParams& p, std::size_t field, std::size_t sub, long otherwise) {
  if (field >= p.size() || sub >= p[field].size() || p[field][sub] < 0) return otherwise;
  return p[field][sub];
}

unsigned modifierBits(const CsiParams& p, std::size_t field) {
  long value = csiParam(p, field, 0, 1);
  // A sent 0 gives no bits instead of wrapping around; 5 gives 4.
  return value >= 1 ? static_cast<unsigned>(value - 1) : 0;
}

}  // namespace terminal
