// A file larger than the target's file system takes (EFBIG: a FAT stick's
// 4 GiB, or here a file-size limit) can never fit, so COPY keeps the old
// copy instead of removing it to make room: one file, and one joined from
// two. In this process, so that the limit fails the write with EFBIG.
#include <gtest/gtest.h>

#include <filesystem>

#include "batch_runs.h"
#include "file_helpers.h"
#include "file_size_limit.h"
#include "script_output.h"
#include "temp_folder.h"

namespace command {
namespace {

namespace fs = std::filesystem;
using mlogtest::put;
using mlogtest::slurp;

TEST(FileTooLarge, KeepsTheOldCopy) {
  struct Case {
    const char* line;
    std::string output;
  };
  const Case cases[] = {
      {"copy big.dat out", mlogtest::crlf({"Insufficient disk space", "        0 file(s) copied"})},
      {"copy big.dat+big.dat out\\big.dat",
       mlogtest::crlf({"BIG.DAT", "BIG.DAT", "Insufficient disk space", "        0 file(s) copied"})},
  };
  const mlogtest::TempFolder dir("file_too_large");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    dir.clear();
    const fs::path cwd = dir / "cwd";
    put(cwd / "big.dat", std::string(100000, 'n'));
    put(cwd / "out/big.dat", "old copy");
    put(cwd / "run.bat", mlogtest::batchFile({c.line}));
    std::string screen;
    {
      mlogtest::FileSizeLimit limit(50000);
      screen = mlogtest::runBatchLine(dos::DriveMap("", "", cwd, dir), "run").screen;
    }
    EXPECT_EQ(screen, c.output);
    EXPECT_EQ(slurp(cwd / "out/big.dat"), "old copy");
    EXPECT_EQ(mlogtest::namesIn(cwd / "out"), std::vector<std::string>{"big.dat"}) << "no temporary file left";
  }
}

}  // namespace
}  // namespace command
