// Whole-process time of mlogbar drawing the twelve-month chart into a PNG,
// against gnuplot drawing the same twelve columns with the same titles into
// a 640x480 PNG with pngcairo. The two runs alternate, so both see the same
// machine; the medians and their ratio are reported.
//
//   chart_bench [ROUNDS]      (default 40)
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
#include <string>
#include <vector>

extern char** environ;
namespace fs = std::filesystem;

namespace {

const double values[12] = {120.5, 80, -20, 150, 300, 0, 45, 610, 1200, 95.25, 20, 330};
const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jly", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Milliseconds from spawn to exit; negative when the program failed.
double timed_run(const std::vector<std::string>& argv, const fs::path& folder, const std::vector<std::string>& env) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double, std::milli>(end - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void write_inputs(const fs::path& folder) {
  std::ofstream data(folder / "mlogbar.dat");
  for (double v : values) data << v << "\r\n";
  std::ofstream plot(folder / "chart.gp");
  plot << "set terminal pngcairo size 640,480\n"
          "set output 'gnuplot.png'\n"
          "set title 'MOTORLOG V3.1'\n"
          "set xlabel 'Months'\n"
          "set ylabel 'Dollars'\n"
          "set style data histograms\n"
          "set style fill solid border -1\n"
          "set boxwidth 0.6\n"
          "set grid ytics\n"
          "unset key\n"
          "plot '-' using 2:xtic(1)\n";
  for (int m = 0; m < 12; ++m) plot << months[m] << " " << values[m] << "\n";
  plot << "e\n";
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
  const fs::path folder = fs::temp_directory_path() / ("chart_bench_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  write_inputs(folder);
  const std::vector<std::string> mlogbar_env{"MLOG_DISPLAY=png:mlogbar.png", "MLOG_ADAPTER=vga"};

  if (timed_run({"gnuplot", "--version"}, folder, {}) < 0) {
    std::printf("chart_bench: gnuplot is not installed; nothing to compare with\n");
    fs::remove_all(folder);
    return 0;
  }
  std::vector<double> ours, theirs;
  bool failed = false;
  for (int i = 0; i < rounds + 2 && !failed; ++i) {
    // Each writes a new file, so neither pays for truncating the last one.
    fs::remove(folder / "mlogbar.png");
    fs::remove(folder / "gnuplot.png");
    const double a = timed_run({MLOGBAR_PATH}, folder, mlogbar_env);
    const double b = timed_run({"gnuplot", "chart.gp"}, folder, {});
    failed = a < 0 || b < 0;
    if (i >= 2) {  // the first two rounds warm the caches
      ours.push_back(a);
      theirs.push_back(b);
    }
  }
  const bool pictures = fs::exists(folder / "mlogbar.png") && fs::exists(folder / "gnuplot.png");
  fs::remove_all(folder);
  if (failed || !pictures) {
    std::printf("chart_bench: a run failed or drew no PNG\n");
    return 1;
  }
  const double m_ours = median(ours);
  const double m_theirs = median(theirs);
  std::printf("chart to a 640x480 PNG, whole process, median of %d alternating runs\n", rounds);
  std::printf("  mlogbar           %8.2f ms\n", m_ours);
  std::printf("  gnuplot pngcairo  %8.2f ms\n", m_theirs);
  std::printf("  gnuplot / mlogbar %8.1fx  (target: at least 10x) %s\n", m_theirs / m_ours,
              m_theirs / m_ours >= 10 ? "met" : "NOT met");
  return 0;
}
