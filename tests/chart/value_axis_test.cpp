#include <gtest/gtest.h>

#include "value_axis.h"

using namespace chart;

namespace {

TEST(ValueAxisTest, RangesRoundToNiceSteps) {
  struct Case {
    double lo, hi;
    int length;
    double low, high, step;
  };
  // An axis of 400 pixels aiming at ticks 40 apart, never closer than 20.
  const Case cases[] = {
      {0, 1200, 400, 0, 1200, 200},
      {-20, 1200, 400, -200, 1200, 200},
      {0, 7, 400, 0, 7, 1},
      {0, 0.37, 400, 0, 0.4, 0.05},
      {-300, -5, 400, -300, 0, 50},
      {0, 0, 400, 0, 10, 1},       // all zero: an empty axis of 0 to 10
      {0, 3e38, 400, 0, 3e38, 5e37},
      {0, 1200, 60, 0, 2000, 1000},  // a short axis takes a coarser step
      // Single-precision values a hair above their decimal value end on the
      // tick they were written as; a value truly above it takes the next.
      {0, 0.6f, 400, 0, 0.6, 0.1},
      {-0.6f, 0, 400, -0.6, 0, 0.1},
      {0, 1e30f, 400, 0, 1e30, 2e29},
      {0, 600.01f, 400, 0, 700, 100},
  };
  for (const Case& c : cases) {
    const ValueScale s = chooseValueScale(c.lo, c.hi, c.length, 40, 20);
    EXPECT_DOUBLE_EQ(s.low, c.low) << c.lo << ".." << c.hi;
    EXPECT_DOUBLE_EQ(s.high, c.high) << c.lo << ".." << c.hi;
    EXPECT_DOUBLE_EQ(s.step, c.step) << c.lo << ".." << c.hi;
  }
}

TEST(ValueAxisTest, TicksNeverCloserThanTheMinimum) {
  for (double hi : {1.0, 9.99, 123.0, 1e5, 3.3e38})
    for (double lo : {0.0, -0.5, -hi, -hi / 3})
      for (int length : {50, 137, 290, 400}) {
        const ValueScale s = chooseValueScale(lo, hi, length, 40, 20);
        EXPECT_LE(s.low, lo + s.step * 1e-6);
        EXPECT_GE(s.high, hi - s.step * 1e-6);
        EXPECT_LE(s.intervals() * 20, length) << lo << ".." << hi << " in " << length;
      }
}

TEST(ValueAxisTest, LabelsReadAsRoundNumbers) {
  const ValueScale money = chooseValueScale(-20, 12000, 400, 40, 20);
  EXPECT_EQ(formatTick(12000, money), "12,000");
  EXPECT_EQ(formatTick(-2000, money), "-2,000");
  EXPECT_EQ(formatTick(0, money), "0");
  EXPECT_EQ(scaleNote(money), "");

  const ValueScale small = chooseValueScale(0, 0.37, 400, 40, 20);
  EXPECT_EQ(formatTick(0.05, small), "0.05");
  EXPECT_EQ(formatTick(0.4, small), "0.40");

  const ValueScale huge = chooseValueScale(0, 3e38, 400, 40, 20);
  EXPECT_EQ(scaleNote(huge), "x 1E36");
  EXPECT_EQ(formatTick(2.5e38, huge), "250");

  const ValueScale big = chooseValueScale(0, 1e30f, 400, 40, 20);
  EXPECT_EQ(scaleNote(big), "x 1E30");
  EXPECT_EQ(formatTick(big.high, big), "1.0");

  const ValueScale tiny = chooseValueScale(0, 4e-40, 400, 40, 20);
  EXPECT_EQ(scaleNote(tiny), "x 1E-42");
  EXPECT_EQ(formatTick(4e-40, tiny), "400");
}

}  // namespace
