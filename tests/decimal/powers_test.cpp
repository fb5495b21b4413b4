/*
 * Drives integer powers, general powers, roots, half-up rounding and mask formatting through
 * tables of operand texts, checking both the result text and what each call leaves in its
 * operands. Undefined cases give the text "error! ", and the root tests also check that the shared
 * precision is back at 30. Each case copies its operands, so a rewrite by one call cannot reach
 * the next case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decimal/decimal.h"

namespace {

std::string Repeat(char ch, int n) { return std::string(static_cast<size_t>(n), ch); }

// The print mask of a decimal wheel: 25 "#", with the point at 25 - wheel.
std::string WheelMask(int wheel) {
  // For wheel 2 the point lands at index 22, leaving two '#' after it; wheel 0 leaves 25 '#' with
  // no point.
  std::string mask = Repeat('#', 25);
  if (wheel > 0) mask[static_cast<size_t>(24 - wheel)] = '.';
  return mask;
}

TEST(Powers, IntPowerSquaresAndMultiplies) {
  struct Case {
    std::string a, n, r, n_after;
  };
  // A fractional index is cut toward zero and written back ("3.9" to "3", "-.5" to "0"), zero to a
  // negative index gives "error! ", and 3 to -1 gives a point and 30 threes.
  const std::vector<Case> cases = {
      {"2", "10", "1024", "10"},
      {"2", "-2", ".25", "-2"},
      {"2", "3.9", "8", "3"},
      {"0", "0", "1", "0"},
      {"7", "-.5", "1", "0"},
      {"0", "-1", "error! ", "-1"},
      {"10", " 22", "1" + Repeat('0', 22), " 22"},
      {"-3", "3", "-27", "3"},
      {"1.5", "2", "2.25", "2"},
      {" 5", "1", "5", "1"},
      {"3", "-1", "." + Repeat('3', 30), "-1"},
      {"-1.1", "7", "-1.9487171", "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " ^ " + c.n);
    std::string a = c.a, n = c.n, r;
    DecimalIntPower(a, n, r);
    EXPECT_EQ(r, c.r);
    EXPECT_EQ(n, c.n_after);
    EXPECT_EQ(a, c.a);
  }
}

TEST(Powers, PowerTakesTheIntegerBranchOrTheLogarithm) {
  std::string x = "10", y = " 7", r;
  DecimalPower(x, y, r);
  EXPECT_EQ(r, "10000000");
  EXPECT_EQ(y, " 7");

  x = "2", y = ".5";
  DecimalPower(x, y, r);
  // The exponent ".5" has no integer branch, so the result comes by way of the logarithm; only its
  // first 29 characters are compared.
  EXPECT_EQ(r.substr(0, 29), "1.414213562373095048801688724");
  EXPECT_EQ(y, ".5");

  x = "4", y = "-.5";
  DecimalPower(x, y, r);
  EXPECT_EQ(r.substr(0, 25), ".500000000000000000000000");
  EXPECT_EQ(y, "-.5");
  EXPECT_EQ(DecimalPrecision, 30);

  // Without a logarithm there is no fractional power.
  for (const char* base : {"0", "-8"}) {
    x = base, y = ".5", r = "";
    DecimalPower(x, y, r);
    EXPECT_EQ(r, "error! ") << base;
  }
}

TEST(Roots, NewtonIterationResults) {
  struct Case {
    std::string x, n, r;
  };
  // Index 0 gives "1" even for radicand 0, an even index of a negative radicand gives "error! ",
  // an odd one keeps the sign, a negative index gives the reciprocal (4 with index -2 is ".5"),
  // and index ".5" turns 2 into 4.
  const std::vector<Case> cases = {
      {"16", "2", "4"},
      {".0625", "2", ".25"},
      {"0", "2", "0"},
      {"5", "0", "1"},
      {"0", "0", "1"},
      {"-4", "2", "error! "},
      {"-8", "3", "-2"},
      {"27", "3", "3"},
      {"4", "-2", ".5"},
      {"-27", "-3", "-." + Repeat('3', 30)},
      {"1" + Repeat('0', 22), "2", "100000000000"},
      {"2", ".5", "4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x + " root " + c.n);
    std::string x = c.x, n = c.n, r;
    DecimalRoot(x, n, r);
    EXPECT_EQ(r, c.r);
    EXPECT_EQ(n, c.n);
    EXPECT_EQ(DecimalPrecision, 30);
  }
}

TEST(Roots, SquareRootOfTwoIsCutBelowTheTrueValue) {
  std::string x = "2", n = "2", r;
  DecimalRoot(x, n, r);
  const std::string true_root = "1.41421356237309504880168872420969807856967";
  // The size and prefix checks give equal lengths, so the string comparison orders the two texts
  // by their digits and shows the result lies below the true root.
  ASSERT_EQ(r.size(), 32u);  // 31 significant digits and the point
  EXPECT_EQ(r.substr(0, 29), true_root.substr(0, 29));
  EXPECT_LT(r, true_root.substr(0, r.size()));
}

// The positive radicand is expected back as "16", while the negative ones keep their trailing
// ".0".
TEST(Roots, DivisionsLeaveTheRadicandNormalised) {
  std::string x = "16.00", n = "2", r;
  DecimalRoot(x, n, r);
  EXPECT_EQ(r, "4");
  EXPECT_EQ(x, "16");
  x = "-8.0", n = "3";
  DecimalRoot(x, n, r);
  EXPECT_EQ(r, "-2");
  EXPECT_EQ(x, "-8.0");
  x = "-4.0", n = "2";
  DecimalRoot(x, n, r);
  EXPECT_EQ(x, "-4.0");
}

TEST(Rounding, HalfUpOnTheMagnitude) {
  struct Case {
    std::string x;
    int16_t places;
    std::string r;
  };
  const std::string forty = "1234567890.12345678901234567890123456789";
  ASSERT_EQ(forty.size(), 40u);
  // Negative places round to the left of the point: 567 at -3 gives 600, at -4 gives 1000 and at
  // -5 gives 0, while 12.5 at -1 gives 13; with 0 places the 40-character text comes back cut to
  // 31 characters, sign included.
  const std::vector<Case> cases = {
      {"9.96", 1, "10"},
      {"2.345", 2, "2.35"},
      {"-2.345", 2, "-2.35"},
      {"12.5", -1, "13"},
      {"567", -3, "600"},
      {"567", -4, "1000"},
      {"567", -5, "0"},
      {"967", -3, "1000"},
      {"-0.4", -1, "0"},
      {"-0.5", -1, "-1"},
      {"0.04", 1, "0.0"},
      {"0.996", 2, "1"},
      {"12.395", 2, "12.4"},
      {"0.009", 2, ".01"},
      {" 0.25", 22, " 0.25"},
      {" 0.3335", 3, " 0.334"},
      {" 0.9995", 3, " 1"},
      {"12.34", 1, "12.3"},
      {"1234", -2, "1230"},
      {forty, 0, forty.substr(0, 31)},
      {"-" + forty, 0, "-" + forty.substr(0, 30)},
  };
  for (const Case& c : cases) {
    std::string x = c.x;
    DecimalRound(x, c.places);
    EXPECT_EQ(x, c.r) << "\"" << c.x << "\" to " << c.places;
  }
}

TEST(PrintMask, WheelMasks) {
  struct Case {
    std::string x;
    int wheel;
    std::string out, x_after;
  };
  // Results are right-aligned in 25 characters and cut, not rounded ("12.99" at wheel 0 gives
  // "12"); a value too wide for the mask comes back bare, and the operand is left in display form.
  const std::vector<Case> cases = {
      {"3.14159", 2, Repeat(' ', 21) + "3.14", "3.14159"},
      {".5", 2, Repeat(' ', 21) + "0.50", "0.5"},
      {"-0.5", 0, Repeat(' ', 23) + "-0", "-0.5"},
      {"12.99", 0, Repeat(' ', 23) + "12", "12.99"},
      {"1234567890", 15, "1234567890", "1234567890"},
      {"123456789", 15, "123456789.000000000000000", "123456789"},
      {"-.25", 15, Repeat(' ', 7) + "-0.250000000000000", "-0.25"},
      {"1" + Repeat('0', 22), 2, "1" + Repeat('0', 22), "1" + Repeat('0', 22)},
      {"007.50", 2, Repeat(' ', 21) + "7.50", "7.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.x + "\" at wheel " + std::to_string(c.wheel));
    std::string x = c.x;
    EXPECT_EQ(FormatToMask(x, WheelMask(c.wheel)), c.out);
    EXPECT_EQ(x, c.x_after);
  }
  std::string x = "3.5";
  EXPECT_EQ(FormatToMask(x, "##."), " 3");
}

}  // namespace
