/*
 * Tests the step-notation helpers of emulator/step_notation.h. They cover the table that pairs
 * each jump step with the reference step it searches, the classing of jump text by prefix and
 * slash, the operation codes, the listing text and the coding of constant digits. They also cover
 * ConstantDigitTable, which reads a constant's steps one slot at a time. The Decode helper feeds
 * steps to one table in order and stops at the first step that ends the sequence. Tests that reuse
 * one table across several Decode calls show which state carries over from one constant to the
 * next.
 */
#include "emulator/step_notation.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// In these cases the reference keeps the jump's slash and last letter and swaps the prefix: none
// becomes A, C becomes B, D becomes E, and R becomes F.
TEST(JumpReferenceTable, PairsEachJumpWithItsReference) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"V", "AV"},  {"/V", "A/V"},  {"CW", "BW"}, {"C/V", "B/V"},
      {"DY", "EY"}, {"D/Z", "E/Z"}, {"RZ", "FZ"}, {"R/Z", "F/Z"},
  };
  for (const auto& [jump, reference] : cases) {
    EXPECT_EQ(ReferenceForJump(jump), reference) << jump;
  }
}

// Exact match against the reference column only, so text such as "AV/" or "A//V" is not found.
bool IsReferenceStep(std::string_view step) {
  for (const JumpReference& row : kJumpReferenceTable) {
    if (row.reference == step) return true;
  }
  return false;
}

// Each row's jump and reference share their last character, and the two columns never mix: no jump
// is a reference and no reference is a jump.
TEST(JumpReferenceTable, EveryReferenceIsSearchedByExactlyOneJump) {
  std::set<std::string_view> jumps;
  std::set<std::string_view> references;
  for (const JumpReference& row : kJumpReferenceTable) {
    jumps.insert(row.jump);
    references.insert(row.reference);
    EXPECT_EQ(row.jump.back(), row.reference.back()) << row.jump;
    EXPECT_TRUE(IsJumpStep(row.jump));
    EXPECT_FALSE(IsReferenceStep(row.jump));
    EXPECT_TRUE(IsReferenceStep(row.reference));
    EXPECT_FALSE(IsJumpStep(row.reference));
  }
  // The sets drop duplicates, so these counts are counts of distinct jumps and distinct
  // references.
  EXPECT_EQ(jumps.size(), 32u);
  EXPECT_EQ(references.size(), 32u);
}

TEST(JumpReferenceTable, TextsOutsideTheTableAreNeitherJumpNorReference) {
  // ReferenceForJump gives the empty string for any text that is not a jump, including reference
  // texts such as "AV".
  for (std::string_view text : {"", "AV", "AV/", "A//V", "C//V", "MV", "V ", "A+", "S"}) {
    EXPECT_FALSE(IsJumpStep(text)) << text;
    EXPECT_EQ(ReferenceForJump(text), "") << text;
  }
  for (std::string_view text : {"", "V", "CV", "/V", "MV", "A//V", "GV", "AS"}) {
    EXPECT_FALSE(IsReferenceStep(text)) << text;
  }
}

// In these cases no prefix, or C, D or R, makes a jump, and A, B, E, F or M makes a reference. One
// slash after a jump prefix makes it conditional. With two slashes only a jump prefix stays
// conditional: "C//V" is, but "//V" and "B//Y" are references.
TEST(ClassifyJumpText, FollowsPrefixAndSlashRule) {
  const std::vector<std::pair<std::string, JumpKind>> cases = {
      {"V", JumpKind::kJump},
      {"CV", JumpKind::kJump},
      {"DW", JumpKind::kJump},
      {"RZ", JumpKind::kJump},
      {"AV", JumpKind::kReference},
      {"BV", JumpKind::kReference},
      {"EY", JumpKind::kReference},
      {"FZ", JumpKind::kReference},
      {"MV", JumpKind::kReference},
      {"/V", JumpKind::kConditionalJump},
      {"C/V", JumpKind::kConditionalJump},
      {"R/Z", JumpKind::kConditionalJump},
      {"A/V", JumpKind::kReference},
      {"E/Z", JumpKind::kReference},
      {"//V", JumpKind::kReference},
      {"C//V", JumpKind::kConditionalJump},
      {"D//W", JumpKind::kConditionalJump},
      {"B//Y", JumpKind::kReference},
  };
  for (const auto& [text, kind] : cases) {
    EXPECT_EQ(ClassifyJumpText(text), kind) << text;
  }
}

TEST(StepText, OperationCodes) {
  // int(c) in the message shows the code of a failing char, which may not print.
  for (char c : std::string("+-x\xF6\xFB\x18\x19\x17\x04*SVWYZ")) EXPECT_TRUE(IsOperationCode(c)) << int(c);
  for (char c : std::string("MARBCDEF/0L.tX")) EXPECT_FALSE(IsOperationCode(c)) << c;
}

// Only three-character steps with a slash in the middle change: the letter is lowered and the
// slash dropped, so "B/+" becomes "b+". "/V", "B//+" and "BC+" stay as they are.
TEST(StepText, ListingInstructionTextLowersOnlyThreeCharacterSplitSteps) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"B/+", "b+"}, {"C/V", "cV"},      {"A/\x18", "a\x18"}, {"R/*", "r*"},  {"/V", "/V"},
      {"+", "+"},    {"M\x04", "M\x04"}, {"B//+", "B//+"},    {"BC+", "BC+"}, {"", ""},
  };
  for (const auto& [step, text] : cases) EXPECT_EQ(ListingInstructionText(step), text) << step;
}

