#include "dos_output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "dos_error.h"
#include "dos_host_errors.h"

namespace dos {

namespace {

[[noreturn]] void throwWriteError(int error) {
  throw HostError(dosErrorOpeningFile(error, Access::write), error);
}

// What open can tell before anything is written: a folder at the name
// (75), or a file there that cannot be written (70). Anything else that is
// not a regular file is no file of ours and is replaced at close.
void checkTarget(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return;  // a new file; the temporary file finds a missing folder
    throwWriteError(errno);
  }
  if (S_ISDIR(st.st_mode)) throwWriteError(EISDIR);
  if (S_ISREG(st.st_mode) && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
    throwWriteError(errno);
}

std::unique_ptr<ReplacementFile> replacementFor(const std::filesystem::path& path) {
  try {
    return std::make_unique<ReplacementFile>(path);
  } catch (const std::system_error& error) {
    throwWriteError(error.code().value());
  }
}

}  // namespace

std::optional<OutputFiles::File>& OutputFiles::slot(int number) {
  if (number < 1 || number > maxFiles) throw DosError(dos_error::badFileNumber);
  return files_[static_cast<std::size_t>(number)];
}

bool OutputFiles::isOpen(int number) const {
  return number >= 1 && number <= maxFiles && files_[static_cast<std::size_t>(number)].has_value();
}

const std::filesystem::path& OutputFiles::path(int number) const {
  if (!isOpen(number)) throw DosError(dos_error::badFileNumber);
  return files_[static_cast<std::size_t>(number)]->path;
}

void OutputFiles::open(int number, const std::filesystem::path& hostPath) {
  auto& file = slot(number);
  if (file) throw DosError(dos_error::fileAlreadyOpen);
  checkTarget(hostPath);
  file = File{hostPath, {}, replacementFor(hostPath)};
}

void OutputFiles::writeLine(int number, std::string_view text) {
  auto& file = slot(number);
  if (!file) throw DosError(dos_error::badFileNumber);
  file->text += text;
  file->text += "\r\n";
}

void OutputFiles::close(int number) {
  auto& file = slot(number);
  if (!file) return;
  if (!file->replacement) file->replacement = replacementFor(file->path);
  try {
    file->replacement->writeAll(file->text.data(), file->text.size());
    file->replacement->sync();
    file->replacement->commit();
  } catch (const std::system_error& error) {
    // The part written goes at once, so a full disk is not left fuller.
    file->replacement.reset();
    throwWriteError(error.code().value());
  }
  file.reset();
}

void OutputFiles::discardAll() {
  for (auto& file : files_) file.reset();
}

}  // namespace dos
