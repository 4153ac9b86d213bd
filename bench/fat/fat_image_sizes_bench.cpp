// A small backup onto FAT images of every size and fill: three files of
// 3 KiB copied by mlogcmd's COPY into MNTDATA, side by side with mcopy and
// with mcopy followed by a flush of the image, in the same run, on images
// from 1.44 MB to 4 GB FAT32 filled from 10% to 90%; then their restore
// into an empty folder, beside mcopy out of the image and mcopy followed
// by a flush of the folder's file system. The images are sparse (their
// fill is holes), so the run needs little disk. Besides the medians of the
// times, the bytes each rival's process wrote (its block output as the
// kernel counts it), with their ratio to mcopy's.
//
//   fat_image_sizes_bench [--dir FOLDER] [--rounds N]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_runs.h"
#include "sparse_fat_image.h"

namespace {

namespace fs = std::filesystem;

constexpr bench::ReportFormat milliseconds{"ms", 1000, 2, 12, 10};

struct Size {
  const char* name;
  unsigned kib;
  std::vector<std::string> format;  // mkfs.fat's options
  double fill;
};

// Bytes written to storage by the children waited for so far.
double childBytesWritten() {
  rusage usage {};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_oublock) * 512;
}

// A step on the image, under a file-size limit that lets the image be
// written to its end (it is sparse: the limit, not the disk, is at stake).
void runOnImage(const std::vector<std::string>& argv, std::uint64_t imageBytes, const fs::path& folder = ".",
                const std::vector<std::string>& env = {}) {
  bench::RunOptions options;
  options.folder = folder;
  options.env = env;
  options.fileSizeLimit = imageBytes + (64u << 20);
  if (!bench::runProgram(argv, options).succeeded()) bench::fail(argv.front() + " failed");
}

}  // namespace