// codes[d] is the code of digit d, so one string checks both directions: '0' pairs with 'S' and
// '4' with '+'.
TEST(ConstantDigitCode, CodesTheTenDigitsBothWays) {
  const std::string codes = "S\x19\x18\x17+-x\xF6\x04*";
  for (int d = 0; d < 10; ++d) {
    const char digit = static_cast<char>('0' + d);
    EXPECT_EQ(ConstantDigitCode(digit), codes[static_cast<std::size_t>(d)]) << d;
    EXPECT_EQ(ConstantDigitOf(codes[static_cast<std::size_t>(d)]), digit) << d;
  }
  for (char c : std::string("./ -AVWYZ\xFB")) {
    EXPECT_EQ(ConstantDigitCode(c), '\0') << c;
  }
  for (char c : std::string("VWYZ\xFB/0D")) EXPECT_EQ(ConstantDigitOf(c), '\0') << c;
  EXPECT_EQ(ConstantDigitOf('\0'), '\0');
}

// A two-character step is letter and code with no mark. With three or more, the second character
// is the mark and the third the code, whatever they are, and the rest is ignored: "ABCD" gives A,
// B, C.
TEST(ConstantStep, SplitsLetterMarkAndCode) {
  struct Case {
    std::string step, letter, mark, code;
  };
  const std::vector<Case> cases = {
      {"R-", "R", "", "-"}, {"R/\x18", "R", "/", "\x18"}, {"D", "D", "", ""},
      {"", "", "", ""},     {"ABCD", "A", "B", "C"},      {"//x", "/", "/", "x"},
  };
  for (const Case& c : cases) {
    const ConstantStepParts parts = SplitConstantStep(c.step);
    EXPECT_EQ(parts.letter, c.letter) << c.step;
    EXPECT_EQ(parts.mark, c.mark) << c.step;
    EXPECT_EQ(parts.code, c.code) << c.step;
  }
}

// The digits read back for the slots used, how the sequence ended, and how many steps were read.
struct Decoded {
  std::string digits;
  ConstantStepEnd end;
  int count;
};

// Reads digit steps until one ends the sequence, as both readers do.
Decoded Decode(ConstantDigitTable& table, const std::vector<std::string>& steps) {
  // Pre-increment gives the first step slot 1; slot 0 throws.
  int index = 0;
  ConstantStepEnd end = ConstantStepEnd::kContinue;
  for (const std::string& step : steps) {
    end = table.ReadStep(++index, step);
    if (end != ConstantStepEnd::kContinue) break;
  }
  // Digits covers only the steps actually read. If no step ends the sequence, end stays kContinue.
  return {table.Digits(index), end, index};
}

// With the digit codes above, '-' is 5, '\x18' is 2 and '\x19' is 1. So "R-", "R/\x18", "D\x19"
// reads back "12.5": the digits come out in reverse step order, with a point after each slashed
// step's digit. D ends positive and E ends negative.
TEST(ConstantDigitTable, DecodesSequences) {
  struct Case {
    std::vector<std::string> steps;
    std::string digits;
    ConstantStepEnd end;
  };
  const std::vector<Case> cases = {
      {{"R-", "R/\x18", "D\x19"}, "12.5", ConstantStepEnd::kPositive},
      {{"R/\x17", "R\x18", "D\x19"}, "123.", ConstantStepEnd::kPositive},
      {{"E/\x17"}, "3.", ConstantStepEnd::kNegative},
      {{"RS", "D/S"}, "0.0", ConstantStepEnd::kPositive},
      {{"R/S", "D/S"}, "0.0.", ConstantStepEnd::kPositive},
      {{"F\x18", "R/\x18", "D\x19"}, "12.2", ConstantStepEnd::kPositive},
      {{"R+", "R/x", "E\x18"}, "26.4", ConstantStepEnd::kNegative},
      {{"F+", "F/x", "F\x18", "D\x19"}, "126.4", ConstantStepEnd::kPositive},
      // A step lettered D or E ends the sequence whatever its code.
      {{"R+", "DV", "R\x18"}, "4", ConstantStepEnd::kPositive},
      {{"R/*", "R*", "R*", "R*", "R*", "R*", "R*", "R*", "R*", "R*", "D*"},
       "99999999999.",
       ConstantStepEnd::kPositive},
  };
  for (const Case& c : cases) {
    ConstantDigitTable table;
    const Decoded decoded = Decode(table, c.steps);
    EXPECT_EQ(decoded.digits, c.digits) << c.digits;
    EXPECT_EQ(decoded.end, c.end) << c.digits;
  }
}

// One table serves every Decode call here, so each call's slots 1 to 3 overwrite or keep the last
// call's digits.
TEST(ConstantDigitTable, SlotsKeepDigitsOfEarlierConstants) {
  ConstantDigitTable table;
  EXPECT_EQ(Decode(table, {"RV"}).digits, "");  // a slot never written gives nothing
  EXPECT_EQ(Decode(table, {"R-", "R/\x18", "D\x19"}).digits, "12.5");
  // Codes that are no digit codes keep the 5 and the 2 of the earlier constant.
  EXPECT_EQ(Decode(table, {"RV", "R/W", "D\x17"}).digits, "32.5");
  // The point flags do not persist: each step sets its own.
  EXPECT_EQ(Decode(table, {"RV", "RW", "DY"}).digits, "325");
}

// Slots run from 1 to kSlots inclusive; 0 and kSlots + 1 throw std::out_of_range.
TEST(ConstantDigitTable, RejectsSlotsOutsideTheTable) {
  ConstantDigitTable table;
  EXPECT_THROW(table.ReadStep(0, "D\x19"), std::out_of_range);
  EXPECT_THROW(table.ReadStep(ConstantDigitTable::kSlots + 1, "D\x19"), std::out_of_range);
  EXPECT_EQ(table.ReadStep(ConstantDigitTable::kSlots, "D\x19"), ConstantStepEnd::kPositive);
}

}  // namespace
