// Transfer, print and clear instructions: "/", print, clear, register to A, store M, exchange.
#include <optional>
#include <string>
#include <utility>

#include "decimal/decimal.h"
#include "emulator/emulator.h"
#include "emulator/key_codes.h"

namespace {

// Registers B/ to F/ follow their whole register in RegisterSet.
int SplitRegisterIndex(char letter, bool split) {
  // Any letter other than B to E gives F; callers check IsSplitRegisterLetter before calling. For
  // example, 'C' with split gives kRegC + 1, the slot for C/.
  int whole = kRegB;
  switch (letter) {
    case 'B':
      whole = kRegB;
      break;
    case 'C':
      whole = kRegC;
      break;
    case 'D':
      whole = kRegD;
      break;
    case 'E':
      whole = kRegE;
      break;
    default:
      whole = kRegF;
      break;
  }
  return split ? whole + 1 : whole;
}

bool IsSplitRegisterLetter(char letter) { return letter >= 'B' && letter <= 'F'; }

}  // namespace

std::string* Emulator::TransferRegister(char letter, bool split) {
  const std::string name = split ? std::string{letter, '/'} : std::string(1, letter);
  // A register named "C" or "C/" that is not free for data yields null; callers then leave values
  // untouched and print the instruction without a value.
  if (RegisterFreeForData(name) != kTrue) return nullptr;
  return &machine_.RegisterSet[static_cast<std::size_t>(SplitRegisterIndex(letter, split))];
}

void Emulator::SelectSplit() {
  const std::string& pending = machine_.PendingInstruction;
  // For example, a pending "C/" followed by the key selects the half register C/, while "C"
  // selects the whole register.
  machine_.SplitSelected = (pending.size() >= 2 && pending[1] == '/') ? kTrue : kFalse;
}

bool Emulator::ComposeTransfer(bool supply_m) {
  std::string& pending = machine_.PendingInstruction;
  // With supply_m, a key pressed with nothing pending acts on M, so the print key alone reads as
  // "M" and the diamond.
  if (supply_m && pending.empty()) pending = "M";
  pending += machine_.KeyCode;
  // While a program is being recorded, the composed step is stored and the caller must return
  // without executing it.
  if (machine_.RecordProgramOn == kFalse) return true;
  RecordStep();
  return false;
}

void Emulator::FinishTimedInstruction(int16_t operation) {
  std::string none;
  // Timed with no operand value, from the operation code and the decimal wheel alone.
  AddInstructionTime(operation, none, machine_.DecimalWheel);
  FinishInstruction();
}

void Emulator::PrintOperandLine(const std::string& value) {
  SetTapeLine(OperandLine(value));
  PrintTapeLine(machine_.TapeLine, 0, 0);
}

void Emulator::SlashKey() { machine_.PendingInstruction += '/'; }

void Emulator::PrintKey() {
  Machine& m = machine_;
  if (!ComposeTransfer(true)) return;
  SelectSplit();
  const char first = m.PendingInstruction[0];
  std::optional<std::string> copy;
  if (first == 'M' || first == 'R' || first == 'A') {
    copy = m.RegisterSet[first == 'M' ? kRegM : first == 'R' ? kRegR : kRegA];
  } else if (IsSplitRegisterLetter(first)) {
    if (const std::string* reg = TransferRegister(first, m.SplitSelected == kTrue)) copy = *reg;
  }

  // In program printing mode the key lists the program instead of printing a value.
  if (m.PrintProgramOn == kTrue) {
    ProgramLister();
    FinishInstruction();
    return;
  }
  if (first == '/') {
    // The line feed: the tape prints a line ending in blank, "/" and the diamond as a blank line.
    SetTapeLine(m.PendingInstruction);
    PrintTapeLine(m.TapeLine, 0, 0);
    // The line feed is timed as operation 9, whereas value printing uses 8.
    FinishTimedInstruction(9);
    return;
  }

  // Without a value taken (a register that holds program steps, or a letter print does not know)
  // the line shows the instruction alone.
  std::string shown;
  // M and R print in display form, cut to 22 characters; A and B to F print through PrintMask.
  if (copy && (first == 'M' || first == 'R')) {
    DecimalDisplayForm(*copy);
    shown = copy->substr(0, 22);
  } else if (copy) {
    shown = FormatToMask(*copy, m.PrintMask);
  }
  PrintOperandLine(shown);
  // The time depends on the value printed, and is empty when none was taken.
  std::string printed = copy.value_or(std::string());
  AddInstructionTime(8, printed, m.DecimalWheel);
  FinishInstruction();
}

void Emulator::ClearRegisterKey() {
  Machine& m = machine_;
  if (!ComposeTransfer(true)) return;
  if (m.PrintProgramOn == kTrue) {
    // In program printing mode this key restarts the listing from step 1.
    m.ListingPointer = 1;
    ProgramLister();
    FinishInstruction();
    return;
  }

  SelectSplit();
  const bool split = m.SplitSelected == kTrue;
  const char first = m.PendingInstruction[0];
  std::optional<std::string> old;
  if (first == 'M') {
    old = m.M();
  } else if (first == 'R') {
    old = m.R();
    // R is cleared only when ProgramLength exceeds 96, though its old value still prints. Its
    // extension then takes the old R for "R/" and "0" otherwise.
    if (m.ProgramLength > 96) {
      m.R() = "0";
      m.RegisterRExtension = split ? *old : "0";
    }
  } else if (first == 'A') {
    old = m.A();
    m.A() = "0";
  } else if (IsSplitRegisterLetter(first)) {
    if (std::string* reg = TransferRegister(first, split)) {
      old = *reg;
      *reg = "0";
    }
  } else {
    // Any other first character, "/" for instance, is arithmetic error 1 and leaves every register
    // as it was.
    ArithmeticError(1);
  }

  // Without an old value (a register that holds program steps, or an unknown letter) the line
  // shows the instruction alone.
  if (m.Running != kTrue) PrintOperandLine(old ? FormatToMask(*old, m.PrintMask) : std::string());
  FinishTimedInstruction(10);
}

