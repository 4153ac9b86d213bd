/*
 * Reads a batch file line by line through a buffer of up to 64 KB. nextLine takes text from the
 * buffer and calls fill when position_ lies outside it. Since position_ alone marks the place,
 * suspend can close the file between lines and the next read reopens it there.
 */
#include "batch_file.h"

#include <algorithm>
#include <string_view>

#include "critical_error.h"

namespace command {

namespace {
constexpr std::size_t readSize = 64 * 1024;
}  // namespace

void BatchFile::rewind() {
  position_ = 0;
  ended_ = false;
}

// With the buffer empty, any position lies outside it, so the next line forces a fill.
void BatchFile::suspend() {
  open_.reset();
  std::string().swap(buffer_);
  bufferStart_ = 0;
}

bool BatchFile::fill(InterpreterState& state) {
  std::string bytes;
  bool read = attempt(state, file_.drive, dos::Access::read, [&] {
    if (!open_) open_ = file_.volume->openFile(file_.folder, file_.last);
    bytes.resize(readSize);
    bytes.resize(open_->readAt(position_, bytes.data(), bytes.size()));
  });
  if (!read) {
    // Stays set, even through rewind, so later calls return nothing.
    failed_ = true;
    state.out.printLine("Batch file missing");
    return false;
  }
  buffer_ = std::move(bytes);
  bufferStart_ = position_;
  return true;
}

std::optional<std::string> BatchFile::nextLine(InterpreterState& state) {
  std::string line;
  bool any = false;
  while (!failed_ && !ended_) {
    if (position_ < bufferStart_ || position_ >= bufferStart_ + buffer_.size()) {
      if (!fill(state)) return std::nullopt;
      if (buffer_.empty()) break;
    }
    std::string_view rest = std::string_view(buffer_).substr(position_ - bufferStart_);
    std::size_t stop = rest.find_first_of(std::string_view("\n\x1a", 2));
    std::string_view piece = rest.substr(0, stop);
    // An overlong line is cut, but its rest is still consumed.
    line.append(piece.substr(0, maxStoredBatchLine - std::min(line.size(), maxStoredBatchLine)));
    any = any || !piece.empty();
    if (stop == std::string_view::npos) {
      position_ += rest.size();
      continue;
    }
    position_ += stop;
    if (rest[stop] == '\x1a') {
      ended_ = true;  // the end-of-file mark: nothing after it is read
      break;
    }
    ++position_;
    // A blank line is still a line, unlike the end of the file.
    any = true;
    break;
  }
  if (failed_ || !any) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace command
