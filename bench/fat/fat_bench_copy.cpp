// The FAT engine as a program, for the benchmark to run side by side with
// mcopy (both pay for starting a process):
//   fat_bench_copy in IMAGE FOLDER FILE...  copies the host files into the
//     image's FOLDER in one transaction, durably (the image is replaced)
//   fat_bench_copy out IMAGE FOLDER DEST    copies every file of the
//     image's FOLDER into the host folder DEST
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "fat_file_reader.h"
#include "fat_transaction.h"
#include "fat_volume.h"

namespace {

using namespace dos::fat;

int copyIn(const char* image, const char* folder, int count, char** files) {
  Volume volume(image, [] {
    OpenOptions options;
    options.writable = true;
    return options;
  }());
  FolderPath path = {*dos::parseDosName(folder)};
  Transaction transaction(volume);
  for (int i = 0; i < count; ++i) {
    int fd = ::open(files[i], O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) return 1;
    auto name = dos::dosNameOf(std::filesystem::path(files[i]).filename().string());
    if (!name) return 1;
    transaction.writeFile(path, *name, static_cast<std::uint64_t>(st.st_size), [fd](char* buffer, std::size_t size) {
      ssize_t n = ::read(fd, buffer, size);
      return n > 0 ? static_cast<std::size_t>(n) : 0;
    }, dosTimestamp(st.st_mtime));
    ::close(fd);
  }
  transaction.commit();
  return 0;
}

int copyOut(const char* image, const char* folder, const std::string& dest) {
  Volume volume(image);
  FolderPath path = {*dos::parseDosName(folder)};
  std::vector<char> buffer(64 << 10);
  for (const Entry& entry : volume.list(path)) {
    if (entry.isFolder()) continue;
    FileReader reader = volume.openFile(path, entry.name);
    std::string name = entry.name.ext.empty() ? entry.name.base : entry.name.base + "." + entry.name.ext;
    int fd = ::open((dest + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return 1;
    while (std::size_t n = reader.read(buffer.data(), buffer.size()))
      if (::write(fd, buffer.data(), n) != static_cast<ssize_t>(n)) return 1;
    ::close(fd);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc >= 4 && std::strcmp(argv[1], "in") == 0) return copyIn(argv[2], argv[3], argc - 4, argv + 4);
    if (argc == 5 && std::strcmp(argv[1], "out") == 0) return copyOut(argv[2], argv[3], argv[4]);
  } catch (const dos::DosError& error) {
    std::fprintf(stderr, "fat_bench_copy: DOS error %d: %s\n", error.number(), error.what());
    return 1;
  }
  std::fprintf(stderr, "usage: fat_bench_copy in IMAGE FOLDER FILE... | out IMAGE FOLDER DEST\n");
  return 2;
}
