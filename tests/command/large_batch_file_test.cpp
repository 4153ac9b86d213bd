// A batch file is read a line at a time, as COMMAND.COM reads it: a
// gigabyte of it (a sparse file, a hole of NUL bytes) runs in a few
// megabytes, under an address-space limit far below its size, and the
// lines around the hole, a GOTO across it included, do what they say.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "run_program.h"
#include "sanitizer_build.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t gigabyte = std::uint64_t{1} << 30;

// `head`, then a hole up to a gigabyte, then `tail` at its end.
void writeSparse(const fs::path& file, const std::string& head, const std::string& tail) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << file;
  ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
  ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(gigabyte - tail.size())),
            static_cast<ssize_t>(tail.size()));
  ::close(fd);
}

TEST(LargeBatchFile, AGigabyteRunsInBoundedMemory) {
  struct Case {
    const char* name;
    std::string head, tail;  // around the hole
    std::string screen;
  };
  const Case cases[] = {
      {"the hole is one line, cut as any long line is",
       "@echo off\r\necho before\r\n", "\r\necho after\r\n", "before\r\nBad command or file name\r\nafter\r\n"},
      {"a GOTO finds its label past the hole", "@echo off\r\ngoto last\r\necho skipped\r\n",
       "\r\n:last\r\necho found\r\n", "found\r\n"},
      {"nothing after the end-of-file mark is read", "@echo off\r\necho only\r\n\x1a", "\r\necho never\r\n",
       "only\r\n"},
  };
  const mlogtest::TempFolder dir("large_batch_file");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeSparse(dir / "BIG.BAT", c.head, c.tail);
    mlogtest::ProgramOptions options{.folder = dir.path(), .env = {{"LANG", "C"}, {"LC_ALL", "C"}}};
    // The sanitizer reserves terabytes of address space for itself.
    if (!mlogtest::addressSanitizerBuild) options.addressSpaceLimit = std::uint64_t{500} << 20;
    mlogtest::ProgramRun run = mlogtest::runProgram(MLOGCMD_PATH, {"/C", "big"}, options, std::chrono::seconds(120));
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.out, c.screen);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 0);
  }
}

}  // namespace
