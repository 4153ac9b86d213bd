// mlogbar's data file on Windows: only a file on a disk is read, with the
// same reasons as on POSIX for what is not one, and its numbers come out as
// they do there (a byte-order mark dropped, CR LF lines, Ctrl-Z the end).
#include "expense_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(ExpenseFileWin32, TheNumbersOfADataFileWrittenOnDos) {
  mlogtest::TempFolder folder("expense_file");
  fs::path data = folder / "mlogbar.dat";
  std::ofstream(data, std::ios::binary) << "\xEF\xBB\xBF" "12.5\r\n-3\r\n1E2\r\n  0.25 7\r\n\x1A" "99\r\n";
  std::string why;
  std::FILE* file = mlogbar::openDataFile(data.string().c_str(), why);
  ASSERT_NE(file, nullptr) << why;
  mlogbar::NumberReader reader(file);
  std::vector<float> numbers;
  float value = 0;
  mlogbar::ReadResult result;
  while ((result = reader.next(value)) == mlogbar::ReadResult::number) numbers.push_back(value);
  std::fclose(file);
  EXPECT_EQ(result, mlogbar::ReadResult::end_of_data);
  EXPECT_EQ(numbers, (std::vector<float>{12.5f, -3.0f, 100.0f, 0.25f, 7.0f}));
}

TEST(ExpenseFileWin32, WhatIsNoFileOnADiskIsRefusedWithItsReason) {
  mlogtest::TempFolder folder("expense_file");
  struct Case {
    const char* what;
    std::string name;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"no such file", (folder / "none.dat").string(), std::strerror(ENOENT)},
      {"a folder", folder.string(), std::strerror(EISDIR)},
      {"the NUL device", "NUL", "not a regular file but a character device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    std::FILE* file = mlogbar::openDataFile(c.name.c_str(), why);
    EXPECT_EQ(file, nullptr);
    if (file != nullptr) std::fclose(file);
    EXPECT_EQ(why, c.reason);
  }
}

}  // namespace
