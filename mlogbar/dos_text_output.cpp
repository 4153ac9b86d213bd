/*
 * Puts a CR before each LF and flushes the stream at the end.
 */
#include "dos_text_output.h"

namespace mlogbar {

void writeDosText(std::FILE* out, std::string_view text) {
  for (char c : text) {
    if (c == '\n') std::fputc('\r', out);
    std::fputc(c, out);
  }
  std::fflush(out);
}

}  // namespace mlogbar
