#pragma once
// Output files by number, 1-15. Open creates or empties the file at once;
// the lines are kept until close, which writes them beside the file and
// renames them over it, so a failed or interrupted write never leaves a
// torn file. A failed close leaves the file open with its lines, so a
// retry writes them again.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace dos {

class OutputFiles {
 public:
  static constexpr int maxFiles = 15;

  OutputFiles() = default;
  ~OutputFiles();  // writes what is still open, quietly
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;

  // Throw DosError.
  void open(int number, const std::filesystem::path& hostPath);
  void writeLine(int number, std::string_view text);
  void close(int number);
  bool isOpen(int number) const;

 private:
  struct File {
    std::filesystem::path path;
    std::string text;
  };
  std::optional<File>& slot(int number);
  std::array<std::optional<File>, maxFiles + 1> files_{};
};

}  // namespace dos
