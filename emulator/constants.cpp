// Program constants: reading a constant sequence into M, planting a jump reference, and printing M
// as the steps that code it.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "decimal/decimal.h"
#include "emulator/emulator.h"
#include "emulator/key_codes.h"
#include "emulator/step_notation.h"

namespace {

// The register store after A/↑ and a jump step, and the first step of that register's area.
struct PlantTarget {
  std::string_view store;
  int step;
};
constexpr std::array<PlantTarget, 6> kPlantTargets = {{
    {"D\x18", 97},
    {"D/\x18", 108},
    {"E\x18", 73},
    {"E/\x18", 84},
    {"F\x18", 49},
    {"F/\x18", 60},
}};

// The jump steps a planted reference follows, with the marker each one leaves in M.
constexpr std::array<std::string_view, 4> kPlantJumps = {"DV", "DW", "DY", "DZ"};
constexpr char kFirstPlantMarker = '\xC2';  // then \xC3, \xC4, \xC5

constexpr int kEncoderSlots = 16;

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string Emulator::EncodeConstantDigit(const std::string& text) {
  if (text.size() != 1) return {};
  const char code = ConstantDigitCode(text[0]);
  return code == '\0' ? std::string() : std::string(1, code);
}

void Emulator::PlantJumpReference() {
  Machine& m = machine_;
  const int p = m.InstructionPointer;
  const std::string& jump = m.ProgramMemory[p + 1];
  std::size_t which = 0;
  while (which < kPlantJumps.size() && kPlantJumps[which] != jump) ++which;
  if (which == kPlantJumps.size()) {
    ConstantDecoder();
    return;
  }

  const std::string planted = std::string("R") + jump.back();
  const std::string& store = m.ProgramMemory[p + 2];
  int target = 0;
  for (const PlantTarget& row : kPlantTargets) {
    if (row.store == store) target = row.step;
  }
  if (target != 0) {
    m.M() = std::string(1, static_cast<char>(kFirstPlantMarker + static_cast<char>(which)));
    m.ProgramMemory[target] = planted;
  } else {
    ErrorLamp(true);
    m.ErrorState = 5;
    m.Running = kFalse;
  }
  m.InstructionPointer = static_cast<int16_t>(p + 3);
  m.StepCharPosition = 1;
}

void Emulator::ConstantDecoder() {
  Machine& m = machine_;
  int count = 0;
  ConstantStepEnd end = ConstantStepEnd::kContinue;
  while (end == ConstantStepEnd::kContinue) {
    m.InstructionPointer = static_cast<int16_t>(m.InstructionPointer + 1);
    const std::string& step = m.ProgramMemory[m.InstructionPointer];
    ++count;
    if (count > ConstantDigitTable::kSlots) platform::Fail(platform::kSubscriptOutOfRange);
    end = constant_digits_.ReadStep(count, step);
  }
  const std::string digits = constant_digits_.Digits(count);
  m.M() = end == ConstantStepEnd::kNegative ? "-" + digits : digits;
  m.InstructionPointer = static_cast<int16_t>(m.InstructionPointer + 1);
  m.StepCharPosition = 1;
}

void Emulator::ConstantEncoder() {
  Machine& m = machine_;
  std::string x = m.M();
  const bool has_point = x.find('.') != std::string::npos;
  std::string zero = "0";
  const bool negative = DecimalLess(m.M(), zero);
  if (!x.empty() && (x[0] == ' ' || x[0] == '+' || x[0] == '-')) x.erase(0, 1);
  // A value below one has no digit before its point to carry the point mark: code its leading 0.
  if (!x.empty() && x[0] == '.') x.insert(0, 1, '0');

  std::vector<std::string> codes;
  for (std::size_t at = 0; at < x.size(); ++at) {
    if (x[at] == '.') continue;
    if (codes.size() == kEncoderSlots) platform::Fail(platform::kSubscriptOutOfRange);
    std::string code(1, at == 0 ? (negative ? 'E' : 'D') : (negative ? 'F' : 'R'));
    const bool last = at + 1 == x.size();
    if ((!last && x[at + 1] == '.') || (last && !has_point)) code += '/';
    code += EncodeConstantDigit(std::string(1, x[at]));
    codes.push_back(code);
  }

  SetTapeLine(m.M() + "   ");
  PrintTapeLine(m.TapeLine, m.EntryContinued, 0);
  for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
    std::string t = *code;
    const std::size_t slash = t.find('/');
    if (slash != std::string::npos) {
      t = t.substr(0, slash - 1) + ' ' + LowerAscii(t[slash - 1]) + t.back();
    }
    SetTapeLine(t);
    PrintTapeLine(m.TapeLine, 0, 0);
  }
}
