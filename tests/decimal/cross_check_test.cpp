// Compares the four column and mantissa operations with Python's decimal
// module on random operands generated with a fixed seed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "decimal/decimal.h"

namespace {

// One generated line: the operator character, the two operand texts and the text the library is
// expected to give, read as tab-separated fields.
struct Case {
  char op;
  std::string a, b, expected;
};

// Runs the generator; an empty list when python3 is not there.
std::vector<Case> GenerateCases(int seed, int count) {
  std::vector<Case> cases;
  // The shell probe runs before popen, so a missing interpreter gives an empty list and the test
  // skips instead of failing on a broken pipe.
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) return cases;
  const std::string command = std::string("python3 '") + CROSS_CHECK_SCRIPT + "' " + std::to_string(seed) +
                              " " + std::to_string(count);
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return cases;
  std::string output;
  char buffer[4096];
  // The whole output is collected before any parsing, so a line split across two 4096-byte reads
  // is joined again.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  pclose(pipe);
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    Case c;
    std::string op;
    std::getline(fields, op, '\t');
    std::getline(fields, c.a, '\t');
    std::getline(fields, c.b, '\t');
    std::getline(fields, c.expected, '\t');
    // A line with an empty first field gets '?', which reaches the default case below and fails
    // the test.
    c.op = op.empty() ? '?' : op[0];
    cases.push_back(c);
  }
  return cases;
}

TEST(CrossCheck, AgreesWithPythonDecimalOnRandomOperands) {
  const std::vector<Case> cases = GenerateCases(20240611, 6000);
  if (cases.empty()) GTEST_SKIP() << "python3 is not available";
  // A generator that runs but prints too little still fails here: more than 5000 of the 6000
  // requested lines must come back.
  ASSERT_GT(cases.size(), 5000u);
  int failures = 0;
  for (const Case& c : cases) {
    std::string a = c.a, b = c.b, result;
    switch (c.op) {
      case '+':
        DecimalAdd(a, b, result);
        break;
      case '-':
        DecimalSubtract(a, b, result);
        break;
      case '*':
        DecimalMultiply(a, b, result);
        break;
      case '/':
        DecimalDivide(a, b, result);
        break;
      default:
        FAIL() << "unknown operation in generated case";
    }
    EXPECT_EQ(result, c.expected) << c.a << " " << c.op << " " << c.b;
    if (result != c.expected && ++failures >= 20) FAIL() << "stopping after 20 mismatches";
    // Every operation must leave the shared precision at 30 when it returns.
    ASSERT_EQ(DecimalPrecision, 30);
  }
}

}  // namespace
