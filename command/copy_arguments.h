#pragma once
// The words of COPY: sources joined by "+", an optional target, and the
// switches /A (text: up to the first Ctrl-Z, and a Ctrl-Z added to the
// target) and /B (binary). As in DOS, a switch applies to the name before
// it and to those after it, up to the next switch; a switch may follow a
// name directly ("LOG.DAT/V"). /V changes nothing here; any other switch
// makes no COPY.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace command {

enum class CopyMode { unset, text, binary };

struct CopyName {
  std::string text;
  CopyMode mode = CopyMode::unset;
};

struct CopyArguments {
  std::vector<CopyName> sources;  // more than one: joined into one target
  std::optional<CopyName> target;
  std::string error;  // the message when the words make no COPY
};

CopyArguments parseCopyArguments(std::string_view rest);

}  // namespace command
