#pragma once
// Output files by number, 1-15. A file is replaced, never emptied in place:
// open stages the new file beside the name (so a folder that cannot be
// written fails there), the lines are kept until close, which writes them
// and puts the new file in place of the name. Until then the old file stays
// as it was; a symbolic link, FIFO, device or socket at the name is never
// opened and is replaced by the new file, a link's target left alone. A
// failed close leaves the file open with its lines, so a retry writes them
// again; a file never closed is dropped, its old contents kept.
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "volume.h"

namespace dos {

class OutputFiles {
 public:
  static constexpr int maxFiles = 15;

  OutputFiles() = default;
  ~OutputFiles() = default;  // drops what is still open
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;

  // The file `name` in `folder` of the volume; `place` is where it is, as
  // messages name it. Throw DosError; a HostError when the host refused.
  void open(int number, Volume& volume, const FolderPath& folder, const std::string& name,
            std::filesystem::path place);
  void writeLine(int number, std::string_view text);
  void close(int number);
  bool isOpen(int number) const;
  // Where an open file is, as given to open().
  const std::filesystem::path& path(int number) const;
  // Every open file is dropped; their old contents stay.
  void discardAll();

 private:
  struct File {
    std::unique_ptr<FolderWriter> folder;
    std::string name;
    std::filesystem::path place;
    std::string text;
    std::unique_ptr<StagedFile> staged;  // none after a failed close
  };
  std::optional<File>& slot(int number);
  std::array<std::optional<File>, maxFiles + 1> files_{};
};

}  // namespace dos
