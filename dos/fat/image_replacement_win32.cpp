// The changed copy of an image on Windows: a hidden file beside it, named
// as on POSIX (".NAME.mlog-PID-N") and in the registry of temporary files, the kept ranges copied into it, flushed
// (FlushFileBuffers) and moved over the image with MoveFileExW's
// MOVEFILE_WRITE_THROUGH, which returns once the move is on the disk.
// Windows renames nothing over a file that is open (wine neither), so the
// image's handle is closed just before; the copy holds the writer's lock
// meanwhile and takes it along under the image's name, so a writer who
// opened the old image in between makes the move fail (the old image
// stays whole) rather than lose his changes to it.
#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fat_error.h"
#include "image_replacement.h"

namespace dos::fat {

namespace {

[[noreturn]] void throwLastError(const char* what) { throwWindowsMediumError(::GetLastError(), true, what); }

}  // namespace

void ImageReplacement::removeStaleCopies(const Medium& image) {
  sweepLeftoverTemporaryFiles(image.path().parent_path());
}

std::unique_ptr<ImageReplacement> ImageReplacement::beside(Medium& image, const Ranges& kept) {
  std::filesystem::path copy;
  std::unique_ptr<TemporaryFileEntry> registered;
  // FILE_SHARE_DELETE too: the copy is moved while it is open.
  UniqueHandle file = createTemporaryBeside(image.path(), FILE_SHARE_READ, copy, registered);
  if (!file.valid()) {
    DWORD code = ::GetLastError();
    if (code == ERROR_ACCESS_DENIED || code == ERROR_WRITE_PROTECT) return nullptr;  // write in place
    throwWindowsMediumError(code, true, "create image copy");
  }
  if (!lockForWriting(file.get())) throwLastError("create image copy");
  std::unique_ptr<ImageReplacement> replacement(new ImageReplacement(image, std::move(copy), std::move(file)));
  replacement->registered_ = std::move(registered);
  replacement->copyContent(kept);
  return replacement;
}

ImageReplacement::ImageReplacement(Medium& image, std::filesystem::path copy, UniqueHandle file)
    : image_(image), copyPath_(std::move(copy)), file_(std::move(file)) {}

ImageReplacement::~ImageReplacement() {
  if (committed_) return;
  file_.reset();
  ::DeleteFileW(copyPath_.c_str());
  registered_.reset();  // after the file is gone, so the registry never misses it
}

void ImageReplacement::copyContent(const Ranges& kept) {
  image_.beforeWrite();
  // Sparse where the file system can: what is not copied stays a hole and
  // reads as zeros, as a hole of the image does.
  DWORD returned = 0;
  ::DeviceIoControl(file_.get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
  LARGE_INTEGER size{};
  size.QuadPart = static_cast<LONGLONG>(image_.size());
  if (!::SetFilePointerEx(file_.get(), size, nullptr, FILE_BEGIN) || !::SetEndOfFile(file_.get()))
    throwLastError("copy image");
  std::vector<char> buffer(1 << 20);
  for (auto [from, to] : kept) {
    for (std::uint64_t at = from; at < std::min(to, image_.size());) {
      std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), std::min(to, image_.size()) - at));
      image_.read(at, buffer.data(), n);
      writeAllAt(file_.get(), at, buffer.data(), n);
      at += n;
    }
  }
}

void ImageReplacement::writeCopy(std::uint64_t offset, const void* data, std::size_t size) {
  writeAllAt(file_.get(), offset, data, size);
}

void ImageReplacement::commit() {
  writeGathered();
  image_.beforeWrite();
  if (!::FlushFileBuffers(file_.get())) throwLastError("replace image");
  image_.beforeWrite();
  // The copy takes the image's attributes (not hidden, unless the image was).
  DWORD attributes = ::GetFileAttributesW(image_.path().c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) ::SetFileAttributesW(copyPath_.c_str(), attributes & ~FILE_ATTRIBUTE_DIRECTORY);
  image_.close();
  if (!::MoveFileExW(copyPath_.c_str(), image_.path().c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    throwLastError("replace image");
  committed_ = true;
  registered_.reset();
  file_.reset();  // and its lock: the volume opens the new image anew
}

}  // namespace dos::fat
