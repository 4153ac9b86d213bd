// A backup onto a FAT disk image and a restore from it by mlogcmd's COPY
// (what a user runs) against mcopy, in the same run, alternating, on the
// same file system: 100 files of 1-8 KiB copied into the MNTDATA folder of
// a fresh 1.44 MB image (made by mkfs.fat, each rival on its own copy of
// it), and out of that image into an empty folder. Ours is durable both
// ways (the image's journal and the image are flushed; the restored files
// are flushed); mcopy flushes nothing, so it is also timed with a sync of
// what it wrote after it. Prints the medians and the ratios with their targets.
//
//   fat_bench [--dir FOLDER] [--rounds N]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_runs.h"
#include "file_helpers.h"

namespace {

namespace fs = std::filesystem;

constexpr bench::ReportFormat milliseconds{"ms", 1000, 2, 12, 10};

}  // namespace

int main(int argc, char** argv) {
  fs::path base = fs::current_path();
  int rounds = 15;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--dir" && i + 1 < argc) base = fs::absolute(argv[++i]);  // mlogcmd runs in a folder of its own
    else if (arg == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
    else {
      std::fprintf(stderr, "usage: fat_bench [--dir FOLDER] [--rounds N]\n");
      return 2;
    }
  }
  ::setenv("MTOOLS_SKIP_CHECK", "1", 1);
  ::setenv("MTOOLSRC", "/dev/null", 1);
  fs::path dir = base / ("fat_bench." + std::to_string(::getpid()));
  fs::create_directories(dir / "src");
  std::printf("in %s\n", dir.c_str());

  std::mt19937 random(42);
  std::vector<std::string> files;
  for (int i = 0; i < 100; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d.DAT", i);
    std::string content(1024 + random() % (7 * 1024 + 1), '\0');
    for (char& c : content) c = static_cast<char>(random());
    std::ofstream((dir / "src" / name), std::ios::binary) << content;
    files.push_back((dir / "src" / name).string());
  }
  fs::path pristine = dir / "pristine.img", ours = dir / "ours.img", theirs = dir / "mcopy.img";
  bench::runOrExit({"mkfs.fat", "-C", pristine.string(), "1440"});
  bench::runOrExit({"mmd", "-i", pristine.string(), "::MNTDATA"});
  ::sync();

  auto fresh = [&](const fs::path& image) {
    fs::copy_file(pristine, image, fs::copy_options::overwrite_existing);
    ::sync();
  };
  // mlogcmd runs in `dir`, where the files are in src, with the image as A:.
  auto mlogcmd = [&](const fs::path& image, const std::string& line) {
    ::setenv("MLOG_DRIVE_A", image.c_str(), 1);
    bench::runOrExit({MLOGCMD_PATH, "/C", line}, dir);
  };
  std::vector<std::string> mcopyIn = {"mcopy", "-i", theirs.string()};
  mcopyIn.insert(mcopyIn.end(), files.begin(), files.end());
  mcopyIn.push_back("::MNTDATA/");
  std::vector<bench::Rival> backup = {
      {"mlogcmd", [&] { fresh(ours); return bench::seconds([&] { mlogcmd(ours, "COPY SRC\\*.* A:\\MNTDATA"); }); }, {}},
      {"mcopy", [&] { fresh(theirs); return bench::seconds([&] { bench::runOrExit(mcopyIn); }); }, {}},
      {"mcopy+sync", [&] {
         fresh(theirs);
         return bench::seconds([&] {
           bench::runOrExit(mcopyIn);
           bench::runOrExit({"sync", theirs.string()});
         });
       }, {}},
  };
  bench::compare("backup: 100 files of 1-8 KiB onto a fresh 1.44 MB image", backup, rounds,
                 {{"mcopy", 1.5}, {"mcopy+sync", 1.3}}, milliseconds);

  // Restore from the image ours wrote, into an empty folder; mcopy's files
  // are then flushed with a sync of their file system.
  fs::path out = dir / "out";
  auto emptied = [&] {
    fs::remove_all(out);
    fs::create_directories(out);
    ::sync();
  };
  std::vector<std::string> mcopyOut = {"mcopy", "-n", "-i", ours.string(), "::MNTDATA/*", out.string()};
  std::vector<bench::Rival> restore = {
      {"mlogcmd", [&] { emptied(); return bench::seconds([&] { mlogcmd(ours, "COPY A:\\MNTDATA\\*.* OUT"); }); }, {}},
      {"mcopy", [&] { emptied(); return bench::seconds([&] { bench::runOrExit(mcopyOut); }); }, {}},
      {"mcopy+sync", [&] {
         emptied();
         return bench::seconds([&] {
           bench::runOrExit(mcopyOut);
           bench::runOrExit({"sync", "-f", out.string()});
         });
       }, {}},
  };
  bench::compare("restore: the same 100 files from the image into an empty folder", restore, rounds,
                 {{"mcopy", 1.5}, {"mcopy+sync", 1.3}}, milliseconds);

  // Each reads back what the other wrote, byte for byte.
  for (const std::string& tool : {std::string("mlogcmd"), std::string("mcopy")}) {
    emptied();
    if (tool == "mlogcmd")
      mlogcmd(theirs, "COPY A:\\MNTDATA\\*.* OUT");
    else
      bench::runOrExit(mcopyOut);
    for (const std::string& file : files)
      if (mlogtest::slurp(file) != mlogtest::slurp(out / fs::path(file).filename())) {
        std::fprintf(stderr, "%s: %s differs\n", tool.c_str(), file.c_str());
        return 1;
      }
  }
  std::printf("every file read back equal, across the two writers\n");
  fs::remove_all(dir);
  return 0;
}
