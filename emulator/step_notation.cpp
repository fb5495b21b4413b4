/*
 * Converts between the text forms of program steps. A table pairs each jump text with the text of
 * the reference step it goes to, and ClassifyJumpText sorts a text into a jump, a conditional jump
 * or a reference. Listings shorten a three-character "/" step to a lowercase letter plus its last
 * character. Constant steps are split into code, mark and letter; ConstantDigitTable stores each
 * step's digit and point by slot through ReadStep, and Digits assembles them into number text.
 */
#include "emulator/step_notation.h"

namespace {

// IsOperationCode accepts exactly these characters.
constexpr std::string_view kOperationCodes = "+-x\xF6\xFB\x18\x19\x17\x04*SVWYZ";

// Digit d is coded by kDigitCodes[d].
constexpr std::string_view kDigitCodes = "S\x19\x18\x17+-x\xF6\x04*";

// Changes only A to Z, whatever the locale.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// The reference keeps any "/" and replaces the prefix: none becomes A, C becomes B, D becomes E
// and R becomes F. ReferenceForJump returns the first row that matches.
const std::array<JumpReference, 32> kJumpReferenceTable = {{
    {"V", "AV"},    {"W", "AW"},    {"Y", "AY"},    {"Z", "AZ"},    {"CV", "BV"},   {"CW", "BW"},
    {"CY", "BY"},   {"CZ", "BZ"},   {"DV", "EV"},   {"DW", "EW"},   {"DY", "EY"},   {"DZ", "EZ"},
    {"RV", "FV"},   {"RW", "FW"},   {"RY", "FY"},   {"RZ", "FZ"},   {"/V", "A/V"},  {"/W", "A/W"},
    {"/Y", "A/Y"},  {"/Z", "A/Z"},  {"C/V", "B/V"}, {"C/W", "B/W"}, {"C/Y", "B/Y"}, {"C/Z", "B/Z"},
    {"D/V", "E/V"}, {"D/W", "E/W"}, {"D/Y", "E/Y"}, {"D/Z", "E/Z"}, {"R/V", "F/V"}, {"R/W", "F/W"},
    {"R/Y", "F/Y"}, {"R/Z", "F/Z"},
}};

bool IsOperationCode(char c) { return kOperationCodes.find(c) != std::string_view::npos; }

std::string ListingInstructionText(std::string_view step) {
  // "D/Y" gives "dY"; any other text is returned unchanged.
  if (step.size() == 3 && step[1] == '/') return std::string{LowerAscii(step[0]), step[2]};
  return std::string(step);
}

std::string_view ReferenceForJump(std::string_view jump) {
  for (const JumpReference& row : kJumpReferenceTable) {
    if (row.jump == jump) return row.reference;
  }
  return {};
}

bool IsJumpStep(std::string_view step) { return !ReferenceForJump(step).empty(); }

JumpKind ClassifyJumpText(std::string_view text) {
  const bool jump_prefix = !text.empty() && (text[0] == 'C' || text[0] == 'D' || text[0] == 'R');
  if (text.find('/') == std::string_view::npos) {
    // Without "/", a single character or a C, D or R prefix makes a jump; anything else, such as
    // "BW", is a reference.
    return (text.size() == 1 || jump_prefix) ? JumpKind::kJump : JumpKind::kReference;
  }
  // With "/", two characters or a C, D or R prefix make a conditional jump, so "/V" is conditional
  // and "A/V" is a reference.
  return (text.size() == 2 || jump_prefix) ? JumpKind::kConditionalJump : JumpKind::kReference;
}

char ConstantDigitCode(char digit) {
  if (digit < '0' || digit > '9') return '\0';
  return kDigitCodes[static_cast<std::size_t>(digit - '0')];
}

char ConstantDigitOf(char code) {
  const std::size_t at = kDigitCodes.find(code);
  // A code's position in kDigitCodes is its digit; a code not in the table gives '\0'.
  return at == std::string_view::npos ? '\0' : static_cast<char>('0' + at);
}

ConstantStepParts SplitConstantStep(std::string_view step) {
  // A two-character step has no mark. Shorter steps give empty parts instead of failing.
  if (step.size() == 2) return {step.substr(0, 1), {}, step.substr(1, 1)};
  return {step.substr(0, 1), step.substr(std::min<std::size_t>(1, step.size()), 1),
          step.substr(std::min<std::size_t>(2, step.size()), 1)};
}

// Index counts from 1, and at() throws on an index outside the table. A code that is no digit
// leaves the slot's earlier digit in place, while the point is always overwritten. A letter D or E
// ends the constant as positive or negative.
ConstantStepEnd ConstantDigitTable::ReadStep(int index, std::string_view step) {
  const ConstantStepParts parts = SplitConstantStep(step);
  const std::size_t slot = static_cast<std::size_t>(index - 1);
  const char digit = parts.code.size() == 1 ? ConstantDigitOf(parts.code[0]) : '\0';
  if (digit != '\0') digit_.at(slot) = digit;
  point_.at(slot) = parts.mark == "/";
  if (parts.letter == "D") return ConstantStepEnd::kPositive;
  if (parts.letter == "E") return ConstantStepEnd::kNegative;
  return ConstantStepEnd::kContinue;
}

std::string ConstantDigitTable::Digits(int count) const {
  std::string text;
  // Builds the text from the highest slot down to slot 1. With slot 2 holding "2" and a point and
  // slot 1 holding "5", a count of 2 gives "2.5"; counts above kSlots are cut to kSlots.
  for (int slot = std::min(count, kSlots) - 1; slot >= 0; --slot) {
    const auto at = static_cast<std::size_t>(slot);
    if (digit_[at] != '\0') text += digit_[at];
    if (point_[at]) text += '.';
  }
  return text;
}
