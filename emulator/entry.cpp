// Number entry into M with its red echo, the register letters, loading a register into M, the
// register areas of a long program, and the clear key.
#include <string>

#include "emulator/emulator.h"

namespace {

// A digit key appends only while EntryDigits holds fewer than 22 characters. The decimal point and
// a leading 0 count toward that length. A digit key pressed at the limit beeps and adds nothing.
constexpr std::size_t kEntryDigitLimit = 22;

// The last program step that still leaves each split register free for a number.
int RegisterAreaLimit(std::string_view name) {
  // Returns -1 for any other name, and RegisterFreeForData treats -1 as always free. With
  // ProgramLength 60, for example, F/ (59) and F (48) are taken by the program while E (72) is
  // still free.
  if (name == "D/") return 107;
  if (name == "D") return 96;
  if (name == "E/") return 83;
  if (name == "E") return 72;
  if (name == "F/") return 59;
  if (name == "F") return 48;
  return -1;
}

}  // namespace

// Does nothing while the record-program switch is on, so keys typed then leave M and the entry
// untouched.
void Emulator::EntryKey() {
  Machine& m = machine_;
  if (m.RecordProgramOn != kFalse) return;

  // On "b", a trailing point is removed together with the digit before it, and the point flag is
  // cleared so a new point can be typed. For example, "12." becomes "1".
  if (m.KeyCode == "b") {
    if (!m.EntryDigits.empty() && m.EntryDigits.back() == '.') {
      m.EntryDigits.pop_back();
      m.DecimalPointTyped = kFalse;
    }
    if (!m.EntryDigits.empty()) m.EntryDigits.pop_back();
    if (m.EntryDigits.empty()) m.EntrySign = "+";
  } else {
    DigitEntry();
    // EntryContinued, which is passed on to PrintTapeLine, is false for the first key of a number
    // and true afterwards. A first key is a point that supplied the leading 0, a sign change on an
    // empty entry, or a single digit with a plus sign. Typing N and then 5 leaves "-5" with one
    // digit, so it counts as continued.
    if (m.EntryLeadingZero != kFalse) {
      m.EntryContinued = kFalse;
      m.EntryLeadingZero = kFalse;
    } else if (m.EntryDigits.empty() && m.KeyCode == "N") {
      m.EntryContinued = kFalse;
    } else if (m.EntryDigits.size() == 1 && m.EntrySign == "+" && m.KeyCode != "N") {
      m.EntryContinued = kFalse;
    } else {
      m.EntryContinued = kTrue;
    }
  }

  m.M() = m.EntrySign + m.EntryDigits;
  // A leading plus sign is shown as a blank, so 12 appears in M as " 12".
  if (!m.M().empty() && m.M()[0] == '+') m.M()[0] = ' ';
  SetTapeLine(m.M() + "   ");
  PrintTapeLine(m.TapeLine, m.EntryContinued, 4);
}

void Emulator::DigitEntry() {
  Machine& m = machine_;
  // The first key after a completed instruction starts a fresh number by resetting the digits, the
  // point, the sign and the leading-zero flag.
  if (m.InstructionComplete != kFalse) {
    m.EntryDigits.clear();
    m.DecimalPointTyped = kFalse;
    m.EntrySign = "+";
    m.InstructionComplete = kFalse;
    m.EntryLeadingZero = kFalse;
  }
  if (m.KeyCode == "N") {
    m.EntrySign = m.EntrySign == "+" ? "-" : "+";
  } else if (m.KeyCode == ".") {
    // A point typed on an empty entry gives "0." and marks the leading zero, which EntryKey then
    // treats as the first key.
    if (m.EntryDigits.empty()) {
      m.EntryDigits = "0";
      m.EntryLeadingZero = kTrue;
    }
    if (m.DecimalPointTyped != kTrue) {
      m.EntryDigits += '.';
      m.DecimalPointTyped = kTrue;
    }
  } else if (m.EntryDigits.size() < kEntryDigitLimit) {
    m.EntryDigits += m.KeyCode;
  } else {
    host_.Beep();
  }
}

// Only records the letter. LoadRegisterIntoM acts on it later, and an empty pending instruction
// makes that a no-op.
void Emulator::RegisterKey() { machine_.PendingInstruction = machine_.KeyCode; }

void Emulator::LoadRegisterIntoM() {
  Machine& m = machine_;
  if (m.PendingInstruction.empty()) return;
  const bool split = m.SplitSelected != kFalse;
  switch (m.PendingInstruction[0]) {
    case 'R':
      m.M() = m.RegisterSet[kRegR];
      break;
    case 'A':
      m.M() = m.RegisterSet[kRegA];
      break;
    case 'B':
      m.M() = m.RegisterSet[split ? kRegBSlash : kRegB];
      break;
    case 'C':
      m.M() = m.RegisterSet[split ? kRegCSlash : kRegC];
      break;
    case 'D':
      // D, E and F, or their split halves, are loaded only while RegisterFreeForData allows it.
      // Otherwise M keeps its value and no error is set here.
      if (RegisterFreeForData(split ? "D/" : "D") == kTrue) m.M() = m.RegisterSet[split ? kRegDSlash : kRegD];
      break;
    case 'E':
      if (RegisterFreeForData(split ? "E/" : "E") == kTrue) m.M() = m.RegisterSet[split ? kRegESlash : kRegE];
      break;
    case 'F':
      if (RegisterFreeForData(split ? "F/" : "F") == kTrue) m.M() = m.RegisterSet[split ? kRegFSlash : kRegF];
      break;
    default:
      break;
  }
}

int16_t Emulator::RegisterFreeForData(std::string_view name) const {
  const int limit = RegisterAreaLimit(name);
  if (limit < 0) return kTrue;
  // With ProgramLength 97, D (limit 96) is taken but D/ (limit 107) stays free, unless the program
  // is marked as stored in the registers.
  if (machine_.ProgramInRegisters != kTrue && machine_.ProgramLength > limit) return kFalse;
  return kTrue;
}

void Emulator::ClearKey() {
  Machine& m = machine_;
  // In record mode the key erases the current step and moves the pointer back one. At step 0 it
  // does nothing.
  if (m.RecordProgramOn != kFalse) {
    if (m.InstructionPointer == 0) return;
    m.ProgramMemory[m.InstructionPointer].clear();
    SetTapeLine(ZeroPad(m.InstructionPointer, 3) + "    ");
    PrintTapeLine(m.TapeLine, 0, 0);
    m.InstructionPointer = static_cast<int16_t>(m.InstructionPointer - 1);
    return;
  }

  if (m.NoDebug != kTrue && m.ErrorState != 0) WriteErrorLine();
  m.ErrorState = 0;
  m.EntryDigits.clear();
  m.M() = "0";
  m.PendingInstruction.clear();
  // Marking the instruction complete makes the next digit start a new number in DigitEntry.
  m.InstructionComplete = kTrue;
  ErrorLamp(false);
  // While a program runs, the blank tape line is not printed.
  if (m.Running == kTrue) return;
  SetTapeLine("");
  PrintTapeLine(m.TapeLine, 0, 4);
}
