#include "dos_output_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>

#include "dos_error.h"
#include "dos_host_errors.h"
#include "durable_replace.h"

namespace dos {

namespace {
int writeErrorNumber(int error) {
  return error == ENOENT ? dos_error::pathNotFound : dosErrorFromErrno(error, Access::write);
}

void writeWhole(const std::filesystem::path& path, const std::string& text) {
  ReplacementFile file(path);
  file.writeAll(text.data(), text.size());
  file.sync();
  file.commit();
}
}  // namespace

OutputFiles::~OutputFiles() {
  for (auto& file : files_) {
    if (!file) continue;
    try {
      writeWhole(file->path, file->text);
    } catch (const std::system_error&) {
      // The program is ending; the file keeps what open left in it.
    }
  }
}

std::optional<OutputFiles::File>& OutputFiles::slot(int number) {
  if (number < 1 || number > maxFiles) throw DosError(dos_error::badFileNumber);
  return files_[static_cast<std::size_t>(number)];
}

bool OutputFiles::isOpen(int number) const {
  return number >= 1 && number <= maxFiles && files_[static_cast<std::size_t>(number)].has_value();
}

void OutputFiles::open(int number, const std::filesystem::path& hostPath) {
  auto& file = slot(number);
  if (file) throw DosError(dos_error::fileAlreadyOpen);
  int fd = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw DosError(writeErrorNumber(errno));
  ::close(fd);
  file = File{hostPath, {}};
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
  try {
    writeWhole(file->path, file->text);
  } catch (const std::system_error& error) {
    throw DosError(writeErrorNumber(error.code().value()));
  }
  file.reset();
}

}  // namespace dos
