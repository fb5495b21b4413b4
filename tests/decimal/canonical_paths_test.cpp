// Canonical operands take the word-wise methods; the same values written
// with a trailing zero or point take the general ones. Both must give the
// same result, and the canonical operands must come back unchanged.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "decimal/decimal.h"

namespace {

using Operation = void (*)(std::string&, std::string&, std::string&);

// A random canonical text: up to `max_int` integer and `max_frac` fraction
// digits, sometimes negative, sometimes with zeros right after the point or
// at the end of the integer part.
std::string RandomCanonical(std::mt19937& random, int max_int, int max_frac) {
  std::uniform_int_distribution<int> digit(0, 9);
  const int int_count = std::uniform_int_distribution<int>(0, max_int)(random);
  const int frac_count = std::uniform_int_distribution<int>(0, max_frac)(random);
  std::string text;
  for (int k = 0; k < int_count; ++k)
    text.push_back(static_cast<char>('0' + (k == 0 ? 1 + digit(random) % 9 : digit(random))));
  if (int_count > 0 && random() % 4 == 0) text.append(random() % 12, '0');
  std::string frac;
  if (frac_count > 0 && random() % 4 == 0) frac.append(random() % 12, '0');
  for (int k = 0; k < frac_count; ++k) frac.push_back(static_cast<char>('0' + digit(random)));
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  if (!frac.empty()) text += "." + frac;
  if (text.empty()) return "0";
  if (random() % 3 == 0) text.insert(0, 1, '-');
  return text;
}

// The same value, not canonical: a zero after the fraction, or a point after
// an integer.
std::string Twin(const std::string& canonical) {
  return canonical + (canonical.find('.') == std::string::npos ? "." : "0");
}

std::string Result(Operation operation, std::string a, std::string b) {
  std::string c;
  operation(a, b, c);
  return c;
}

TEST(CanonicalPaths, AgreeWithTheGeneralMethodsOnEveryLength) {
  struct Case {
    const char* name;
    Operation operation;
  };
  const std::vector<Case> operations = {{"add", DecimalAdd},
                                        {"subtract", DecimalSubtract},
                                        {"multiply", DecimalMultiply},
                                        {"divide", DecimalDivide}};
  // Short texts, texts around one and two eight-digit groups, and texts too
  // long for the buffers kept on the stack.
  const std::vector<std::pair<int, int>> sizes = {{3, 3}, {9, 9}, {17, 17}, {24, 40}, {120, 120}};
  const std::vector<int16_t> precisions = {30, 35, 0, 7};
  std::mt19937 random(1101);
  int failures = 0;
  for (const Case& op : operations) {
    for (const auto& [max_int, max_frac] : sizes) {
      for (int round = 0; round < 400; ++round) {
        const std::string a = RandomCanonical(random, max_int, max_frac);
        const std::string b =
            RandomCanonical(random, round % 2 == 0 ? max_int : 9, round % 2 == 0 ? max_frac : 9);
        if (op.operation == DecimalDivide && DecimalIsZero(b)) continue;
        DecimalPrecision = precisions[static_cast<size_t>(round) % precisions.size()];
        std::string x = a, y = b, canonical;
        op.operation(x, y, canonical);
        const std::string general = Result(op.operation, Twin(a), b);
        const std::string general_b = Result(op.operation, a, Twin(b));
        const int16_t precision = DecimalPrecision;
        DecimalPrecision = 30;
        SCOPED_TRACE(std::string(op.name) + " " + a + " " + b + " at precision " + std::to_string(precision));
        EXPECT_EQ(canonical, general);
        EXPECT_EQ(canonical, general_b);
        EXPECT_EQ(x, a);
        EXPECT_EQ(y, b);
        if ((canonical != general || canonical != general_b || x != a || y != b) && ++failures >= 10) {
          FAIL() << "stopping after 10 mismatches";
        }
      }
    }
  }
}

TEST(CanonicalPaths, NearlyCanonicalTextsTakeTheGeneralMethods) {
  // Texts a character away from canonical go the general way, which reads a
  // blank or another non-digit as a zero digit and rewrites the operand;
  // canonical texts across a group boundary come back as they were.
  struct Case {
    std::string a, b, sum, a_after;
  };
  const std::vector<Case> cases = {
      {"1.20", "1", "2.2", "1.2"},
      {"01", "1", "2", "1"},
      {"-0", "5", "5", "-0"},
      {"1.", "1", "2", "1"},
      {".", "1", "1", "0"},
      {" 5", "1", "6", "5"},
      {"12345678.5", "1", "12345679.5", "12345678.5"},
      {"123456789012345678.50", "1", "123456789012345679.5", "123456789012345678.5"},
      {"1.2x5", "1", "2.205", "1.2x5"},
      {"-12345678901234567.x", "1", "-12345678901234566", "-12345678901234567.x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " + " + c.b);
    std::string a = c.a, b = c.b, sum;
    DecimalAdd(a, b, sum);
    EXPECT_EQ(sum, c.sum);
    EXPECT_EQ(a, c.a_after);
  }
}

}  // namespace
