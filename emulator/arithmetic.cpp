// The five arithmetic instructions, the overflow limit and the simulated execution time.
#include <cstdlib>
#include <limits>
#include <string>

#include "decimal/decimal.h"
#include "emulator/emulator.h"
#include "emulator/key_codes.h"

namespace {

// The addition's overflow test compares values rounded to a 64-bit significand.
static_assert(std::numeric_limits<long double>::digits == 64, "x86 extended precision expected");

// Exponents of ten whose powers stay within the decimal library's 16-bit text lengths.
constexpr int kLargestPowerOfTen = 16383;

// Only leading blanks go, and trailing ones stay, so "  -3.5 " gives "-3.5 ". Empty or all-blank
// text gives an empty string.
std::string WithoutLeadingBlanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

// The nearest value with a 64-bit significand to the magnitude of a decimal text.
long double ExtendedMagnitude(const std::string& text) {
  std::string magnitude = WithoutLeadingBlanks(text);
  // The sign is looked for only after the blanks are gone, so " -12.5" becomes "12.5". A text with
  // no number at all converts to 0.
  if (!magnitude.empty() && magnitude[0] == '-') magnitude.erase(0, 1);
  return std::strtold(magnitude.c_str(), nullptr);
}

// A whole number as the power operand: a leading blank when not negative.
std::string WholeNumberText(int n) { return (n >= 0 ? " " : "") + std::to_string(n); }

}  // namespace

double InstructionTime(int operation, std::string_view value, int wheel) {
  const double b = 2.2;
  // wheel * 23 is an int product, divided by the double 15.0 only afterwards.
  const double c = (wheel * 23 / 15.0 + 24) * 2.2;
  float n = static_cast<float>(value.size());
  if (value.find('-') != std::string_view::npos) n -= 1;
  if (value.find('.') != std::string_view::npos) n -= 1;
  float s = 0;
  for (char ch : value) {
    if (ch >= '0' && ch <= '9') s += static_cast<float>(ch - '0');
  }
  switch (operation) {
    case 1:
    case 2:
      return c + 8.8 + b;
    case 3:
    case 4:
      return c + (static_cast<double>(s) + n) * 8.8 + b;
    case 5:
      // Half of n is taken in float arithmetic. For "1.41", n = 3 and s = 6, so the term is (6 +
      // 1.5) * 17.6 = 132.
      return c + (static_cast<double>(s) + n / 2) * 17.6 + b;
    case 6:
    case 7:
    case 10:
    case 12:
    case 13:
      return c + b;
    case 8:
      // Unlike the others, this case uses neither c nor b: 500 plus 31 per counted character.
      return 500 + 31 * static_cast<double>(n);
    case 9:
      return 500;
    case 11:
      return 2.2 + b;
    default:
      return 0;
  }
}

// was_empty is read before the key is appended. A key pressed alone therefore leaves M as it is,
// and only a composed instruction (register text and then the key) loads a register into M.
bool Emulator::ArithmeticFrame() {
  Machine& m = machine_;
  const bool was_empty = m.PendingInstruction.empty();
  m.PendingInstruction += m.KeyCode;
  if (m.RecordProgramOn != kFalse) {
    RecordStep();
    return false;
  }
  if (!was_empty) {
    // A second character of '/' selects the register's split half, so "D/" plus the key sets
    // SplitSelected, and "D" plus the key clears it.
    m.SplitSelected = (m.PendingInstruction.size() >= 2 && m.PendingInstruction[1] == '/') ? kTrue : kFalse;
    LoadRegisterIntoM();
  }
  return true;
}

void Emulator::FinishInstruction() {
  machine_.PendingInstruction.clear();
  machine_.InstructionComplete = kTrue;
}

// The handlers here use error 2 for overflow and error 3 for a zero divisor.
void Emulator::ArithmeticError(int16_t error) {
  ErrorLamp(true);
  machine_.ErrorState = error;
}

