// COPY of mlogcmd against cp, in the same run, alternating, on the same
// file system: 2,000 files of 1-8 KiB against a plain cp and against cp
// followed by a sync of the copied files, and 20 files of 50 MiB against
// cp and sync. Prints the medians and the ratios with their targets.
//
//   copy_bench [--dir FOLDER] [--rounds N] [--big | --no-big]
//
// The big case needs about 3.2 GB free; without --big or --no-big it runs
// only when the folder has that much.
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_runs.h"
#include "source_files.h"

namespace {

namespace fs = std::filesystem;

struct Case {
  std::string name;
  int files;
  std::size_t minSize, maxSize;
};

void makeSources(const fs::path& src, const Case& c) { bench::makeSourceFiles(src, c.files, c.minSize, c.maxSize); }

// One timed copy into a fresh, empty target folder.
double timed(const fs::path& dir, const std::string& rival, const std::vector<std::string>& names) {
  fs::path dst = dir / "dst";
  fs::remove_all(dst);
  fs::create_directories(dst);
  ::sync();
  std::vector<std::string> cp = {"cp", "--"};
  for (const auto& n : names) cp.push_back("src/" + n);
  cp.push_back("dst");
  std::vector<std::string> sync = {"sync", "--"};
  for (const auto& n : names) sync.push_back("dst/" + n);

  return bench::seconds([&] {
    if (rival == "mlogcmd") {
      bench::runOrExit({MLOGCMD_PATH, "/C", "copy", "src\\*.*", "dst"}, dir);
    } else {
      bench::runOrExit(cp, dir);
      if (rival == "cp+sync") bench::runOrExit(sync, dir);
    }
  });
}

void runCase(const fs::path& dir, const Case& c, int rounds,
             const std::vector<std::pair<std::string, double>>& targets) {
  makeSources(dir / "src", c);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir / "src")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());

  std::vector<bench::Rival> rivals;
  for (std::string rival : {"mlogcmd", "cp", "cp+sync"})
    rivals.push_back({rival, [&dir, &names, rival] { return timed(dir, rival, names); }});
  bench::compare(c.name.c_str(), rivals, rounds, targets, {"s", 1, 3, 8, 8});
  fs::remove_all(dir / "dst");
  fs::remove_all(dir / "src");
}

}  // namespace

int main(int argc, char** argv) {
  fs::path base = fs::current_path();
  int rounds = 5;
  int big = -1;  // decide by free space
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--dir" && i + 1 < argc) base = argv[++i];
    else if (arg == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--big") big = 1;
    else if (arg == "--no-big") big = 0;
    else {
      std::fprintf(stderr, "usage: copy_bench [--dir FOLDER] [--rounds N] [--big | --no-big]\n");
      return 2;
    }
  }
  fs::path dir = base / ("copy_bench." + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::printf("in %s\n", dir.c_str());

  runCase(dir, {"2000 files of 1-8 KiB", 2000, 1024, 8192}, rounds, {{"cp", 1.3}, {"cp+sync", 0.5}});

  struct statvfs fs {};
  ::statvfs(dir.c_str(), &fs);
  double freeBytes = static_cast<double>(fs.f_bavail) * static_cast<double>(fs.f_frsize);
  if (big < 0) big = freeBytes > 3.5e9;
  if (big)
    runCase(dir, {"20 files of 50 MiB", 20, 50u << 20, 50u << 20}, std::max(1, rounds / 2 + 1), {{"cp+sync", 1.1}});
  else
    std::printf("20 files of 50 MiB: skipped (%.1f GB free; --big to force)\n", freeBytes / 1e9);
  fs::remove_all(dir);
  return 0;
}
