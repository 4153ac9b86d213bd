// Runs the real mlogbar in a folder of its own with the environment a test
// gives, standard input from /dev/null, and collects both output streams.
// Every wait is bounded: a run past the limit is killed and reported.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace chart_testing {

struct MlogbarRun {
  std::string out, err;
  int exit_code = -1;  // -1: killed or did not end normally
  bool timed_out = false;
};

// env entries replace ours; a value of "" removes the variable. While the
// program runs, `meanwhile` is called about every 10 ms.
MlogbarRun run_mlogbar(const std::filesystem::path& folder, const std::map<std::string, std::string>& env,
                       const std::function<void()>& meanwhile = {});

}  // namespace chart_testing
