// The writes into an image's copy, gathered where they follow on from each
// other: the same on every host.
#include "fat_error.h"
#include "image_replacement.h"

namespace dos::fat {

namespace {

// At most so many bytes wait to be written together.
constexpr std::size_t maxGathered = 1 << 20;

}  // namespace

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
  writeCopy(gatheredAt_, gathered_.data(), gathered_.size());
  gathered_.clear();
}

}  // namespace dos::fat
