// The FAT engine's backup and restore against mcopy, in the same run,
// alternating, on the same file system: 100 files of 1-8 KiB copied into
// the MNTDATA folder of a fresh 1.44 MB image (made by mkfs.fat, each
// rival on its own copy of it), and out of that image into an empty
// folder. Ours is durable (the image is flushed and replaced whole); mcopy
// writes in place and flushes nothing, so it is also timed with a sync of
// the image after it. Prints the medians and the ratios with their targets.
//
//   fat_bench [--dir FOLDER] [--rounds N]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

void run(const std::vector<std::string>& args) {
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::perror(argv[0]);
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", args.front().c_str());
    std::exit(1);
  }
}

double seconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Rival {
  std::string name;
  std::function<double()> timed;  // one run from a fresh start
  std::vector<double> seconds;
};

// Each round runs every rival once, a different one first each round.
void compare(const char* title, std::vector<Rival>& rivals, int rounds,
             const std::vector<std::pair<std::string, double>>& targets) {
  for (int round = 0; round < rounds; ++round)
    for (std::size_t k = 0; k < rivals.size(); ++k) {
      Rival& r = rivals[(k + static_cast<std::size_t>(round)) % rivals.size()];
      r.seconds.push_back(r.timed());
    }
  std::printf("%s, %d rounds\n", title, rounds);
  for (const Rival& r : rivals) std::printf("  %-12s median %8.2f ms\n", r.name.c_str(), 1000 * median(r.seconds));
  double ours = median(rivals[0].seconds);
  for (const auto& [rival, target] : targets) {
    const std::string& name = rival;
    double theirs = median(std::find_if(rivals.begin(), rivals.end(), [&](auto& r) { return r.name == name; })->seconds);
    double ratio = ours / theirs;
    std::printf("  %s / %-10s %5.2fx  (target <= %.2fx) %s\n", rivals[0].name.c_str(), rival.c_str(), ratio, target,
                ratio <= target ? "met" : "NOT MET");
  }
}

}  // namespace

int main(int argc, char** argv) {
  fs::path base = fs::current_path();
  int rounds = 15;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--dir" && i + 1 < argc) base = argv[++i];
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
  run({"mkfs.fat", "-C", pristine.string(), "1440"});
  run({"mmd", "-i", pristine.string(), "::MNTDATA"});
  ::sync();

  auto fresh = [&](const fs::path& image) {
    fs::copy_file(pristine, image, fs::copy_options::overwrite_existing);
    ::sync();
  };
  std::vector<std::string> oursIn = {FAT_BENCH_COPY_PATH, "in", ours.string(), "MNTDATA"};
  oursIn.insert(oursIn.end(), files.begin(), files.end());
  std::vector<std::string> mcopyIn = {"mcopy", "-i", theirs.string()};
  mcopyIn.insert(mcopyIn.end(), files.begin(), files.end());
  mcopyIn.push_back("::MNTDATA/");
  std::vector<Rival> backup = {
      {"ours", [&] { fresh(ours); return seconds([&] { run(oursIn); }); }, {}},
      {"mcopy", [&] { fresh(theirs); return seconds([&] { run(mcopyIn); }); }, {}},
      {"mcopy+sync", [&] {
         fresh(theirs);
         return seconds([&] {
           run(mcopyIn);
           run({"sync", theirs.string()});
         });
       }, {}},
  };
  compare("backup: 100 files of 1-8 KiB onto a fresh 1.44 MB image", backup, rounds,
          {{"mcopy", 1.5}, {"mcopy+sync", 1.5}});

  // Restore from the image ours wrote; both rivals into an empty folder.
  fs::path out = dir / "out";
  auto emptied = [&] {
    fs::remove_all(out);
    fs::create_directories(out);
    ::sync();
  };
  std::vector<Rival> restore = {
      {"ours", [&] { emptied(); return seconds([&] { run({FAT_BENCH_COPY_PATH, "out", ours.string(), "MNTDATA", out.string()}); }); }, {}},
      {"mcopy", [&] { emptied(); return seconds([&] { run({"mcopy", "-n", "-i", ours.string(), "::MNTDATA/*", out.string()}); }); }, {}},
  };
  compare("restore: the same 100 files from the image into an empty folder", restore, rounds, {{"mcopy", 1.5}});

  // Both copies hold the files as they were.
  for (const std::string& tool : {std::string("ours"), std::string("mcopy")}) {
    emptied();
    if (tool == "ours")
      run({FAT_BENCH_COPY_PATH, "out", theirs.string(), "MNTDATA", out.string()});
    else
      run({"mcopy", "-n", "-i", ours.string(), "::MNTDATA/*", out.string()});
    for (const std::string& file : files)
      if (slurp(file) != slurp(out / fs::path(file).filename())) {
        std::fprintf(stderr, "%s: %s differs\n", tool.c_str(), file.c_str());
        return 1;
      }
  }
  std::printf("every file read back equal, across the two writers\n");
  fs::remove_all(dir);
  return 0;
}
