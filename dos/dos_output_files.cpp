#include "dos_output_files.h"

#include "dos_error.h"

namespace dos {

namespace {
void writeWhole(const auto& file) {
  std::unique_ptr<FolderWriter> writer = file.volume->openForWriting(file.folder);
  std::vector<std::unique_ptr<StagedFile>> staged;
  staged.push_back(writer->stage(file.name, 0666));
  staged.back()->write(file.text.data(), file.text.size());
  staged.back()->finish(nullptr);
  if (CommitResult result = writer->commit(staged); result.dosError != 0) throw DosError(result.dosError);
}
}  // namespace

OutputFiles::~OutputFiles() {
  for (auto& file : files_) {
    if (!file) continue;
    try {
      writeWhole(*file);
    } catch (const DosError&) {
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

void OutputFiles::open(int number, Volume& volume, const FolderPath& folder, const std::string& name) {
  auto& file = slot(number);
  if (file) throw DosError(dos_error::fileAlreadyOpen);
  volume.openForWriting(folder)->empty(name);
  file = File{&volume, folder, name, {}};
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
  writeWhole(*file);
  file.reset();
}

}  // namespace dos
