/*
 * Feeds mlogbar's number parser and its file reader with literal tokens and byte strings, and
 * compares values, end reason and stream position with tables. One test calls parseNumber on
 * single tokens; the others wrap bytes in a stdio stream and call NumberReader::next until it
 * returns something other than ReadResult::number. That last result tells a clean end from a bad
 * word or a limit reached. Each table row carries a description that goes into the failure
 * message, since one loop runs all rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "bytes_file.h"
#include "expense_file.h"

using mlogbar::NumberReader;
using mlogbar::parseNumber;
using mlogbar::ReadResult;

namespace {

TEST(ExpenseFileParseNumberTest, DecimalNumbersWithSignsPointsAndExponents) {
  struct Case {
    const char* token;
    bool is_number;
    float value;
  };
  // The whole token has to form the number: "12abc" and "1e" fail although they begin with digits.
  // "nan", "inf" and "0x10" are forms strtod would take, and they must be refused here.
  const Case cases[] = {
      {"120", true, 120},     {"-20", true, -20},      {"+7", true, 7},      {"1.5e2", true, 150},
      {"2.5E-1", true, 0.25}, {"1e+3", true, 1000},    {".5", true, 0.5},    {"5.", true, 5},
      {"0.1", true, 0.1f},    {"abc", false, 0},       {"12abc", false, 0},  {"1e", false, 0},
      {"1e+", false, 0},      {"-", false, 0},         {".", false, 0},      {"1.2.3", false, 0},
      {"nan", false, 0},      {"inf", false, 0},       {"0x10", false, 0},   {"1,5", false, 0},
      {"--1", false, 0},      {"e5", false, 0},
  };
  for (const Case& c : cases) {
    // No row expects -999, so a parse that returns true without storing a value shows up in the
    // comparison below.
    float v = -999;
    EXPECT_EQ(parseNumber(c.token, v), c.is_number) << c.token;
    if (c.is_number) {
      EXPECT_EQ(v, c.value) << c.token;  // single precision, exactly
    }
  }
  float v = 0;
  // Overflow still counts as a number and yields infinity, whereas the text "inf" is refused
  // above.
  ASSERT_TRUE(parseNumber("1e39", v));  // past single precision
  EXPECT_TRUE(std::isinf(v));
}

// The reader's own handling of any length, without the program's limit.
constexpr std::size_t no_limit = std::numeric_limits<std::size_t>::max();

// Collects numbers until next() gives another result, which is left in `last`. A reader that never
// ends is stopped after 100 values; `last` is then still ReadResult::number, which no table
// expects.
std::vector<float> readAll(const std::string& bytes, ReadResult& last) {
  std::FILE* f = mlogtest::openBytes(bytes);
  NumberReader reader(f, no_limit);
  std::vector<float> values;
  float v = 0;
  while ((last = reader.next(v)) == ReadResult::number && values.size() < 100) values.push_back(v);
  std::fclose(f);
  return values;
}

// The bytes of a file, the numbers read from it and how the reading ended.
struct ReadCase {
  const char* what;
  std::string bytes;
  std::vector<float> values;
  // What the first call that gave no number returned.
  ReadResult last;
};

TEST(ExpenseFileNumberReaderTest, DosTextFiles) {
  // Literals are split after some hex escapes because "\x1A7" would read as one longer escape. The
  // NUL row passes its length, 5, since a plain C string would end at the NUL.
  const ReadCase cases[] = {
      {"empty", "", {}, ReadResult::end_of_data},
      {"white space only", " \t\r\n \n", {}, ReadResult::end_of_data},
      {"CR LF lines, tabs", "1\t2\r\n3  4\r\n", {1, 2, 3, 4}, ReadResult::end_of_data},
      {"LF lines, no last line end", "10\n20\n30", {10, 20, 30}, ReadResult::end_of_data},
      {"Ctrl-Z ends the data", std::string("5 6\x1A 7 8"), {5, 6}, ReadResult::end_of_data},
      {"Ctrl-Z ends a number", std::string("5 6\x1A" "7"), {5, 6}, ReadResult::end_of_data},
      {"a word stops the numbers", "1 2 three 4", {1, 2}, ReadResult::not_a_number},
      {"a number run into letters", "1 2x 3", {1}, ReadResult::not_a_number},
      {"a NUL byte is no white space", std::string("1 \0 2", 5), {1}, ReadResult::not_a_number},
      {"a byte-order mark at the start is skipped", "\xEF\xBB\xBF" "7 8", {7, 8}, ReadResult::end_of_data},
      {"a byte-order mark alone", "\xEF\xBB\xBF", {}, ReadResult::end_of_data},
      {"what only begins like a mark is kept", "\xEF\xBB" "7", {}, ReadResult::not_a_number},
      {"a mark later on is no white space", "7 \xEF\xBB\xBF" "8", {7}, ReadResult::not_a_number},
      {"comma-separated figures", "100,200,300", {}, ReadResult::not_a_number},
      {"thousands separators", "80 1,250.00", {80}, ReadResult::not_a_number},
      {"a currency sign", "$100", {}, ReadResult::not_a_number},
  };
  for (const ReadCase& c : cases) {
    ReadResult last{};
    // Has to come before the check of `last`, which this call fills in.
    EXPECT_EQ(readAll(c.bytes, last), c.values) << c.what;
    EXPECT_EQ(last, c.last) << c.what;
  }
}

TEST(ExpenseFileNumberReaderTest, ANumberOfAnyLengthIsReadAndRoundedOnce) {
  const std::string million_zeros(1 << 20, '0');
  struct Case {
    const char* what;
    std::string bytes;
    float value;
  };
  // The exponents cancel the zeros: 1 << 20 is 1048576, so the 1 after "0." and the zeros is the
  // 1048577th decimal, and e1048577 brings it back to 1.
  const Case cases[] = {
      {"a million leading zeros", million_zeros + "12.5", 12.5f},
      {"a million zeros after the point", "0." + million_zeros + "1e1048577", 1.0f},
      {"a million digits", std::string(1 << 20, '7'), std::numeric_limits<float>::infinity()},
      {"a million digits brought back by the exponent", "1" + million_zeros + "e-1048576", 1.0f},
      // 16777217 lies halfway between two floats and rounds to the even one;
      // a 1 three hundred digits further on puts it above halfway.
      {"exactly halfway", "16777217", 16777216.0f},
      {"a hair above halfway", "16777217." + std::string(300, '0') + "1", 16777218.0f},
  };
  for (const Case& c : cases) {
    ReadResult last{};
    // The added space ends the number by white space instead of by the end of the file.
    const std::vector<float> values = readAll(c.bytes + " ", last);
    // Stops the test here if nothing was read, as values[0] would then be out of range.
    ASSERT_EQ(values.size(), 1U) << c.what;
    EXPECT_EQ(values[0], c.value) << c.what;
    EXPECT_EQ(last, ReadResult::end_of_data) << c.what;
  }
}

// Where the reading stopped at a word that is no number: its line and its
// first bytes, however long it is.
TEST(ExpenseFileNumberReaderTest, AWordThatIsNoNumberIsNamedWithItsLine) {
  struct Case {
    const char* what;
    std::string bytes;
    int line;
    std::string word;
    // True when the word was longer than the 40 bytes kept of it.
    bool cut;
  };
  const Case cases[] = {
      {"first line", "10 x 20", 1, "x", false},
      {"third line, CR LF", "1\r\n2\r\n 1,250.00\r\n", 3, "1,250.00", false},
      {"after a mark", "\xEF\xBB\xBF" "5\nfive", 2, "five", false},
      {"a long word", "1\n" + std::string(1 << 20, 'w'), 2, std::string(40, 'w'), true},
  };
  for (const Case& c : cases) {
    std::FILE* f = mlogtest::openBytes(c.bytes);
    NumberReader reader(f, no_limit);
    float v = 0;
    ReadResult result{};
    while ((result = reader.next(v)) == ReadResult::number) {
    }
    // The stream is closed before line(), word() and wordCut() are asked, so they must answer from
    // what the reader has stored.
    std::fclose(f);
    EXPECT_EQ(result, ReadResult::not_a_number) << c.what;
    EXPECT_EQ(reader.line(), c.line) << c.what;
    EXPECT_EQ(reader.word(), c.word) << c.what;
    EXPECT_EQ(reader.wordCut(), c.cut) << c.what;
  }
}

// The reader takes no more than its limit from the file: what lies within it
// is read as ever, a number the limit cuts is not taken for a shorter one,
// and a file that goes on past it says so.
TEST(ExpenseFileNumberReaderTest, NothingIsReadPastTheLimit) {
  constexpr std::size_t limit = 8;
  // "10 20 30" is exactly 8 bytes and ends normally; in "10 20 3000" the limit falls after "30",
  // which must not be returned as 30.
  const ReadCase cases[] = {
      {"all within the limit", "1 2 3", {1, 2, 3}, ReadResult::end_of_data},
      {"ends right at the limit", "10 20 30", {10, 20, 30}, ReadResult::end_of_data},
      {"a number cut by the limit", "10 20 3000", {10, 20}, ReadResult::beyond_limit},
      {"white space up to the limit, then a number", "1       2", {1}, ReadResult::beyond_limit},
      {"a word longer than the limit", std::string(100, '\0'), {}, ReadResult::beyond_limit},
  };
  for (const ReadCase& c : cases) {
    std::FILE* f = mlogtest::openBytes(c.bytes);
    ASSERT_NE(f, nullptr);
    NumberReader reader(f, limit);
    std::vector<float> values;
    float v = 0;
    ReadResult last;
    while ((last = reader.next(v)) == ReadResult::number && values.size() < 100) values.push_back(v);
    EXPECT_EQ(values, c.values) << c.what;
    EXPECT_EQ(last, c.last) << c.what;
    // One byte past the limit may be taken, to tell a file that ends there from one that goes on:
    // the position is 8 for "10 20 30" and 9 for "10 20 3000".
    EXPECT_EQ(std::ftell(f), static_cast<long>(std::min(c.bytes.size(), limit + 1))) << c.what << ": bytes taken";
    std::fclose(f);
  }
}

}  // namespace
