#pragma once
// Output files by number, 1-15. Open creates or empties the file at once;
// the lines are kept until close, which writes them beside the file and
// puts them in its place, so a failed or interrupted write never leaves a
// torn file. A failed close leaves the file open with its lines, so a
// retry writes them again.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "volume.h"

namespace dos {

class OutputFiles {
 public:
  static constexpr int maxFiles = 15;

  OutputFiles() = default;
  ~OutputFiles();  // writes what is still open, quietly
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;

  // The file `name` in `folder` of the volume, which must outlive it.
  // Throw DosError.
  void open(int number, Volume& volume, const FolderPath& folder, const std::string& name);
  void writeLine(int number, std::string_view text);
  void close(int number);
  bool isOpen(int number) const;

 private:
  struct File {
    Volume* volume;
    FolderPath folder;
    std::string name;
    std::string text;
  };
  std::optional<File>& slot(int number);
  std::array<std::optional<File>, maxFiles + 1> files_{};
};

}  // namespace dos
