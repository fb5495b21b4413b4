/*
 * Pins the text-level helpers of the decimal library: normalising, display form, zero strips,
 * integer and fraction parts, sign, truncation, predicates, comparison, parsing, mantissa
 * conversions and exact shifts. Most of them rewrite their string in place, so each table lists an
 * input text and the exact text expected afterwards, blanks and signs included. Comparison and
 * parsing also rewrite their operands, and those rewrites are checked alongside the returned
 * values. Truncation reads the shared DecimalPrecision, which the test sets and then puts back to
 * 30.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decimal/decimal.h"

namespace {

struct Rewrite {
  std::string in;
  std::string out;
};

// Each input is copied before the in-place operation runs, so the table itself is never changed.
void ExpectRewrites(void (*operation)(std::string&), const std::vector<Rewrite>& cases) {
  for (const Rewrite& c : cases) {
    std::string x = c.in;
    operation(x);
    EXPECT_EQ(x, c.out) << "input \"" << c.in << "\"";
  }
}

TEST(TextForms, NormalizeGivesCanonicalFormAndKeepsLeadingBlank) {
  // Leading zeros, trailing fraction zeros, a bare point and a negative zero are removed, and an
  // empty text becomes "0"; a text starting with a blank keeps its leading zero, as " 05.10" gives
  // " 05.1".
  ExpectRewrites(DecimalNormalize, {{"0.50", ".5"},
                                    {"-0.50", "-.5"},
                                    {"100", "100"},
                                    {"100.0", "100"},
                                    {"-0", "0"},
                                    {"-0.00", "0"},
                                    {".", "0"},
                                    {"", "0"},
                                    {"12.", "12"},
                                    {"007", "7"},
                                    {" 05.10", " 05.1"},
                                    {" 5.0", " 5"}});
}

TEST(TextForms, DisplayFormPutsZeroBeforeLeadingPoint) {
  ExpectRewrites(DecimalDisplayForm,
                 {{".5", "0.5"}, {"-.5", "-0.5"}, {"-0.500", "-0.5"}, {"0", "0"}, {"12.30", "12.3"}});
}

TEST(TextForms, StripsCutOnlyWhatTheyShould) {
  // Only a text starting with '0' loses leading zeros, so "-05" stays as it is; trailing zeros are
  // cut from the integer part too, e.g. "1200" becomes "12".
  ExpectRewrites(DecimalStripLeadingZeros,
                 {{"007", "7"}, {"0.50", ".50"}, {"0.", "0"}, {"000", "0"}, {"-05", "-05"}, {"", "0"}});
  ExpectRewrites(
      DecimalStripTrailingZeros,
      {{"1200", "12"}, {"0", "0"}, {".0", "0"}, {"5.", "5"}, {"1.250", "1.25"}, {"", "0"}, {"00", "0"}});
}

TEST(TextForms, IntAndFracParts) {
  // "-.5" gives "0" but "-0.50" gives "-0", and integer leading zeros such as "007" are kept.
  ExpectRewrites(DecimalIntPart, {{"-.5", "0"},
                                  {"-0.50", "-0"},
                                  {"7", "7"},
                                  {"007", "007"},
                                  {"7.0", "7"},
                                  {"3.7", "3"},
                                  {"-3.7", "-3"},
                                  {"12.50", "12"}});
  // The sign is dropped and trailing zeros kept: "3.50" gives ".50", an integer gives "0".
  ExpectRewrites(DecimalFracPart, {{"-3.25", ".25"}, {"12", "0"}, {"3.0", ".0"}, {"3.50", ".50"}});
}

TEST(TextForms, SignOperations) {
  // Negation toggles one leading '-', so "0" becomes "-0"; Abs removes just one, so "--5" becomes
  // "-5".
  ExpectRewrites(DecimalNegate, {{"0", "-0"}, {"-0", "0"}, {"5", "-5"}, {"-.5", ".5"}});
  ExpectRewrites(DecimalAbs, {{"--5", "-5"}, {"-5", "5"}, {"5", "5"}});
}

TEST(TextForms, TruncateKeepsPrecisionPlusOneCharacters) {
  const std::string forty = "-1234567890.1234567890123456789012345678";
  ASSERT_EQ(forty.size(), 40u);
  std::string x = forty;
  // At precision 30 the 40-character text keeps 31 characters; at precision 3 " 12.345" keeps
  // four, " 12.".
  DecimalTruncate(x);
  EXPECT_EQ(x, forty.substr(0, 31));
  x = "12.5";
  DecimalTruncate(x);
  EXPECT_EQ(x, "12.5");
  DecimalPrecision = 3;
  x = " 12.345";
  DecimalTruncate(x);
  // Precision goes back to 30 before the check, since the other tests expect that value.
  DecimalPrecision = 30;
  EXPECT_EQ(x, " 12.");
}

TEST(TextForms, Predicates) {
  struct Case {
    std::string x;
    bool zero, even, odd, integer, negative;
    int16_t sign;
  };
  // Parity follows the last character, not the integer part: "0.001" and "-7.5" are odd, while
  // "12." and "error! " count as even; any leading '-' gives sign -1, even on zero.
  const std::vector<Case> cases = {
      {"", true, true, false, true, false, 1},         {"-", true, true, false, true, true, -1},
      {".", true, true, false, false, false, 1},       {"0.000", true, true, false, false, false, 1},
      {" 0", true, true, false, true, false, 1},       {"-0", true, true, false, true, true, -1},
      {"0.001", false, false, true, false, false, 1},  {"12", false, true, false, true, false, 1},
      {"13", false, false, true, true, false, 1},      {"12.", false, true, false, false, false, 1},
      {"error! ", false, true, false, true, false, 1}, {"-7.5", false, false, true, false, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.x + "\"");
    EXPECT_EQ(DecimalIsZero(c.x), c.zero);
    EXPECT_EQ(DecimalIsEven(c.x), c.even);
    EXPECT_EQ(DecimalIsOdd(c.x), c.odd);
    EXPECT_EQ(DecimalIsInteger(c.x), c.integer);
    EXPECT_EQ(DecimalIsNegative(c.x), c.negative);
    EXPECT_EQ(DecimalSign(c.x), c.sign);
  }
  EXPECT_TRUE(DecimalEqual("5", "5"));
  // Equality is by text, so "5" and "5.0" are not equal.
  EXPECT_FALSE(DecimalEqual("5", "5.0"));
  EXPECT_EQ(MaxInteger(-3, 2), 2);
  EXPECT_EQ(MaxInteger(7, -7), 7);
}

TEST(TextForms, CompareResultsAndOperandRewrites) {
  struct Case {
    std::string a, b;
    int result;
    std::string a_after, b_after;
  };
  // "-0" is less than "0" and " 0" is greater than "0"; Less and Greater must agree with Compare
  // on fresh copies of the same operands.
  const std::vector<Case> cases = {
      {"5", "0", 1, "5.", "0."},         {"1.50", "1.5", 0, "1.50", "1.50"},
      {"-.5", "-1", 1, "-.5", "-1."},    {"-.5", "-.25", -1, "-.50", "-.25"},
      {"-0", "0", -1, "-0.", "0.0"},     {" 0", "0", 1, " 0.", "0.0"},
      {".5", "123", -1, ".50", "123."},  {"12", ".5", 1, "12.", ".5"},
      {"-12", "-3", -1, "-12.", "-3.0"}, {"2.5", "10", -1, "2.5", "10."},
      {"9", "10", -1, "9.0", "10."},     {"", "0", -1, ".0", "0."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.a + "\" with \"" + c.b + "\"");
    std::string a = c.a, b = c.b;
    EXPECT_EQ(DecimalCompare(a, b), c.result);
    EXPECT_EQ(a, c.a_after);
    EXPECT_EQ(b, c.b_after);
    a = c.a, b = c.b;
    EXPECT_EQ(DecimalLess(a, b), c.result == -1);
    a = c.a, b = c.b;
    EXPECT_EQ(DecimalGreater(a, b), c.result == 1);
  }
}

TEST(TextForms, Parse) {
  struct Case {
    std::string in, out;
    int16_t len, point, sign;
  };
  // The sign and leading blanks or zeros are removed and a point added; len is the new length and
  // point its 1-based position, e.g. "12" gives "12." with len 3 and point 3.
  const std::vector<Case> cases = {
      {"-0.50", ".50", 3, 1, -1},  {"12", "12.", 3, 3, 1}, {"0", "0.", 2, 2, 1},
      {"  007.5", "7.5", 3, 2, 1}, {"", "0.", 2, 2, 1},    {"-", "0.", 2, 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.in + "\"");
    std::string x = c.in;
    int16_t len = 0, point = 0, sign = 0;
    DecimalParse(x, len, point, sign);
    EXPECT_EQ(x, c.out);
    EXPECT_EQ(len, c.len);
    EXPECT_EQ(point, c.point);
    EXPECT_EQ(sign, c.sign);
  }
}

TEST(TextForms, MantissaConversions) {
  struct ToCase {
    std::string x;
    int16_t strip;
    std::string digits;
    int16_t e, s;
  };
  // The digits keep no point or sign, and e is the power of ten of the first digit: "123.45" gives
  // "12345" with e 2, and "0.00123" gives "123" with e -3; strip 1 also drops trailing zeros.
  const std::vector<ToCase> to = {
      {"100", 1, "1", 2, 1},      {"100", 0, "100", 2, 1},   {"0.00123", 1, "123", -3, 1},
      {"-0", 1, "0", 0, -1},      {"5.", 1, "5", 0, 1},      {"123.45", 0, "12345", 2, 1},
      {"12.50", 0, "1250", 1, 1}, {"12.50", 1, "125", 1, 1}, {"-7", 1, "7", 0, -1},
      {" 5", 0, " 5", 1, 1},      {"0.000", 0, "", -4, 1},   {"-007.0700", 1, "707", 0, -1},
  };
  for (const ToCase& c : to) {
    SCOPED_TRACE("\"" + c.x + "\"");
    std::string x = c.x;
    int16_t e = 99, s = 99;
    DecimalToMantissa(x, e, s, c.strip);
    EXPECT_EQ(x, c.digits);
    EXPECT_EQ(e, c.e);
    EXPECT_EQ(s, c.s);
  }
  struct FromCase {
    std::string m;
    int16_t e, s;
    std::string x;
  };
  // The inverse mapping: "123" with e -1 gives ".123" and "5" with e 3 gives "5000"; a sign of -1
  // on a zero mantissa still gives "0".
  const std::vector<FromCase> from = {
      {"0", 0, -1, "0"},
      {"123", -1, 1, ".123"},
      {"123", -2, 1, ".0123"},
      {"5", 3, 1, "5000"},
      {"1230", 1, 1, "12.3"},
      {"12345", 2, 1, "123.45"},
      {" 5", 2, 1, " 50"},
      {"7", 0, -1, "-7"},
      {"", 4, 1, "0"},
      {"0012", 3, -1, "-12"},
      // A leading blank stays only in front of a positive value's point.
      {" 5", 0, 1, " .5"},
      {" 5", -1, 1, ".05"},
      {" 05", -2, 1, ".0005"},
      {" 5", 1, -1, "-5"},
      {" 5", -1, -1, "-.05"},
  };
  for (const FromCase& c : from) {
    SCOPED_TRACE("\"" + c.m + "\" e " + std::to_string(c.e));
    std::string m = c.m;
    DecimalFromMantissa(m, c.e, c.s);
    EXPECT_EQ(m, c.x);
  }
  // The fraction digit count is length minus e minus 1: "12" with e 3 gives 2 - 3 - 1 = -2, and
  // "123" with e -3 gives 3 + 3 - 1 = 5.
  EXPECT_EQ(MantissaFracDigits("12", 3), -2);
  EXPECT_EQ(MantissaFracDigits("12345", 2), 2);
  EXPECT_EQ(MantissaFracDigits("123", -3), 5);
}

TEST(TextForms, ShiftIsExactAndCanonical) {
  struct Case {
    std::string x;
    int16_t n;
    std::string out;
  };
  // Shifting multiplies by 10^n exactly and leaves canonical text: "350" by -4 gives ".035",
  // "007.100" by -1 gives ".71".
  const std::vector<Case> cases = {
      {"1.25", 2, "125"}, {"125", -3, ".125"}, {"0", 5, "0"},     {"3.5", 2, "350"},      {"350", -4, ".035"},
      {" 5", 1, " 50"},   {"-0.5", 1, "-5"},   {"-0", 3, "0"},    {"007.100", -1, ".71"}, {" 5", -1, " .5"},
      {" 5", -2, ".05"},  {" 50", -4, ".005"}, {"- 5", 1, "-50"}, {"- .5", 0, "-.5"}};
  for (const Case& c : cases) {
    std::string x = c.x;
    DecimalShift(x, c.n);
    EXPECT_EQ(x, c.out) << "\"" << c.x << "\" by " << c.n;
  }
}

}  // namespace
