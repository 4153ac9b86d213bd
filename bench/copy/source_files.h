#pragma once
// The source files of the COPY benchmarks: `files` files F00000.DAT... of
// random sizes from `minSize` to `maxSize` bytes of random bytes, the same
// in every run, made in a fresh `src` and flushed.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace bench {

inline void makeSourceFiles(const std::filesystem::path& src, int files, std::size_t minSize, std::size_t maxSize) {
  std::filesystem::remove_all(src);
  std::filesystem::create_directories(src);
  std::mt19937 random(42);
  std::vector<char> block(1 << 20);
  for (char& b : block) b = static_cast<char>(random());
  for (int i = 0; i < files; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%05d.DAT", i);
    std::size_t size = minSize + random() % (maxSize - minSize + 1);
    std::ofstream out(src / name, std::ios::binary);
    for (std::size_t done = 0; done < size;) {
      std::size_t n = std::min(block.size(), size - done);
      out.write(block.data() + (done % 4096), static_cast<std::streamsize>(n));
      done += n;
    }
  }
  ::sync();
}

}  // namespace bench
