#pragma once
// Output files by number, 1-15. A file is replaced, never emptied in place:
// open creates a temporary file beside it (so a folder that cannot be
// written fails there), the lines are kept until close, which writes them
// to that temporary file and renames it over the name. Until then the old
// file stays as it was; a symbolic link, FIFO, device or socket at the name
// is never opened and is replaced by the new file, a link's target left
// alone. A failed close leaves the file open with its lines, so a retry
// writes them again; a file never closed is dropped, its old contents kept.
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "durable_replace.h"

namespace dos {

class OutputFiles {
 public:
  static constexpr int maxFiles = 15;

  OutputFiles() = default;
  ~OutputFiles() = default;  // drops what is still open
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;

  // Throw DosError; a HostError when the host refused.
  void open(int number, const std::filesystem::path& hostPath);
  void writeLine(int number, std::string_view text);
  void close(int number);
  bool isOpen(int number) const;
  // The host path of an open file.
  const std::filesystem::path& path(int number) const;
  // Every open file is dropped; their old contents stay.
  void discardAll();

 private:
  struct File {
    std::filesystem::path path;
    std::string text;
    std::unique_ptr<ReplacementFile> replacement;  // none after a failed close
  };
  std::optional<File>& slot(int number);
  std::array<std::optional<File>, maxFiles + 1> files_{};
};

}  // namespace dos
