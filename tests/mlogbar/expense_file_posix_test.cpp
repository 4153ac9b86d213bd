// The data file's reader and opener on what only POSIX hosts have: a
// stream whose read fails (fopencookie), devices, FIFOs and sockets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "expense_file.h"
#include "special_files.h"
#include "temp_folder.h"

using mlogbar::NumberReader;
using mlogbar::ReadResult;

namespace {

// A file that fails in the middle: the numbers before the failure are read,
// the one it cut short is not taken, and the failure is no end of data.
TEST(ExpenseFileNumberReaderTest, AReadErrorIsReportedNotTakenAsTheEnd) {
  struct Source {
    std::string bytes;
    std::size_t at = 0;
  } source{"100 200 30"};
  cookie_io_functions_t io{};
  io.read = [](void* cookie, char* buffer, std::size_t size) -> ssize_t {
    auto* s = static_cast<Source*>(cookie);
    if (s->at == s->bytes.size()) {
      errno = EIO;
      return -1;
    }
    const std::size_t n = std::min(size, s->bytes.size() - s->at);
    std::memcpy(buffer, s->bytes.data() + s->at, n);
    s->at += n;
    return static_cast<ssize_t>(n);
  };
  std::FILE* f = ::fopencookie(&source, "rb", io);
  ASSERT_NE(f, nullptr);
  NumberReader reader(f);
  float v = 0;
  EXPECT_EQ(reader.next(v), ReadResult::number);
  EXPECT_EQ(v, 100);
  EXPECT_EQ(reader.next(v), ReadResult::number);
  EXPECT_EQ(v, 200);
  EXPECT_EQ(reader.next(v), ReadResult::read_error);
  EXPECT_EQ(reader.error(), EIO);
  EXPECT_EQ(reader.next(v), ReadResult::read_error) << "it stays at the failure";
  std::fclose(f);
}

// Only a regular file is data. Anything else is not even opened: a device
// may never end (/dev/zero), and a FIFO without a writer or a socket would
// keep the open or the reads waiting.
TEST(ExpenseFileOpenDataFileTest, OnlyARegularFileIsOpened) {
  mlogtest::TempFolder folder("mlogbar_data_file");
  const auto at = [&](const char* name) { return folder.path() / name; };
  struct Case {
    const char* what;
    std::function<std::filesystem::path()> make;
    std::string why;  // "" when it opens
  };
  const Case cases[] = {
      {"a regular file", [&] { std::ofstream(at("plain")) << "1 2 3"; return at("plain"); }, ""},
      {"a link to a regular file",
       [&] {
         std::ofstream(at("target")) << "4";
         std::filesystem::create_symlink("target", at("link"));
         return at("link");
       },
       ""},
      {"no such file", [&] { return at("missing"); }, std::strerror(ENOENT)},
      {"a folder", [&] { return folder.path(); }, std::strerror(EISDIR)},
      {"a link to /dev/null", [&] { mlogtest::makeDeviceLink(at("null")); return at("null"); },
       "not a regular file but a character device"},
      {"a link to /dev/zero", [&] { mlogtest::makeDeviceLink(at("zero"), "/dev/zero"); return at("zero"); },
       "not a regular file but a character device"},
      {"a FIFO without a writer", [&] { mlogtest::makeFifo(at("fifo")); return at("fifo"); },
       "not a regular file but a FIFO"},
      {"a socket", [&] { mlogtest::makeSocket(at("socket")); return at("socket"); }, "not a regular file but a socket"},
  };
  for (const Case& c : cases) {
    const std::filesystem::path path = c.make();
    std::string why;
    std::FILE* file = mlogbar::openDataFile(path.c_str(), why);
    EXPECT_EQ(file != nullptr, c.why.empty()) << c.what;
    EXPECT_EQ(why, c.why) << c.what;
    if (file != nullptr) std::fclose(file);
  }
}

}  // namespace
