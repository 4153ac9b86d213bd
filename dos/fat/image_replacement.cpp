#include "image_replacement.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <algorithm>
#include <vector>

#include "fat_error.h"
#include "file_content_copy.h"

namespace dos::fat {

namespace {

// At most so many bytes wait to be written together.
constexpr std::size_t maxGathered = 1 << 20;

}  // namespace

void ImageReplacement::removeStaleCopies(const Medium& image) {
  // ReplacementFile names its file "." + name + ".mlog-" + pid + "-" + n.
  std::string prefix = "." + image.path().filename().string() + ".mlog-";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(image.path().parent_path(), error)) {
    std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    char* end = nullptr;
    long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
    // Only a dead writer's: a host COPY of a file of that name has its own.
    if (pid > 0 && *end == '-' && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
      ::unlink(entry.path().c_str());
  }
}

std::unique_ptr<ImageReplacement> ImageReplacement::beside(const Medium& image, const Ranges& kept) {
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

ImageReplacement::ImageReplacement(const Medium& image, std::unique_ptr<ReplacementFile> file)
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

void ImageReplacement::write(std::uint64_t offset, const void* data, std::size_t size) {
  if (offset > image_.size() || size > image_.size() - offset) throwCorrupt("write outside the image");
  // Files staged one after the other lie one after the other: what follows
  // on is gathered into one write.
  if (!gathered_.empty() && offset != gatheredAt_ + gathered_.size()) writeGathered();
  if (gathered_.empty()) gatheredAt_ = offset;
  const char* bytes = static_cast<const char*>(data);
  gathered_.insert(gathered_.end(), bytes, bytes + size);
  if (gathered_.size() >= maxGathered) writeGathered();
}

void ImageReplacement::writeGathered() {
  if (gathered_.empty()) return;
  image_.beforeWrite();
  writeAllAt(file_->fd(), gatheredAt_, gathered_.data(), gathered_.size());
  gathered_.clear();
}

void ImageReplacement::commit() {
  writeGathered();
  try {
    image_.beforeWrite();
    file_->sync();
    image_.beforeWrite();
    file_->commit();
    image_.beforeWrite();
    syncFolder(image_.path().parent_path());
  } catch (const std::system_error& error) {
    throwHostError(error.code().value(), true, "replace image");
  }
}

}  // namespace dos::fat
