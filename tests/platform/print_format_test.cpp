/*
 * Tests the number and text formats used in printing. NumberText writes a plain number.
 * FormatNumberMask fills a mask of # digit places, commas and one point. FormatTextMask fits text
 * to a width marked by backslashes. Bad masks and an infinite value fail with an illegal function
 * call.
 */
#include "platform/text/print_format.h"

#include <gtest/gtest.h>

#include <limits>

#include "support.h"

namespace platform {
namespace {

using platform_test::ErrorOf;

// A value that is not negative gets a leading blank where a minus sign would go, and every value
// gets a trailing blank. The lowest long long is printed in full.
TEST(NumberText, SignDigitsAndTrailingBlank) {
  struct Case {
    long long value;
    const char* text;
  } cases[] = {
      {0, " 0 "},
      {12, " 12 "},
      {-3, "-3 "},
      {400, " 400 "},
      {-9223372036854775807LL - 1, "-9223372036854775808 "},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

// The digits are right-aligned in the # places and rounded half away from zero. A value too wide
// for the mask is printed in full with a leading %. Commas group thousands, and a blank in the
// mask is copied as it stands. For example, 999.9996 rounds to 1000.000 and gains a comma group.
TEST(NumberMask, FormsThePrograms) {
  struct Case {
    const char* mask;
    double value;
    const char* text;
  } cases[] = {
      {"##", 5, " 5"},
      {"##", 15, "15"},
      {"##", 0, " 0"},
      {"##", 2.5, " 3"},  // half away from zero
      {"##", -5, "-5"},
      {"##", 123, "%123"},
      {"##", -15, "%-15"},
      {"###", 7, "  7"},
      {"###", 400, "400"},
      {"### ", 12, " 12 "},
      {"#,###,###.### ", 1234.5678, "    1,234.568 "},
      {"#,###,###.### ", 0, "        0.000 "},
      {"#,###,###.### ", 0.5, "        0.500 "},
      {"#,###,###.### ", 1234567.0004, "1,234,567.000 "},
      {"#,###,###.### ", -1234.5, "   -1,234.500 "},
      {"#,###,###.### ", 12345678.9, "%12,345,678.900 "},
      {"#,###,###.### ", 999.9996, "    1,000.000 "},  // rounding carries into a new group
      {".##", 0.5, ".50"},
      {"#.#", -0.25, "-.3"},  // no room for the "0": the sign keeps its place
      {"#.#", -0.04, "0.0"},  // rounds to zero: no sign
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatNumberMask(c.mask, c.value), c.text) << c.mask << " " << c.value;
}

TEST(TextMask, CutsOrPadsToTheBackslashWidth) {
  struct Case {
    const char* mask;
    const char* text;
    const char* result;
  } cases[] = {
      {"\\ \\", "ON", "ON "},         {"\\ \\", "OFF", "OFF"},          {"\\ \\", "LOCKED", "LOC"},
      {"\\    \\", "LOCK", "LOCK  "}, {"\\    \\", "UNLOCK", "UNLOCK"}, {"\\\\", "abc", "ab"},
      {"\\ \\", "", "   "},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatTextMask(c.mask, c.text), c.result) << c.mask;
}

TEST(Masks, BadMasksFailWithError5) {
  for (const char* mask : {"", "abc", ".", ",", "## ##", "##.#.#"}) {
    EXPECT_EQ(ErrorOf([&] { FormatNumberMask(mask, 1); }), kIllegalFunctionCall) << mask;
  }
  for (const char* mask : {"", "\\", "\\x\\", "\\ ", "##"}) {
    EXPECT_EQ(ErrorOf([&] { FormatTextMask(mask, "x"); }), kIllegalFunctionCall) << mask;
  }
  EXPECT_EQ(ErrorOf([] { FormatNumberMask("##", std::numeric_limits<double>::infinity()); }),
            kIllegalFunctionCall);
}

}  // namespace
}  // namespace platform