int main(int argc, char** argv) {
  fs::path base = fs::current_path();
  int rounds = 7;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--dir" && i + 1 < argc) base = fs::absolute(argv[++i]);
    else if (arg == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
    else {
      std::fprintf(stderr, "usage: fat_image_sizes_bench [--dir FOLDER] [--rounds N]\n");
      return 2;
    }
  }
  ::setenv("MTOOLS_SKIP_CHECK", "1", 1);
  ::setenv("MTOOLSRC", "/dev/null", 1);
  fs::path dir = base / ("fat_image_sizes_bench." + std::to_string(::getpid()));
  fs::create_directories(dir / "src");
  std::printf("in %s\n", dir.c_str());
  std::vector<std::string> files;
  for (int i = 0; i < 3; ++i) {
    std::string name = "F" + std::to_string(i) + ".DAT";
    std::ofstream(dir / "src" / name, std::ios::binary) << std::string(3072, static_cast<char>('a' + i));
    files.push_back((dir / "src" / name).string());
  }

  const std::vector<Size> sizes = {
      {"1.44 MB, 90%", 1440, {}, 0.90},
      {"FAT16 32 MB, 88%", 32768, {"-F", "16"}, 0.88},
      {"FAT32 2 GB, 50%", 2u << 20, {"-F", "32"}, 0.50},
      {"FAT32 2 GB, 90%", 2u << 20, {"-F", "32"}, 0.90},
      {"FAT32 4 GB, 10%", 4u << 20, {"-F", "32"}, 0.10},
      {"FAT32 4 GB, 90%", 4u << 20, {"-F", "32"}, 0.90},
  };
  for (const Size& size : sizes) {
    fs::path pristine = dir / "pristine.img", ours = dir / "ours.img", theirs = dir / "mcopy.img";
    std::vector<std::string> format = {"mkfs.fat", "--invariant", "-C"};
    format.insert(format.end(), size.format.begin(), size.format.end());
    format.insert(format.end(), {pristine.string(), std::to_string(size.kib)});
    const std::uint64_t bytes = std::uint64_t{size.kib} << 10;
    fs::remove(pristine);
    runOnImage(format, bytes);
    bench::fillSparsely(pristine, size.fill);
    runOnImage({"mmd", "-i", pristine.string(), "::MNTDATA"}, bytes);

    auto fresh = [&](const fs::path& image) {
      bench::copySparse(pristine, image);
      ::sync();
    };
    std::vector<std::string> mcopyIn = {"mcopy", "-i", theirs.string()};
    mcopyIn.insert(mcopyIn.end(), files.begin(), files.end());
    mcopyIn.push_back("::MNTDATA/");
    // Each rival's bytes, one figure a round.
    std::vector<double> oursBytes, mcopyBytes, mcopySyncBytes;
    auto counted = [](std::vector<double>& figures, const std::function<void()>& work) {
      double before = childBytesWritten();
      double seconds = bench::seconds(work);
      figures.push_back(childBytesWritten() - before);
      return seconds;
    };
    std::vector<bench::Rival> rivals = {
        {"mlogcmd", [&] {
           fresh(ours);
           return counted(oursBytes, [&] {
             runOnImage({MLOGCMD_PATH, "/C", "COPY SRC\\*.* A:\\MNTDATA"}, bytes, dir, {"MLOG_DRIVE_A=" + ours.string()});
           });
         }, {}},
        {"mcopy", [&] { fresh(theirs); return counted(mcopyBytes, [&] { runOnImage(mcopyIn, bytes); }); }, {}},
        {"mcopy+sync", [&] {
           fresh(theirs);
           return counted(mcopySyncBytes, [&] {
             runOnImage(mcopyIn, bytes);
             runOnImage({"sync", theirs.string()}, bytes);
           });
         }, {}},
    };
    std::string title = std::string("backup of 3 files of 3 KiB onto ") + size.name;
    bench::compare(title.c_str(), rivals, rounds, {{"mcopy+sync", 1.5}, {"mcopy", 0}}, milliseconds);
    double mine = bench::median(oursBytes), mcopy = bench::median(mcopyBytes);
    std::printf("  bytes written: mlogcmd %.0f, mcopy %.0f, mcopy+sync %.0f; mlogcmd / mcopy %.2fx  (target <= 4.00x) %s\n",
                mine, mcopy, bench::median(mcopySyncBytes), mine / std::max(mcopy, 1.0),
                mine <= 4 * std::max(mcopy, 1.0) ? "met" : "NOT MET");
    std::fflush(stdout);

    // The files back from the image our last round wrote.
    const fs::path out = dir / "out";
    auto emptied = [&] {
      fs::remove_all(out);
      fs::create_directories(out);
      ::sync();
    };
    const std::vector<std::string> mcopyOut = {"mcopy", "-n", "-i", ours.string(), "::MNTDATA/*", out.string()};
    std::vector<bench::Rival> restore = {
        {"mlogcmd", [&] {
           emptied();
           return bench::seconds([&] {
             runOnImage({MLOGCMD_PATH, "/C", "COPY A:\\MNTDATA\\*.* OUT"}, bytes, dir, {"MLOG_DRIVE_A=" + ours.string()});
           });
         }, {}},
        {"mcopy", [&] { emptied(); return bench::seconds([&] { runOnImage(mcopyOut, bytes); }); }, {}},
        {"mcopy+sync", [&] {
           emptied();
           return bench::seconds([&] {
             runOnImage(mcopyOut, bytes);
             runOnImage({"sync", "-f", out.string()}, bytes);
           });
         }, {}},
    };
    title = std::string("restore of the 3 files from ") + size.name;
    bench::compare(title.c_str(), restore, rounds, {{"mcopy+sync", 1.5}, {"mcopy", 0}}, milliseconds);
    std::fflush(stdout);
    fs::remove_all(out);
    fs::remove(pristine);
    fs::remove(ours);
    fs::remove(theirs);
  }
  fs::remove_all(dir);
  return 0;
}
