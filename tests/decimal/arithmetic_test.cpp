/*
 * Pins the decimal-string arithmetic to exact results. Each operation takes numbers as digit
 * strings that may carry a sign, a leading blank, leading zeros or trailing fraction zeros, and
 * writes its result into an output string. The two-operand tests also record how each call
 * rewrites its operands in place. Every check expects the shared DecimalPrecision to be 30 after
 * the call; the digit-method test sets it per case and puts it back. A zero divisor gives the text
 * "error! " in place of a number.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decimal/decimal.h"

namespace {

using BinaryOperation = void (*)(std::string&, std::string&, std::string&);

// One call of a two-operand operation: the result and both operands after it.
struct BinaryCase {
  std::string a, b;
  std::string c;
  std::string a_after, b_after;
};

// Works on copies, so the case table stays intact. The result is seeded with "stale", so a call
// that never writes c fails the first check.
void ExpectBinary(BinaryOperation operation, const std::vector<BinaryCase>& cases) {
  for (const BinaryCase& t : cases) {
    SCOPED_TRACE("\"" + t.a + "\" and \"" + t.b + "\"");
    std::string a = t.a, b = t.b, c = "stale";
    operation(a, b, c);
    EXPECT_EQ(c, t.c);
    EXPECT_EQ(a, t.a_after);
    EXPECT_EQ(b, t.b_after);
    EXPECT_EQ(DecimalPrecision, 30);
  }
}

std::string Repeat(char ch, int n) { return std::string(static_cast<size_t>(n), ch); }

TEST(Addition, ExactSumsAndOperandRewrites) {
  ExpectBinary(DecimalAdd, {
                               {"0.1", "0.2", ".3", ".1", ".2"},
                               {"9.99", "0.01", "10", "9.99", ".01"},
                               {"99", "1", "100", "99", "1"},
                               {"1.25", "3", "4.25", "1.25", "3"},
                               {"-5", "3", "-2", "-5", "3"},
                               {"5", "-3", "2", "5", "-3"},
                               {"-5", "-3", "-8", "-5", "-3"},
                               {"-0.5", "0.5", "0", "-.5", ".5"},
                               {"1.50", " 2", "3.5", "1.5", "2"},
                               {" 5", " 0.5", "5.5", "5", ".5"},
                               {Repeat('9', 30), "1", "1" + Repeat('0', 30), Repeat('9', 30), "1"},
                               {"-0", "0", "0", "-0", "0"},
                               {"-0", "-0", "0", "0", "0"},
                               {"0", "-0", "0", "0", "-0"},
                               {"12.", "", "12", "12", "0"},
                               {"007.50", "-0.25", "7.25", "7.5", "-.25"},
                           });
}

// Differences take the same forms as sums. An empty minuend counts as 0 and becomes "0", and 1
// followed by thirty zeros minus 1 borrows through every column to thirty nines.
TEST(Subtraction, ExactDifferencesAndOperandRewrites) {
  ExpectBinary(DecimalSubtract, {
                                    {"5", "7", "-2", "5", "7"},
                                    {"-5", "-7", "2", "-5", "-7"},
                                    {"7", "-5", "12", "7", "-5"},
                                    {"-7", "5", "-12", "-7", "5"},
                                    {"-5", "0", "-5", "-5", "0"},
                                    {"1.5", "1.5", "0", "1.5", "1.5"},
                                    {"-2", "-2", "0", "-2", "-2"},
                                    {"", "3", "-3", "0", "3"},
                                    {"5", "-0", "5", "5", "-0"},
                                    {"-0", "-0", "0", "0", "0"},
                                    {"3", "10.5", "-7.5", "3", "10.5"},
                                    {"1", ".001", ".999", "1", ".001"},
                                    {"1" + Repeat('0', 30), "1", Repeat('9', 30), "1" + Repeat('0', 30), "1"},
                                    {" 0.5", "0.25", ".25", ".5", ".25"},
                                    // A blank inside a text (a product by a power of ten keeps a keyed
                                    // number's blank) sorts below every digit but counts 0 in its column:
                                    // the comparison puts .02 on top, and the borrow left over the top
                                    // column is dropped, as the columns are written.
                                    {"0. 3", ".02", "-.99", ". 3", ".02"},
                                    {".02", ". 3", ".99", ".02", ". 3"},
                                });
}

// Adds a 16-bit integer at the units digit and keeps the fraction as written, so 12.50 + 1 gives
// 13.50. A result below zero clamps to 0 and loses its fraction: .5 - 1 and 5 - 7 both give 0.
// Adding anything strips leading zeros (007 + 1 gives 8), but adding 0 leaves the text untouched.
// An empty text counts as 0. Both ends of the int16_t range are covered: 9 + 32767 gives 32776,
// and 40000 - 32768 gives 7232.
TEST(Addition, AddSmallWorksAtTheUnitsDigit) {
  struct Case {
    std::string x;
    int16_t n;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"007", 1, "8"},
      {"995", 7, "1002"},
      {".5", 1, "1.5"},
      {".5", -1, "0"},
      {"5", -7, "0"},
      {"100", -1, "99"},
      {"105", -30, "75"},
      {"12.50", 1, "13.50"},
      {"0012.50", 0, "0012.50"},
      {"9", 32767, "32776"},
      {"40000", -32768, "7232"},
      {"", 3, "3"},
  };
  for (const Case& c : cases) {
    std::string x = c.x;
    DecimalAddSmall(x, c.n);
    EXPECT_EQ(x, c.out) << "\"" << c.x << "\" with " << c.n;
  }
}

// A zero product prints as a bare 0 whatever the signs. Eight- and nine-digit operands give the
// full product, testing carries along long columns. Rewrites differ by case: 1.50 times 3 rewrites
// a to 1.5, 1.50 times 10 leaves it, and -0.0020 becomes -.002.
TEST(Multiplication, ProductsAndOperandRewrites) {
  ExpectBinary(DecimalMultiply, {
                                    {"0", "-5", "0", "0", "-5"},
                                    {"0", "-10", "0", "0", "-10"},
                                    {"-3", "-10", "30", "-3", "-10"},
                                    {"2.5", "-0.1", "-.25", "2.5", "-0.1"},
                                    {".5", ".5", ".25", ".5", ".5"},
                                    {"1.5", "2", "3", "1.5", "2"},
                                    {"123456789", "123456789", "15241578750190521", "123456789", "123456789"},
                                    {"123456789", "12345678", "1524157763907942", "123456789", "12345678"},
                                    {"12345678", "-123456789", "-1524157763907942", "12345678", "-123456789"},
                                    // A keyed number's blank stays only in front: after the point
                                    // or behind the sign it is the digit 0.
                                    {" 5", "10", " 50", " 5", "10"},
                                    {" 5", "0.1", " .5", " 5", "0.1"},
                                    {" 5", "0.01", ".05", " 5", "0.01"},
                                    {" 5", "-10", "-50", " 5", "-10"},
                                    {" 5", "-1", "-5", " 5", "-1"},
                                    {" 6", "-0.0001", "-.0006", " 6", "-0.0001"},
                                    {" 05", "0.001", ".005", " 05", "0.001"},
                                    {" 10", "0.01", " .1", " 10", "0.01"},
                                    {" 5", "3", "15", " 5", "3"},
                                    {"1.50", "3", "4.5", "1.5", "3"},
                                    {"1.50", "10", "15", "1.50", "10"},
                                    {"-0", "3", "0", "0", "3"},
                                    {"7", "0.00", "0", "7", "0.00"},
                                    {"-1.5", "-0.0020", ".003", "-1.5", "-.002"},
                                    {"99999999", "99999999", "9999999800000001", "99999999", "99999999"},
                                });
}

// Quotients are cut, not rounded: 2/3 ends in 6. The digits kept depend on the operands; 10^40 / 7
// gives all forty integer digits and no fraction. Any zero divisor (-0, 0.00 or one with a blank)
// gives "error! " and leaves both operands as they were. The dividend's leading blank survives
// only with an integer digit: " 50" / 10 gives " 5", but " 5" / 100 gives .05.
TEST(Division, CutQuotientsAndOperandRewrites) {
  ExpectBinary(DecimalDivide,
               {
                   {"1", "3", "." + Repeat('3', 30), "1", "3"},
                   {"2", "3", "." + Repeat('6', 30), "2", "3"},
                   {"100", "30", "3." + Repeat('3', 29), "100", "30"},
                   {"10", "4", "2.5", "10", "4"},
                   {"5", "100", ".05", "5", "100"},
                   {"5", "-0.1", "-50", "5", "-0.1"},
                   {"0", "-5", "0", "0", "-5"},
                   {"1", "123456789", ".00000000810000007371000067076100610392", "1", "123456789"},
                   {"98765432109876543210", "1234567890123", "80000000.72902960656163620000915",
                    "98765432109876543210", "1234567890123"},
                   {"1" + Repeat('0', 40), "7", "1428571428571428571428571428571428571428",
                    "1" + Repeat('0', 40), "7"},
                   {"1.50", "3", ".5", "1.5", "3"},
                   {"1.50", "10", ".15", "1.50", "10"},
                   {"-7.50", "-2.50", "3", "-7.5", "-2.5"},
                   {"5", "0", "error! ", "5", "0"},
                   {"5", "-0", "error! ", "5", "-0"},
                   {"5", "0.00", "error! ", "5", "0.00"},
                   {"5", " 0", "error! ", "5", " 0"},
                   {" 5", "100", ".05", " 5", "100"},
                   {" 5", "-10000000", "-.0000005", " 5", "-10000000"},
                   {" 5", "-1", "-5", " 5", "-1"},
                   {" 50", "10", " 5", " 50", "10"},
               });
}

// The quotient is the integer part cut toward zero, and the remainder has no sign: -17 / 5 gives
// -3 and 2, and -3 / 5 gives 0 and 3. With an integer divisor, the dividend's fraction is ignored,
// so 17.9 / 5 gives 3 and 2. A divisor with fraction digits scales both sides by ten per digit as
// written: 7 / 2.50 becomes 700 / 250, giving 2 and 200, although b is rewritten to 2.5. A zero
// divisor leaves r untouched.
TEST(Division, RemainderDivisionTable) {
  struct Case {
    std::string a, b, q, r, a_after, b_after;
  };
  const std::vector<Case> cases = {
      {"17", "5", "3", "2", "17", "5"},
      {"17.9", "5", "3", "2", "17.9", "5"},
      {"1.7", "5", "0", "1", "1.7", "5"},
      {".3", "5", "0", "0", ".3", "5"},
      {"7", "2.5", "2", "20", "7", "2.5"},
      {"7", "2.50", "2", "200", "7", "2.5"},
      {"17", "0.5", "34", "0", "17", ".5"},
      {"-17", "5", "-3", "2", "-17", "5"},
      {"3", "5", "0", "3", "3", "5"},
      {"-3", "5", "0", "3", "-3", "5"},
      {"1" + Repeat('0', 21), "123456789012", "8100000072", "113911191136", "1" + Repeat('0', 21),
       "123456789012"},
      {"17", "0", "error! ", "kept", "17", "0"},
      {"017.0", "-0.00", "error! ", "kept", "017.0", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.a + "\" and \"" + c.b + "\"");
    std::string a = c.a, b = c.b, q, r = "kept";
    DecimalDivideRem(a, b, q, r);
    EXPECT_EQ(q, c.q);
    EXPECT_EQ(r, c.r);
    EXPECT_EQ(a, c.a_after);
    EXPECT_EQ(b, c.b_after);
    EXPECT_EQ(DecimalPrecision, 30);
    // DecimalIntDivide must give the same quotient, including "error! " for a zero divisor.
    a = c.a, b = c.b, q = "";
    DecimalIntDivide(a, b, q);
    EXPECT_EQ(q, c.q);
  }
}

// Works in place: the value becomes 1 divided by itself, cut like DecimalDivide, and 0 becomes
// "error! ".
TEST(Division, Reciprocal) {
  for (const auto& [x, expected] : std::vector<std::pair<std::string, std::string>>{
           {"4", ".25"}, {"0", "error! "}, {"-8", "-.125"}, {"3", "." + Repeat('3', 30)}}) {
    std::string value = x;
    DecimalReciprocal(value);
    EXPECT_EQ(value, expected) << x;
  }
}

// DecimalMultiplyLong pads the product with leading zeros to the two operand lengths added, so 05
// times 12 gives 0060 and 12 plus 9 digits gives 21. The DecimalMultiplyShort results here carry
// no leading zero.
TEST(DigitMethods, ShortAndLongGiveTheirStatedDigitCounts) {
  std::string c;
  DecimalMultiplyLong("05", "12", c);
  EXPECT_EQ(c, "0060");
  DecimalMultiplyLong("999999999999", "999999999", c);
  EXPECT_EQ(c, "999999998999000000001");
  DecimalMultiplyShort(" 5", "3", c);
  EXPECT_EQ(c, "15");
  DecimalMultiplyShort("05", "2", c);
  EXPECT_EQ(c, "10");
  DecimalMultiplyShort("99", "99999999", c);
  EXPECT_EQ(c, "9899999901");

  struct Case {
    int16_t precision;
    std::string a, b, q, r;
  };
  // The dividend is aligned to DecimalPrecision digits, cut or padded with zeros on the right,
  // then divided as an integer, and the quotient is padded on the left to that count. At precision
  // 3, 123456 becomes 123, and 123 / 7 gives 17 remainder 4, written 017. At precision 12, 1
  // becomes 100000000000, giving 810 remainder 910. At precision 0 the short method gives 0 and 0,
  // the long method two empty strings.
  const std::vector<Case> division = {
      {5, "1", "3", "03333", "1"},
      {0, "1", "3", "0", "0"},
      {3, "123456", "7", "017", "4"},
      {3, "1", "123456789", "000", "100"},
      {0, "1", "123456789", "", ""},
      {12, "1", "123456789", "000000000810", "910"},
      {30, "98765432109876543210", "123456789012345678901", "000000000000000000008000000072",
       "111111192003111119128"},
  };
  for (const Case& c : division) {
    SCOPED_TRACE(c.a + " / " + c.b);
    std::string q = "old", r = "old";
    DecimalPrecision = c.precision;
    // Divisors of up to eight characters use the short method; longer ones use the long method.
    if (c.b.size() <= 8) {
      DecimalDivideShort(c.a, c.b, q, r);
    } else {
      DecimalDivideLong(c.a, c.b, q, r);
    }
    // Put back before the checks, so the tests that expect 30 still see it after a failing case.
    DecimalPrecision = 30;
    EXPECT_EQ(q, c.q);
    EXPECT_EQ(r, c.r);
  }
}

}  // namespace
