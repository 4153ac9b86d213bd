#pragma once
// A drive that is a FAT medium: a disk image file or a block device, read
// and written through the FAT engine without mounting it. Names are the
// 8.3 names of the directory (a file with a long name is seen by its short
// one); hidden, system and volume-label entries are not seen; a read-only
// file is "access denied" to writes. Each check that the drive is ready
// looks at the medium anew, as DOS does when a diskette may have been
// changed. The engine serves one call at a time, so every call here takes
// the medium's lock.
#include <filesystem>
#include <memory>

#include "volume.h"

namespace dos {

struct MediumState;

class MediumVolume : public Volume {
 public:
  explicit MediumVolume(std::filesystem::path medium);
  ~MediumVolume() override;

  void checkReady() const override;
  bool isFolder(const FolderPath& folder) const override;
  std::vector<DosEntry> entries(const FolderPath& folder) const override;
  std::unique_ptr<FolderReader> openForReading(const FolderPath& folder) const override;
  void makeFolder(const FolderPath& parent, const std::string& name) override;
  std::unique_ptr<FolderWriter> openForWriting(const FolderPath& folder) override;
  std::uint64_t freeBytes(const FolderPath& folder) const override;

 private:
  std::shared_ptr<MediumState> state_;
};

}  // namespace dos
