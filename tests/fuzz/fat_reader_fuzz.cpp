// Any bytes as a FAT medium: the boot sector, FATs and folders come from
// the input, the rest of the volume its boot sector claims is zeros. The
// engine opens it or calls it unformatted, lists every folder and reads
// every file it finds, or calls the medium broken (DosError 57), never a
// crash, a hang or a read outside the image. Then a COPY (one file staged
// ahead of its name) and an MD in place: refused with a DOS number, or
// committed without changing the image's size, and then read back as
// written.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fat_error.h"
#include "fat_file_reader.h"
#include "fat_transaction.h"
#include "fat_volume.h"
#include "fuzz_check.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using namespace dos::fat;

using mlogtest::check;

namespace {

// Only the numbers a medium can earn; anything else is a fault of ours.
int allowed(const dos::DosError& error, std::set<int> numbers) {
  check(numbers.count(error.number()) == 1);
  return error.number();
}

constexpr std::uint64_t maxImage = 8u << 20;

std::uint64_t claimedSize(const std::uint8_t* data, std::size_t size) {
  if (size < 36) return size;
  std::uint64_t sectors = data[19] | (data[20] << 8);
  if (sectors == 0) sectors = data[32] | (data[33] << 8) | (data[34] << 16) | (std::uint64_t{data[35]} << 24);
  std::uint64_t bytes = sectors * (data[11] | (data[12] << 8));
  return bytes > size && bytes <= maxImage ? bytes : size;
}

void walk(const Volume& volume) {
  std::vector<FolderPath> folders = {{}};
  std::size_t budget = 4000;  // entries; a folder tree may nest as deep as it has clusters
  while (!folders.empty() && budget > 0) {
    FolderPath folder = folders.back();
    folders.pop_back();
    std::vector<Entry> entries;
    try {
      entries = volume.list(folder);
    } catch (const dos::DosError& error) {
      allowed(error, {dos::dos_error::deviceIoError, dos::dos_error::pathNotFound});
      continue;
    }
    for (const Entry& entry : entries) {
      if (budget-- == 0) break;
      if (entry.isDotEntry()) continue;
      if (entry.isFolder()) {
        if (folder.size() < 12) {
          folders.push_back(folder);
          folders.back().push_back(entry.name);
        }
        continue;
      }
      try {
        FileReader reader = volume.openFile(folder, entry.name);
        std::uint64_t total = 0;
        char buffer[16384];
        while (std::size_t n = reader.read(buffer, sizeof buffer)) total += n;
        check(total == entry.size);
      } catch (const dos::DosError& error) {
        allowed(error, {dos::dos_error::deviceIoError});
      }
    }
  }
}

std::string readBack(const Volume& volume, const FolderPath& folder, const char* name) {
  FileReader reader = volume.openFile(folder, *dos::parseDosName(name));
  std::string content;
  char buffer[4096];
  while (std::size_t n = reader.read(buffer, sizeof buffer)) content.append(buffer, n);
  return content;
}

void writeAndReadBack(const fs::path& image) {
  std::string content(3000, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  FolderPath inFolder = {*dos::parseDosName("FZDIR")};
  OpenOptions options;
  options.writable = true;
  options.writeMode = WriteMode::inPlace;
  try {
    Volume volume(image, options);
    Transaction transaction(volume);
    // Data staged ahead of its name, another dropped, as COPY stages them.
    Transaction::StagedData staged, dropped;
    transaction.append(staged, content.data(), content.size());
    transaction.append(dropped, content.data(), 700);
    transaction.flush(staged);
    transaction.drop(dropped);
    transaction.writeFile({}, *dos::parseDosName("FUZZ.DAT"), content, {});
    transaction.makeFolder({}, *dos::parseDosName("FZDIR"), {});
    transaction.writeFile(inFolder, *dos::parseDosName("IN.DAT"), content.substr(100), {});
    transaction.place(inFolder, *dos::parseDosName("STAGED.DAT"), staged, {});
    transaction.commit();
  } catch (const dos::DosError& error) {
    allowed(error, {dos::dos_error::deviceIoError, dos::dos_error::diskFull, accessDenied});
    return;
  }
  // Committed to a volume that passed the check: it reads back as written.
  Volume volume(image);
  check(readBack(volume, {}, "FUZZ.DAT") == content);
  check(readBack(volume, inFolder, "IN.DAT") == content.substr(100));
  check(readBack(volume, inFolder, "STAGED.DAT") == content);
}

struct Image {
  mlogtest::TempFolder folder{"fat_reader_fuzz",
                              fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()};
  fs::path path = folder / "fuzz.img";
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Image image;
  std::uint64_t total = claimedSize(data, size);
  int fd = ::open(image.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  check(fd >= 0);
  check(::write(fd, data, size) == static_cast<ssize_t>(size));
  check(::ftruncate(fd, static_cast<off_t>(total)) == 0);
  ::close(fd);

  try {
    Volume volume(image.path);
    walk(volume);
  } catch (const dos::DosError& error) {
    allowed(error, {dos::dos_error::deviceIoError});
    return 0;
  }
  writeAndReadBack(image.path);
  check(fs::file_size(image.path) == total);  // nothing written past the end
  return 0;
}
