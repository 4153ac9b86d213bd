#include "batch_file.h"

#include "critical_error.h"

namespace command {

namespace {
std::string readWhole(const dos::Located& file) {
  std::unique_ptr<dos::ReadFile> in = file.volume->openFile(file.folder, file.last);
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = in->readAt(text.size(), buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  return text;
}
}  // namespace

std::vector<std::string> splitBatchLines(std::string_view text) {
  text = text.substr(0, text.find('\x1a'));  // the end-of-file mark ends it
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

std::optional<std::vector<std::string>> readBatchLines(InterpreterState& state, const dos::Located& file) {
  std::string text;
  if (attempt(state, file.drive, dos::Access::read, [&] { text = readWhole(file); })) return splitBatchLines(text);
  state.out.printLine("Batch file missing");
  return std::nullopt;
}

}  // namespace command
