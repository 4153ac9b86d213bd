#pragma once
// A drive that is a folder of the host. A diskette drive keeps every path
// below its folder: a link that leads out of it is a name that is not
// there (beneath_open.h). C:, the host's own file system, follows links
// where they lead. folder_volume.cpp serves it on POSIX,
// folder_volume_win32.cpp on Windows.
#include <filesystem>

#include "dos_host_errors.h"
#include "volume.h"

namespace dos {

class FolderVolume : public Volume {
 public:
  enum class Links { stayInside, follow };
  // An empty root is a drive with no diskette in it.
  FolderVolume(std::filesystem::path root, Links links)
      : root_(std::move(root)), followLinks_(links == Links::follow) {}

  void checkReady() const override;
  bool isFolder(const FolderPath& folder) const override;
  std::vector<DosEntry> entries(const FolderPath& folder) const override;
  std::unique_ptr<FolderReader> openForReading(const FolderPath& folder) const override;
  // Host names are UTF-8.
  std::string hostNameFor(const std::string& dosText) const override { return hostSpellingOf(dosText); }
  std::string dosSpelling(const std::string& hostName) const override {
    return dosSpellingOf(hostName).value_or(hostName);
  }
  void makeFolder(const FolderPath& parent, const std::string& name) override;
  std::unique_ptr<FolderWriter> openForWriting(const FolderPath& folder) override;
  std::uint64_t freeBytes(const FolderPath& folder) const override;

 private:
  std::filesystem::path root_;
  bool followLinks_;
};

}  // namespace dos