std::string Emulator::OperandLine(const std::string& value) const {
  // Blanks pad the instruction to three columns after the value. A two-character instruction gets
  // one blank, and one of three or more characters gets none.
  const int blanks = 3 - static_cast<int>(machine_.PendingInstruction.size());
  return value + std::string(blanks > 0 ? static_cast<std::size_t>(blanks) : 0, ' ') +
         machine_.PendingInstruction;
}

void Emulator::PrintOperandLineOfM() {
  std::string shown = machine_.M();
  DecimalDisplayForm(shown);
  SetTapeLine(OperandLine(shown.substr(0, 22)));
  PrintTapeLine(machine_.TapeLine, 0, 0);
}

void Emulator::PrintResultLine(std::string& result) {
  SetTapeLine(FormatToMask(result, machine_.PrintMask) + " A" + kDiamond);
  PrintTapeLine(machine_.TapeLine, 0, 0);
}

// On overflow, R still receives the raw sum, while A, the tape and the time are left alone.
void Emulator::AdditionHandler() {
  Machine& m = machine_;
  if (!ArithmeticFrame()) return;
  std::string sum;
  DecimalAdd(m.A(), m.M(), sum);
  m.R() = sum;
  // Both magnitudes are rounded to a 64-bit significand first. A sum that exceeds the limit only
  // beyond about 19 significant digits therefore compares as not greater and passes.
  if (ExtendedMagnitude(sum) > ExtendedMagnitude(m.OverflowLimit)) {
    ArithmeticError(2);
  } else {
    if (m.Running != kTrue) PrintOperandLineOfM();
    // A holds the sum cut to the print mask, while R above keeps it unformatted.
    m.A() = WithoutLeadingBlanks(FormatToMask(sum, m.PrintMask));
    AddInstructionTime(1, sum, m.DecimalWheel);
  }
  FinishInstruction();
}

// Follows the same steps as addition, but with no overflow test.
void Emulator::SubtractionHandler() {
  Machine& m = machine_;
  if (!ArithmeticFrame()) return;
  std::string difference;
  DecimalSubtract(m.A(), m.M(), difference);
  m.R() = difference;
  if (m.Running != kTrue) PrintOperandLineOfM();
  m.A() = WithoutLeadingBlanks(FormatToMask(difference, m.PrintMask));
  AddInstructionTime(2, difference, m.DecimalWheel);
  FinishInstruction();
}

void Emulator::MultiplicationHandler() {
  Machine& m = machine_;
  if (!ArithmeticFrame()) return;
  // The multiplicand is kept because A is overwritten before the time is added: the time depends
  // on A's old digits, not on the product.
  std::string a_before = m.A();
  std::string product;
  DecimalMultiply(m.A(), m.M(), product);
  // Here R, A, the tape and the time change only when the product is not greater than
  // OverflowLimit.
  if (DecimalGreater(product, m.OverflowLimit)) {
    ArithmeticError(2);
  } else {
    m.R() = product;
    if (m.Running != kTrue) PrintOperandLineOfM();
    m.A() = WithoutLeadingBlanks(FormatToMask(product, m.PrintMask));
    AddInstructionTime(3, a_before, m.DecimalWheel);
    if (m.Running != kTrue) PrintResultLine(product);
  }
  FinishInstruction();
}

