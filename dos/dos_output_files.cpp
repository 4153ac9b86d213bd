#include "dos_output_files.h"

#include "dos_error.h"
#include "dos_host_errors.h"

namespace dos {

std::optional<OutputFiles::File>& OutputFiles::slot(int number) {
  if (number < 1 || number > maxFiles) throw DosError(dos_error::badFileNumber);
  return files_[static_cast<std::size_t>(number)];
}

bool OutputFiles::isOpen(int number) const {
  return number >= 1 && number <= maxFiles && files_[static_cast<std::size_t>(number)].has_value();
}

const std::filesystem::path& OutputFiles::path(int number) const {
  if (!isOpen(number)) throw DosError(dos_error::badFileNumber);
  return files_[static_cast<std::size_t>(number)]->place;
}

void OutputFiles::open(int number, Volume& volume, const FolderPath& folder, const std::string& name,
                       std::filesystem::path place) {
  auto& file = slot(number);
  if (file) throw DosError(dos_error::fileAlreadyOpen);
  std::unique_ptr<FolderWriter> writer = volume.openForWriting(folder);
  writer->checkReplaceable(name);
  std::unique_ptr<StagedFile> staged = writer->stage(name, 0666, true);
  file = File{std::move(writer), name, std::move(place), {}, std::move(staged)};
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
    if (!file->staged) file->staged = file->folder->stage(file->name, 0666, true);
    file->staged->write(file->text.data(), file->text.size());
    file->staged->finish(nullptr);
    std::vector<std::unique_ptr<StagedFile>> staged;
    staged.push_back(std::move(file->staged));
    CommitResult result = file->folder->commit(staged);
    if (result.dosError != 0) {
      if (result.hostError != 0) throw HostError(result.dosError, result.hostError);
      throw DosError(result.dosError);
    }
  } catch (const DosError&) {
    // The part written goes at once, so a full disk is not left fuller.
    file->staged.reset();
    throw;
  }
  file.reset();
}

void OutputFiles::discardAll() {
  for (auto& file : files_) file.reset();
}

}  // namespace dos
