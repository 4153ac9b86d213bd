// Whole-process time of mlogbar drawing the twelve-month chart, against
// gnuplot drawing the same twelve columns with the same titles:
//   - into a 640x480 PNG, gnuplot with pngcairo;
//   - in characters into an 80x25 pseudo-terminal, gnuplot with
//     `set terminal dumb` (mlogbar's terminal display without a key to wait
//     for draws where the cursor is and ends, as gnuplot does).
// The runs alternate, so both see the same machine; the medians and their
// ratios are reported.
//
//   chart_bench [ROUNDS]      (default 40)
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_runs.h"

namespace fs = std::filesystem;

namespace {

const double values[12] = {120.5, 80, -20, 150, 300, 0, 45, 610, 1200, 95.25, 20, 330};
const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jly", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A pseudo-terminal of 80x25 whose output is read and dropped, as a
// terminal takes it in; its slave's name for the program's standard output.
class Terminal {
 public:
  Terminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    const winsize size{25, 80, 0, 0};
    ::ioctl(master_, TIOCSWINSZ, &size);
    slave_ = ::ptsname(master_);
    // Held open, so the terminal outlives each program and a read after a
    // program's end finds no hangup.
    held_ = ::open(slave_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~Terminal() {
    if (held_ >= 0) ::close(held_);
    if (master_ >= 0) ::close(master_);
  }
  bool ready() const { return held_ >= 0; }
  const std::string& slave() const { return slave_; }
  // Takes in what is there, waiting at most `ms`.
  void drain(int ms) const {
    pollfd p{master_, POLLIN, 0};
    char buffer[65536];
    while (::poll(&p, 1, ms) > 0 && ::read(master_, buffer, sizeof buffer) > 0) ms = 0;
  }

 private:
  int master_ = -1;
  int held_ = -1;
  std::string slave_;
};

// Milliseconds from start to end; negative when the program failed or was
// killed at its deadline. With a terminal, standard output is that terminal,
// read while the program runs.
double timedRun(const std::vector<std::string>& argv, const fs::path& folder, const std::vector<std::string>& env,
                 const Terminal* terminal = nullptr) {
  bench::RunOptions options;
  options.folder = folder;
  options.env = env;
  options.deadline = std::chrono::minutes(1);  // a chart takes milliseconds
  if (terminal != nullptr) {
    options.output = terminal->slave();
    options.meanwhile = [terminal] { terminal->drain(1); };
  }
  const bench::RunResult run = bench::runProgram(argv, options);
  if (terminal != nullptr) terminal->drain(0);
  return run.succeeded() ? 1000 * run.seconds : -1;
}

void writePlot(const fs::path& file, const std::string& terminal) {
  std::ofstream plot(file);
  plot << terminal
       << "set title 'MOTORLOG V3.1'\n"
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

void writeInputs(const fs::path& folder) {
  std::ofstream data(folder / "mlogbar.dat");
  for (double v : values) data << v << "\r\n";
  writePlot(folder / "chart.gp", "set terminal pngcairo size 640,480\nset output 'gnuplot.png'\n");
  writePlot(folder / "dumb.gp", "set terminal dumb size 80,25\n");
}

struct Rival {
  std::vector<std::string> argv;
  std::vector<std::string> env;
};

// Medians of both, over `rounds` alternating runs after two that warm the
// caches; before each run `fresh` clears what the last one left.
bool race(const Rival& ours, const Rival& theirs, const fs::path& folder, int rounds, const Terminal* terminal,
          void (*fresh)(const fs::path&), double& m_ours, double& m_theirs) {
  std::vector<double> a_times, b_times;
  for (int i = 0; i < rounds + 2; ++i) {
    fresh(folder);
    const double a = timedRun(ours.argv, folder, ours.env, terminal);
    const double b = timedRun(theirs.argv, folder, theirs.env, terminal);
    if (a < 0 || b < 0) return false;
    if (i >= 2) {
      a_times.push_back(a);
      b_times.push_back(b);
    }
  }
  m_ours = bench::median(a_times);
  m_theirs = bench::median(b_times);
  return true;
}

// Each writes a new file, so neither pays for truncating the last one.
void removePictures(const fs::path& folder) {
  fs::remove(folder / "mlogbar.png");
  fs::remove(folder / "gnuplot.png");
}
void nothing(const fs::path&) {}

void report(const char* what, int rounds, const char* ours, double m_ours, const char* theirs, double m_theirs,
            double target) {
  std::printf("%s, whole process, median of %d alternating runs\n", what, rounds);
  std::printf("  %-17s %8.2f ms\n", ours, m_ours);
  std::printf("  %-17s %8.2f ms\n", theirs, m_theirs);
  std::printf("  gnuplot / mlogbar %8.1fx  (target: at least %gx) %s\n", m_theirs / m_ours, target,
              m_theirs / m_ours >= target ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
  const fs::path folder = fs::temp_directory_path() / ("chart_bench_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  writeInputs(folder);

  if (timedRun({"gnuplot", "--version"}, folder, {}) < 0) {
    std::printf("chart_bench: gnuplot is not installed; nothing to compare with\n");
    fs::remove_all(folder);
    return 0;
  }
  double png_ours = 0, png_theirs = 0, cells_ours = 0, cells_theirs = 0;
  const bool png = race({{MLOGBAR_PATH}, {"MLOG_DISPLAY=png:mlogbar.png", "MLOG_ADAPTER=vga"}},
                        {{"gnuplot", "chart.gp"}, {}}, folder, rounds, nullptr, removePictures, png_ours, png_theirs);
  const bool pictures = fs::exists(folder / "mlogbar.png") && fs::exists(folder / "gnuplot.png");
  const Terminal terminal;
  const bool cells = terminal.ready() &&
                     race({{MLOGBAR_PATH}, {"MLOG_DISPLAY=terminal", "MLOG_ADAPTER=vga", "TERM=xterm-256color"}},
                          {{"gnuplot", "dumb.gp"}, {"TERM=xterm-256color"}}, folder, rounds, &terminal, nothing,
                          cells_ours, cells_theirs);
  fs::remove_all(folder);
  if (!png || !pictures || !cells) {
    std::printf("chart_bench: a run failed or drew no PNG\n");
    return 1;
  }
  report("chart to a 640x480 PNG", rounds, "mlogbar", png_ours, "gnuplot pngcairo", png_theirs, 10);
  report("chart in characters to an 80x25 pseudo-terminal", rounds, "mlogbar-terminal", cells_ours, "gnuplot dumb",
         cells_theirs, 1);
  return 0;
}
