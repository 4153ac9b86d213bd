/*
 * Splits COPY's words into sources, an optional target and switches. Each blank-separated word is
 * first cut into pieces, and one pass then sorts them while carrying the current mode forward and
 * remembering the last name. Parsing stops at the first bad switch or surplus name, with `error`
 * set.
 */
#include "copy_arguments.h"

#include "batch_arguments.h"

namespace command {

namespace {

// A word cut where a switch ("/X") or a "+" begins.
std::vector<std::string> pieces(const std::string& word) {
  std::vector<std::string> out;
  std::string piece;
  for (char c : word) {
    // "A/B+C" becomes "A", "/B", "+", "C": a "+" is always a piece of its own.
    if ((c == '/' || c == '+') && !piece.empty()) out.push_back(std::move(piece)), piece.clear();
    piece += c;
    if (c == '+') out.push_back(std::move(piece)), piece.clear();
  }
  if (!piece.empty()) out.push_back(std::move(piece));
  return out;
}

}  // namespace

CopyArguments parseCopyArguments(std::string_view rest) {
  CopyArguments args;
  CopyMode mode = CopyMode::unset;
  // The name a switch applies to; an index, as the sources grow.
  std::optional<std::size_t> lastSource;
  bool joinNext = false;
  auto lastName = [&]() -> CopyName* {
    if (args.target) return &*args.target;
    return lastSource ? &args.sources[*lastSource] : nullptr;
  };
  for (const std::string& word : splitWords(rest)) {
    for (std::string& piece : pieces(word)) {
      if (piece == "+") {
        joinNext = true;
      } else if (piece.front() == '/') {
        // Clearing bit 0x20 takes either case; a switch that is not exactly one letter long gives
        // 0 and is refused.
        char letter = piece.size() == 2 ? static_cast<char>(piece[1] & ~0x20) : 0;
        if (letter == 'V') continue;  // verify: every write is flushed and its errors told anyway
        if (letter != 'A' && letter != 'B') {
          args.error = "Invalid switch - " + piece;
          return args;
        }
        mode = letter == 'A' ? CopyMode::text : CopyMode::binary;
        // In "A/B+C D/A", /B marks A and is inherited by C and D, then /A changes D alone.
        if (CopyName* name = lastName()) name->mode = mode;
      } else if (args.sources.empty() || joinNext) {
        args.sources.push_back({std::move(piece), mode});
        lastSource = args.sources.size() - 1;
        joinNext = false;
      } else if (!args.target) {
        args.target = CopyName{std::move(piece), mode};
      } else {
        args.error = "Too many parameters";
        return args;
      }
    }
  }
  if (args.sources.empty()) args.error = "Required parameter missing";
  return args;
}

}  // namespace command
