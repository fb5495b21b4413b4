// The notation of program steps, shared by the emulator's program memory and card files and by the
// listing translator: step texts, their operation codes and register letters, the jump and reference
// steps, and numbers stored as constant sequences. Pure functions and tables, no machine state.
#pragma once

#include <array>
#include <string>
#include <string_view>

// Operation codes outside printable ASCII (code page 437 bytes).
inline constexpr char kArrowUpDown = '\x17';  // exchange
inline constexpr char kArrowUp = '\x18';      // store M into a register
inline constexpr char kArrowDown = '\x19';    // register into A
inline constexpr char kDiamond = '\x04';      // print
inline constexpr char kDivide = '\xF6';
inline constexpr char kRoot = '\xFB';

// A step's last character: one of + - x ÷ √ ↑ ↓ ↨ ♦ * S V W Y Z.
bool IsOperationCode(char c);

// The instruction text of a listing line: a three-character step with "/" second is written as its
// letter in lower case and its last character ("B/+" as "b+"); every other step is unchanged.
std::string ListingInstructionText(std::string_view step);

// One row of the jump/reference table: the jump step and the reference step it searches for.
struct JumpReference {
  std::string_view jump;
  std::string_view reference;
};

// The 32 jump steps, each paired with the one reference step it searches for.
extern const std::array<JumpReference, 32> kJumpReferenceTable;

// The reference step the jump step searches for, or the empty view when `jump` is no jump step.
std::string_view ReferenceForJump(std::string_view jump);

bool IsJumpStep(std::string_view step);

// How a text ending in V, W, Y or Z acts when executed. Without "/": a jump when it has one character
// or begins with C, D or R. With "/" anywhere: a conditional jump when it has exactly two characters or
// begins with C, D or R. Anything else is a reference step.
enum class JumpKind { kJump, kConditionalJump, kReference };
JumpKind ClassifyJumpText(std::string_view text);

// The step that opens a constant sequence: A, "/", ↑.
inline constexpr std::string_view kConstantStart = "A/\x18";

// The operation code that codes a digit in a constant sequence ('0' to '9'), or '\0' for anything else.
char ConstantDigitCode(char digit);

// The digit ('0' to '9') that a constant digit code stands for, or '\0' when `code` is none of the ten.
char ConstantDigitOf(char code);

// What a digit step tells the reader of a constant sequence.
enum class ConstantStepEnd { kContinue, kPositive, kNegative };

// The parts of a digit step: letter (1st character), point mark (2nd) and digit code (3rd); a step of
// exactly two characters has its code second and no mark. Missing parts are empty.
struct ConstantStepParts {
  std::string_view letter;
  std::string_view mark;
  std::string_view code;
};
ConstantStepParts SplitConstantStep(std::string_view step);

// The digits of the constant being read, least significant first. A step without a digit code leaves
// its slot as an earlier constant left it, so one table is kept for the whole run.
class ConstantDigitTable {
 public:
  static constexpr int kSlots = 11;

  // Reads digit step `index` (1 to kSlots; the caller raises its own out-of-range failure before a
  // twelfth step) into its slot and point flag; tells whether the step ends the sequence and its sign.
  ConstantStepEnd ReadStep(int index, std::string_view step);

  // The value text of a sequence of `count` digit steps: slots `count` down to 1, each followed by "."
  // when its point flag is set; a slot never written contributes nothing. Not normalised.
  std::string Digits(int count) const;

 private:
  std::array<char, kSlots> digit_{};  // '\0': never written
  std::array<bool, kSlots> point_{};
};
