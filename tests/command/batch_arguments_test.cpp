/*
 * Checks how a batch line is cut into words and how its percent signs give way to parameters,
 * environment values or nothing.
 */
#include "batch_arguments.h"

#include <gtest/gtest.h>

#include "environment_variables.h"

namespace command {
namespace {

TEST(BatchArguments, WordsSplitAtEveryDosDelimiter) {
  EXPECT_EQ(splitWords("  a,b;c=d\te  LOG.DAT "), (std::vector<std::string>{"a", "b", "c", "d", "e", "LOG.DAT"}));
  EXPECT_EQ(splitWords(",;= \t"), std::vector<std::string>{});
}

TEST(BatchArguments, ParametersPercentAndEnvironmentAreReplaced) {
  // Set in capitals but asked for below as %mlogtestvar%, so the lookup must ignore case.
  mlogtest::setVariable("MLOGTESTVAR", "value");
  const std::vector<std::string> parameters = {"mlogback.bat", "a", "LOG.DAT"};
  struct Case { std::string line, expanded; };
  for (const Case& c : {Case{"copy mntdata\\%2 %1:\\mntdata", "copy mntdata\\LOG.DAT a:\\mntdata"},
                        Case{"%0 %3 %9.", "mlogback.bat  ."}, Case{"100%% sure", "100% sure"},
                        Case{"[%mlogtestvar%] [%NOSUCHVARIABLE%]", "[value] []"}, Case{"50%", "50"}}) {
    // The parameters have indexes 0 to 2, so %3 and %9 expand to nothing.
    EXPECT_EQ(expandParameters(c.line, parameters), c.expanded) << c.line;
  }
}

}  // namespace
}  // namespace command
