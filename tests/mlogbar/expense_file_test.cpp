#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "expense_file.h"

using mlogbar::NumberReader;
using mlogbar::parse_number;
using mlogbar::ReadResult;

namespace {

TEST(ParseNumberTest, DecimalNumbersWithSignsPointsAndExponents) {
  struct Case {
    const char* token;
    bool is_number;
    float value;
  };
  const Case cases[] = {
      {"120", true, 120},     {"-20", true, -20},      {"+7", true, 7},      {"1.5e2", true, 150},
      {"2.5E-1", true, 0.25}, {"1e+3", true, 1000},    {".5", true, 0.5},    {"5.", true, 5},
      {"0.1", true, 0.1f},    {"abc", false, 0},       {"12abc", false, 0},  {"1e", false, 0},
      {"1e+", false, 0},      {"-", false, 0},         {".", false, 0},      {"1.2.3", false, 0},
      {"nan", false, 0},      {"inf", false, 0},       {"0x10", false, 0},   {"1,5", false, 0},
      {"--1", false, 0},      {"e5", false, 0},
  };
  for (const Case& c : cases) {
    float v = -999;
    EXPECT_EQ(parse_number(c.token, v), c.is_number) << c.token;
    if (c.is_number) {
      EXPECT_EQ(v, c.value) << c.token;  // single precision, exactly
    }
  }
  float v = 0;
  ASSERT_TRUE(parse_number("1e39", v));  // past single precision
  EXPECT_TRUE(std::isinf(v));
}

std::vector<float> read_all(const std::string& bytes, ReadResult& last) {
  std::FILE* f = ::fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
  NumberReader reader(f);
  std::vector<float> values;
  float v = 0;
  while ((last = reader.next(v)) == ReadResult::number && values.size() < 100) values.push_back(v);
  std::fclose(f);
  return values;
}

TEST(NumberReaderTest, DosTextFiles) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<float> values;
    ReadResult last;
  };
  const Case cases[] = {
      {"empty", "", {}, ReadResult::end_of_data},
      {"white space only", " \t\r\n \n", {}, ReadResult::end_of_data},
      {"CR LF lines, tabs", "1\t2\r\n3  4\r\n", {1, 2, 3, 4}, ReadResult::end_of_data},
      {"LF lines, no last line end", "10\n20\n30", {10, 20, 30}, ReadResult::end_of_data},
      {"Ctrl-Z ends the data", std::string("5 6\x1A 7 8"), {5, 6}, ReadResult::end_of_data},
      {"Ctrl-Z ends a number", std::string("5 6\x1A" "7"), {5, 6}, ReadResult::end_of_data},
      {"a word stops the numbers", "1 2 three 4", {1, 2}, ReadResult::not_a_number},
      {"a number run into letters", "1 2x 3", {1}, ReadResult::not_a_number},
      {"a NUL byte is no white space", std::string("1 \0 2", 5), {1}, ReadResult::not_a_number},
  };
  for (const Case& c : cases) {
    ReadResult last{};
    EXPECT_EQ(read_all(c.bytes, last), c.values) << c.what;
    EXPECT_EQ(last, c.last) << c.what;
  }
}

TEST(NumberReaderTest, AnEndlessWordIsReadOnlyToABound) {
  const std::string digits(1 << 20, '7');
  ReadResult last{};
  EXPECT_TRUE(read_all(digits, last).empty());
  EXPECT_EQ(last, ReadResult::not_a_number);
}

}  // namespace