void Emulator::RegisterToAKey() {
  Machine& m = machine_;
  if (!ComposeTransfer(false)) return;

  // A lone down arrow, with no letter since no M is supplied, copies M into A and prints A
  // followed by two blanks and the arrow.
  if (m.PendingInstruction == std::string(1, kArrowDown)) {
    m.A() = m.M();
    if (m.Running != kTrue) SetTapeLine(m.A() + "  " + kArrowDown);
  } else {
    SelectSplit();
    const char first = m.PendingInstruction[0];
    if (first == 'R') {
      m.A() = m.R();
    } else if (first == 'A') {
    } else if (IsSplitRegisterLetter(first)) {
      if (const std::string* reg = TransferRegister(first, m.SplitSelected == kTrue)) m.A() = *reg;
    } else {
      ArithmeticError(1);
    }
    if (m.Running != kTrue) SetTapeLine(m.PendingInstruction);
  }

  if (m.Running != kTrue) PrintTapeLine(m.TapeLine, 0, 0);
  FinishTimedInstruction(7);
}

void Emulator::StoreKey() {
  Machine& m = machine_;
  bool silent = false;
  if (!ComposeTransfer(false)) return;

  // A lone up arrow changes no register here and prints nothing.
  if (m.PendingInstruction == std::string(1, kArrowUp)) {
    silent = true;
  } else {
    SelectSplit();
    const bool split = m.SplitSelected == kTrue;
    const char first = m.PendingInstruction[0];
    if (first == '/') {
      // A slash before the up arrow cuts A to its integer part in place, and M is printed.
      DecimalIntPart(m.A());
    } else if (first == 'A') {
      silent = true;
      // "A/" with the up arrow plants a jump reference while running; "A" with the up arrow runs
      // the constant encoder when not running with PrintProgramSwitch "ON". Neither prints.
      if (split && m.Running != kFalse) {
        PlantJumpReference();
      } else if (!split && m.Running == kFalse && m.PrintProgramSwitch == "ON") {
        ConstantEncoder();
      }
    } else if (first == 'R') {
      silent = true;
    } else if (IsSplitRegisterLetter(first)) {
      // A long number fits a whole register only while its half is empty, and a half only beside
      // a short whole register.
      const std::string& other = m.RegisterSet[static_cast<std::size_t>(SplitRegisterIndex(first, !split))];
      // For example, M of 14 characters may go into C only while C/ is zero, and nothing goes into
      // C/ while C or M has 14 or more characters.
      const bool too_long =
          split ? (other.size() >= 14 || m.M().size() >= 14) : (m.M().size() >= 14 && !DecimalIsZero(other));
      if (too_long) {
        ArithmeticError(1);
      } else if (std::string* reg = TransferRegister(first, split)) {
        *reg = m.M();
      }
    } else {
      ArithmeticError(1);
    }
  }

  // A store that raised an error prints nothing, nor does one made while running.
  if (m.Running != kTrue && m.ErrorState == 0 && !silent) {
    PrintOperandLine(FormatToMask(m.M(), m.PrintMask));
  }
  FinishTimedInstruction(7);
}

void Emulator::ExchangeKey() {
  Machine& m = machine_;
  if (!ComposeTransfer(true)) return;

  SelectSplit();
  const bool split = m.SplitSelected == kTrue;
  // A is normalised and put in display form before its magnitude and length are checked.
  DecimalNormalize(m.A());
  DecimalDisplayForm(m.A());

  std::string magnitude = m.A();
  DecimalAbs(magnitude);
  std::string limit = m.OverflowLimit;
  std::string ten = "10";
  std::string tenth;
  DecimalDivide(limit, ten, tenth);

  // The limit is OverflowLimit divided by 10. With a limit of 1000, an A of 150 exceeds the tenth,
  // 100, and gives error 2 with nothing exchanged.
  if (DecimalGreater(magnitude, tenth)) {
    ArithmeticError(2);
  } else if (m.A().size() >= 14 && split) {
    ArithmeticError(1);
  } else {
    const char first = m.PendingInstruction[0];
    if (first == 'M') {
      std::swap(m.A(), m.M());
    } else if (first == '/') {
      m.M() = m.A();
      DecimalFracPart(m.M());
    } else if (first == 'R') {
      // "R" copies R into A without a swap, and "A" makes A its absolute value.
      m.A() = m.R();
    } else if (first == 'A') {
      DecimalAbs(m.A());
    } else if (IsSplitRegisterLetter(first)) {
      if (std::string* reg = TransferRegister(first, split)) std::swap(m.A(), *reg);
    } else {
      ArithmeticError(1);
    }
    if (m.Running != kTrue) {
      SetTapeLine(m.PendingInstruction);
      PrintTapeLine(m.TapeLine, 0, 0);
      if (first == '/') {
        DecimalDisplayForm(m.M());
        SetTapeLine(m.M() + "   ");
        PrintTapeLine(m.TapeLine, 0, 0);
      }
    }
  }

  FinishTimedInstruction(7);
}