void Emulator::DivisionHandler() {
  Machine& m = machine_;
  if (!ArithmeticFrame()) return;
  // A zero divisor leaves A, M and R untouched and still ends the instruction.
  if (DecimalIsZero(m.M())) {
    ArithmeticError(3);
    FinishInstruction();
    return;
  }
  std::string dividend = WithoutLeadingBlanks(m.A());
  std::string divisor = WithoutLeadingBlanks(m.M());
  std::string quotient;
  DecimalDivide(dividend, divisor, quotient);
  if (m.Running != kTrue) PrintOperandLineOfM();
  m.A() = WithoutLeadingBlanks(FormatToMask(quotient, m.PrintMask));
  std::string cut_off;
  // R becomes the part of the quotient that the print mask cut off, times the divisor. For 10 / 3
  // with a mask that leaves A = 3.33, the cut-off part is 0.00333… and R is about 0.01.
  DecimalSubtract(quotient, m.A(), cut_off);
  DecimalMultiply(cut_off, m.M(), m.R());
  // A product that starts with its point gets " 0" in front, for example ".01" becomes " 0.01".
  if (!m.R().empty() && m.R()[0] == '.') m.R() = " 0" + m.R();
  DecimalRound(m.R(), 22);
  AddInstructionTime(4, divisor, m.DecimalWheel);
  if (m.Running != kTrue) PrintResultLine(quotient);
  FinishInstruction();
}

void Emulator::SquareRootHandler() {
  Machine& m = machine_;
  if (!ArithmeticFrame()) return;
  if (m.Running != kTrue) {
    SetTapeLine(m.PendingInstruction);
    PrintTapeLine(m.TapeLine, 0, 0);
  }
  std::string radicand = m.M();
  // The root is taken of |M|, so a negative M gives the root of its magnitude without an error.
  DecimalAbs(radicand);
  std::string operand = WithoutLeadingBlanks(radicand);
  std::string two = "2";
  std::string root;
  DecimalRoot(operand, two, root);
  m.R() = radicand;
  if (m.Running != kTrue) PrintResultLine(root);
  m.A() = WithoutLeadingBlanks(FormatToMask(root, m.PrintMask));
  two = "2";
  // M becomes twice the masked root.
  DecimalMultiply(m.A(), two, m.M());
  AddInstructionTime(5, root, m.DecimalWheel);

  std::string factor = m.A();
  std::string square_of_root;
  DecimalMultiply(factor, m.A(), square_of_root);
  std::string remainder;
  DecimalSubtract(m.R(), square_of_root, remainder);
  std::string ten = "10";
  std::string scale_exponent = WholeNumberText(m.DecimalWheel + 1);
  std::string scale;
  DecimalPower(ten, scale_exponent, scale);
  // R = (|M| − A²) · 10^(wheel + 1). For M = 2 at wheel 2 with A = 1.41, this gives (2 − 1.9881) ·
  // 1000 = 11.9.
  DecimalMultiply(remainder, scale, m.R());
  FinishInstruction();
}

void Emulator::ComputeOverflowLimit() {
  Machine& m = machine_;
  // Wheel 2 gives a limit of 10^20. The result is capped at MaximumMagnitude, and an exponent
  // beyond ±16383 fails with an overflow before any power is taken.
  const int exponent = 22 - m.DecimalWheel;
  if (exponent > kLargestPowerOfTen || exponent < -kLargestPowerOfTen) platform::Fail(platform::kOverflow);
  std::string ten = "10";
  std::string power = WholeNumberText(exponent);
  DecimalPower(ten, power, m.OverflowLimit);
  if (DecimalGreater(m.OverflowLimit, m.MaximumMagnitude)) m.OverflowLimit = m.MaximumMagnitude;
}

void Emulator::AddInstructionTime(int16_t operation, std::string& value, int16_t wheel) {
  // The caller's string is trimmed in place at both ends, and an all-blank string becomes empty.
  const std::size_t first = value.find_first_not_of(' ');
  if (first == std::string::npos) {
    value.clear();
  } else {
    value = value.substr(first, value.find_last_not_of(' ') - first + 1);
  }
  machine_.SimulatedTime += InstructionTime(operation, value, wheel);
}

void Emulator::TimerResetKey() {
  machine_.SimulatedTime = 0;
  // Row 8, columns 61 to 77, takes attribute 7 for 0.4 s while the zeroed timer is shown, then
  // attribute 113.
  PaintAttributes(8, 8, 61, 77, 7);
  BusyWait(0.4f);
  ShowTimer();
  PaintAttributes(8, 8, 61, 77, 113);
}
