// Whether COPY's copies on a few threads pay: the same COPY (staged in
// full, then one commit that flushes every file) with the jobs run ahead on
// ParallelCopies' threads against one after the other, in the same run,
// alternating, on the same file system. A few small files (a backup of
// MOTORLOG's data), many small files, a few hundred middling ones and a few
// large ones. Prints the medians and the ratio
// of the threaded copy to the one-at-a-time copy.
//
//   copy_threads_bench [--dir FOLDER] [--rounds N]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_runs.h"
#include "copy_batch.h"
#include "copy_plan.h"
#include "interpreter_state.h"
#include "parallel_copies.h"
#include "source_files.h"

namespace {

namespace fs = std::filesystem;

struct Case {
  const char* name;
  int files;
  std::size_t minSize, maxSize;
};

void makeSources(const fs::path& src, const Case& c) { bench::makeSourceFiles(src, c.files, c.minSize, c.maxSize); }

// One COPY SRC\*.* DST into a fresh, empty DST, its jobs on `threads`
// threads (0: each copied when its turn comes). The planning is not timed.
double timedCopy(const fs::path& dir, unsigned threads) {
  const fs::path dst = dir / "dst";
  fs::remove_all(dst);
  fs::create_directories(dst);
  ::sync();
  command::Teletype screen;
  command::ScriptedKeys keys("");
  command::InterpreterState state(dos::DriveMap("", "", dir, dir), screen, keys);
  command::CopyArguments args = command::parseCopyArguments("src\\*.* dst");
  std::vector<command::CopySources> sources(1);
  command::CopyTarget target;
  if (!command::findSources(state, args.sources[0], false, sources[0]) ||
      !command::findTarget(state, args.target, sources, false, target)) {
    std::fprintf(stderr, "copy_threads_bench: cannot plan the copy: %s\n", screen.text().c_str());
    std::exit(1);
  }
  const std::vector<command::CopyJob> jobs = command::planJobs(sources, target, {}, false);
  return bench::seconds([&] {
    command::CopyBatch batch(target.at.volume->openForWriting(target.at.folder), 'C');
    {
      command::ParallelCopies copies(batch, jobs, 0, threads);
      for (std::size_t i = 0; i < jobs.size(); ++i) {
        command::CopyResult result = copies.take(i);
        if (result.dosError != 0 || !result.file) {
          std::fprintf(stderr, "copy_threads_bench: job %zu failed with DOS error %d\n", i, result.dosError);
          std::exit(1);
        }
        batch.keep(std::move(result.file));
      }
    }
    if (batch.commit().dosError != 0) {
      std::fprintf(stderr, "copy_threads_bench: the commit failed\n");
      std::exit(1);
    }
  });
}

}  // namespace

int main(int argc, char** argv) {
  fs::path base = fs::current_path();
  int rounds = 7;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--dir" && i + 1 < argc) base = argv[++i];
    else if (arg == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
    else {
      std::fprintf(stderr, "usage: copy_threads_bench [--dir FOLDER] [--rounds N]\n");
      return 2;
    }
  }
  const fs::path dir = base / ("copy_threads_bench." + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::printf("in %s\n", dir.c_str());
  const std::string threaded = std::to_string(command::ParallelCopies::maxThreads) + " threads";
  for (const Case& c : {Case{"10 files of 1-8 KiB", 10, 1024, 8192}, Case{"2000 files of 1-8 KiB", 2000, 1024, 8192},
                        Case{"200 files of 64 KiB", 200, 65536, 65536}, Case{"20 files of 8 MiB", 20, 8u << 20, 8u << 20}}) {
    makeSources(dir / "src", c);
    std::vector<bench::Rival> rivals = {
        {threaded, [&] { return timedCopy(dir, command::ParallelCopies::maxThreads); }},
        {"one at a time", [&] { return timedCopy(dir, 0); }},
    };
    bench::compare(c.name, rivals, rounds, {{"one at a time", 0}}, {"ms", 1000, 1, 13, 13});
  }
  fs::remove_all(dir);
  return 0;
}
