/*
 * Opens a part's file and passes its content to a sink, so the same reading serves a staged file
 * and a device.
 */
#include "copy_content.h"

#include <vector>

#include "file_content_copy.h"

namespace command {

std::unique_ptr<dos::ReadFile> openPart(const CopyPart& part) {
  if (!part.folder) return nullptr;
  return part.folder->openFile(part.hostName);
}

void readPart(const CopyPart& part, dos::ReadFile* file, const std::function<void(std::string_view)>& sink) {
  if (!file) {
    if (!part.text.empty()) sink(part.text);
    return;
  }
  std::vector<char> buffer(1 << 16);
  for (std::uint64_t offset = 0;;) {
    std::size_t n;
    try {
      n = file->readAt(offset, buffer.data(), buffer.size());
    } catch (const dos::DosError& error) {
      // The change of type lets callers tell a read failure from a DosError of the sink, which is
      // called outside this try.
      throw dos::SourceReadFailure(error.number());
    }
    if (n == 0) return;
    std::string_view piece(buffer.data(), n);
    std::size_t end = part.textMode ? piece.find('\x1a') : std::string_view::npos;
    // With no Ctrl-Z `end` is npos and the whole piece goes; "AB\x1aCD" gives "AB".
    sink(piece.substr(0, end));
    if (end != std::string_view::npos) return;
    offset += n;
  }
}

}  // namespace command
