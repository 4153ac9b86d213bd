// A backup onto a FAT disk image and a restore from it by mlogcmd's COPY
// (what a user runs) against mcopy, in the same run, alternating, on the
// same file system: 100 files of 1-8 KiB copied into the MNTDATA folder of
// a fresh 1.44 MB image (made by mkfs.fat, each rival on its own copy of
// it), and out of that image into an empty folder. Ours is durable both
// ways (the image is flushed and replaced whole; the restored files are
// flushed); mcopy flushes nothing, so it is also timed with a sync of what
// it wrote after it. Prints the medians and the ratios with their targets.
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

// In `folder`, its input and output /dev/null.
void run(const std::vector<std::string>& args, const fs::path& folder = ".") {
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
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

// Each round runs every rival once, a different one first each round. A
// target of 0 is a ratio only reported.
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
    if (target == 0)
      std::printf("  %s / %-10s %5.2fx  (reported)\n", rivals[0].name.c_str(), rival.c_str(), ratio);
    else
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
  run({"mkfs.fat", "-C", pristine.string(), "1440"});
  run({"mmd", "-i", pristine.string(), "::MNTDATA"});
  ::sync();

  auto fresh = [&](const fs::path& image) {
    fs::copy_file(pristine, image, fs::copy_options::overwrite_existing);
    ::sync();
  };
  // mlogcmd runs in `dir`, where the files are in src, with the image as A:.
  auto mlogcmd = [&](const fs::path& image, const std::string& line) {
    ::setenv("MLOG_DRIVE_A", image.c_str(), 1);
    run({MLOGCMD_PATH, "/C", line}, dir);
  };
  std::vector<std::string> mcopyIn = {"mcopy", "-i", theirs.string()};
  mcopyIn.insert(mcopyIn.end(), files.begin(), files.end());
  mcopyIn.push_back("::MNTDATA/");
  std::vector<Rival> backup = {
      {"mlogcmd", [&] { fresh(ours); return seconds([&] { mlogcmd(ours, "COPY SRC\\*.* A:\\MNTDATA"); }); }, {}},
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
          {{"mcopy", 1.5}, {"mcopy+sync", 0}});

  // Restore from the image ours wrote, into an empty folder; mcopy's files
  // are then flushed with a sync of their file system.
  fs::path out = dir / "out";
  auto emptied = [&] {
    fs::remove_all(out);
    fs::create_directories(out);
    ::sync();
  };
  std::vector<std::string> mcopyOut = {"mcopy", "-n", "-i", ours.string(), "::MNTDATA/*", out.string()};
  std::vector<Rival> restore = {
      {"mlogcmd", [&] { emptied(); return seconds([&] { mlogcmd(ours, "COPY A:\\MNTDATA\\*.* OUT"); }); }, {}},
      {"mcopy", [&] { emptied(); return seconds([&] { run(mcopyOut); }); }, {}},
      {"mcopy+sync", [&] {
         emptied();
         return seconds([&] {
           run(mcopyOut);
           run({"sync", "-f", out.string()});
         });
       }, {}},
  };
  compare("restore: the same 100 files from the image into an empty folder", restore, rounds,
          {{"mcopy", 1.5}, {"mcopy+sync", 0}});

  // Each reads back what the other wrote, byte for byte.
  for (const std::string& tool : {std::string("mlogcmd"), std::string("mcopy")}) {
    emptied();
    if (tool == "mlogcmd")
      mlogcmd(theirs, "COPY A:\\MNTDATA\\*.* OUT");
    else
      run(mcopyOut);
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
