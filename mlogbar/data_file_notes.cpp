/*
 * Builds the messages about the data file as strings and prints nothing itself. stopNote picks the
 * wording from the result and joins the word and line, or the errno, that the reader still holds
 * to a phrase on which months were filled. The reader must therefore not be advanced between the
 * read that stopped and this call.
 */
#include "data_file_notes.h"

#include <cstdio>
#include <cstring>

namespace mlogbar {
namespace {

// The word as it can be shown on any terminal: printable ASCII as it is,
// every other byte (escape sequences, UTF-8, NUL) as \xNN.
std::string shown(const std::string& word, bool cut) {
  std::string out = "\"";
  for (char ch : word) {
    // Unsigned, so that byte 0xE9 comes out as \xE9 and is not sign-extended to a longer number.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c >= 0x20 && c < 0x7F) {
      out += ch;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    }
  }
  return out + (cut ? "...\"" : "\"");
}

// With labels from Jan on, 1 gives "1 month read (Jan), the rest show 0" and 3 gives "3 months
// read (Jan to Mar), ...". count must not exceed the number of labels.
std::string monthsRead(int count, const char* const* labels) {
  if (count == 0) return "no months read, all show 0";
  std::string text = std::to_string(count) + (count == 1 ? " month read (" : " months read (") + labels[0];
  if (count > 1) text += std::string(" to ") + labels[count - 1];
  return text + "), the rest show 0";
}

}  // namespace

std::string openFailureNote(const char* file, const std::string& why) {
  return std::string("mlogbar: Error in opening file ") + file + ": " + why + "\n";
}

std::string stopNote(const char* file, const NumberReader& reader, ReadResult result, int months_read_count,
                      const char* const* labels) {
  const std::string months = monthsRead(months_read_count, labels);
  if (result == ReadResult::not_a_number)
    return std::string("mlogbar: ") + file + " line " + std::to_string(reader.line()) + ": " +
           shown(reader.word(), reader.wordCut()) + " is not a number; " + months + "\n";
  if (result == ReadResult::beyond_limit)
    return std::string("mlogbar: ") + file + ": not read past its first " + std::to_string(data_read_limit) +
           " bytes; " + months + "\n";
  if (result == ReadResult::read_error)
    return std::string("mlogbar: ") + file + ": read error (" + std::strerror(reader.error()) + "); " + months +
           "\n";
  return "";
}

}  // namespace mlogbar
