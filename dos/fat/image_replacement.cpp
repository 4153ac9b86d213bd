#include "image_replacement.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <algorithm>
#include <vector>

#include "fat_error.h"
#include "file_content_copy.h"
#include "temporary_files.h"
#include "unique_fd.h"

namespace dos::fat {

// Every leftover of a dead process in the image's folder, not only the
// image's: whoever made it is gone, and the temporary files of living
// processes (another COPY's) are kept, as on the host drives.
void ImageReplacement::removeStaleCopies(const Medium& image) {
  UniqueFd folder(::open(image.path().parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) sweepLeftoverTemporaryFiles(folder.get());
}

std::unique_ptr<ImageReplacement> ImageReplacement::beside(Medium& image, const Ranges& kept) {
  std::unique_ptr<ReplacementFile> file;
  try {
    file = std::make_unique<ReplacementFile>(image.path());
  } catch (const std::system_error& error) {
    int e = error.code().value();
    if (e == EACCES || e == EPERM || e == EROFS) return nullptr;
    throwHostError(e, true, "create image copy");
  }
  std::unique_ptr<ImageReplacement> replacement(new ImageReplacement(image, std::move(file)));
  replacement->copyContent(kept);
  return replacement;
}

ImageReplacement::ImageReplacement(Medium& image, std::unique_ptr<ReplacementFile> file)
    : image_(image), file_(std::move(file)) {}

void ImageReplacement::copyContent(const Ranges& kept) {
  image_.beforeWrite();
  int in = image_.fd(), out = file_->fd();
  // Root writing someone's image leaves it theirs; others keep what they may.
  if (struct stat st {}; ::fstat(in, &st) == 0 && ::fchown(out, st.st_uid, st.st_gid) != 0) {
  }
  if (::ioctl(out, FICLONE, in) == 0) {
    cloned_ = true;
    return;
  }
  // Of the kept ranges only the data: the image's holes stay holes.
  std::uint64_t size = image_.size();
  for (auto [from, to] : kept) {
    DescriptorCopy copy = copyDescriptorRangeKeepingHoles(in, out, from, std::min(to, size), HoleSearchFailure::copiesTheRest);
    if (copy.error != 0) throwHostError(copy.error, true, "copy image");
    if (copy.sourceEnded) throwCorrupt("image is shorter than it was");
  }
  if (::ftruncate(out, static_cast<off_t>(size)) != 0) throwHostError(errno, true, "copy image");
}

void ImageReplacement::writeCopy(std::uint64_t offset, const void* data, std::size_t size) {
  writeAllAt(file_->fd(), offset, data, size);
}

void ImageReplacement::commit() {
  writeGathered();
  putInPlace(image_, *file_, "replace image");
}

void putInPlace(const Medium& image, ReplacementFile& file, const char* what) {
  try {
    image.beforeWrite();
    file.sync();
    image.beforeWrite();
    file.commit();
    image.beforeWrite();
    syncFolder(image.path().parent_path());
  } catch (const std::system_error& error) {
    throwHostError(error.code().value(), true, what);
  }
}

}  // namespace dos::fat
