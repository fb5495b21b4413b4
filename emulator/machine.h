// The whole state of the emulated Programma 101 and of the program around it.
//
// Member names are the machine's own names. Kinds: integer = int16_t, long = int32_t, flag = int16_t
// holding -1 (true) or 0 (false), text = std::string of code-page-437 bytes. The member initialisers are
// the values the program starts with (zero, false, empty); StartUp turns them into the after-start-up
// values, so a start-up that fails half-way leaves the rest at these values.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/checked_table.h"

// Positions of the registers in RegisterSet, in the machine's order.
enum RegisterIndex : int {
  kRegM,
  kRegA,
  kRegR,
  kRegB,
  kRegBSlash,
  kRegC,
  kRegCSlash,
  kRegD,
  kRegDSlash,
  kRegE,
  kRegESlash,
  kRegF,
  kRegFSlash,
  kRegisterCount
};

// In and out values of one mouse-service call (classic interrupt-33h numbering: ax 0 reset, 1 show,
// 2 hide, 3 status; after status bx = buttons, cx/dx = pointer position in 8 units per cell).
struct MouseRegisterSet {
  int16_t ax = 0;
  int16_t bx = 0;
  int16_t cx = 0;
  int16_t dx = 0;
  int16_t bp = 0;
  int16_t si = 0;
  int16_t di = 0;
  int16_t flags = 0;
  int16_t ds = 0;
  int16_t es = 0;
};

inline constexpr int16_t kTrue = -1;
inline constexpr int16_t kFalse = 0;

struct Machine {
  // Registers: M, A, R, B, B/, C, C/, D, D/, E, E/, F, F/.
  std::array<std::string, kRegisterCount> RegisterSet{};
  std::string RegisterRExtension;  // hidden second part of R

  std::string& M() { return RegisterSet[kRegM]; }
  std::string& A() { return RegisterSet[kRegA]; }
  std::string& R() { return RegisterSet[kRegR]; }

  // Program.
  platform::CheckedTable<std::string, 1, 120> ProgramMemory;
  int16_t InstructionPointer = 0;  // 0 before the first step, 121 past the last, 999 not found
  int16_t ProgramLength = 0;
  int16_t StepCharPosition = 0;
  std::string FetchedStep;
  int16_t ListingPointer = 0;
  int16_t ProgramInRegisters = kFalse;

  // Run control.
  int16_t Running = kFalse;
  int16_t ErrorState = 0;  // 0 none, 1 register/length, 2 overflow, 3 division by zero, 4, 5, 6
  int16_t ResetPending = kFalse;
  std::string KeyCode;  // 0 or 1 character
  std::string PendingInstruction;
  int16_t InstructionComplete = kFalse;
  int16_t SplitSelected = kFalse;

  // Switches: the texts are what "p101.inf" stores; the flags are derived at every key.
  std::string RecordProgramSwitch;  // "ON" / "OFF"
  std::string PrintProgramSwitch;   // "ON" / "OFF"
  std::string KeyboardLock;         // "LOCK" / "UNLOCK"
  int16_t RecordProgramOn = kFalse;
  int16_t PrintProgramOn = kFalse;
  int16_t KeyboardUnlocked = kFalse;

  // Decimal wheel and limits.
  int16_t DecimalWheel = 0;
  std::string PrintMask;  // 25 characters
  std::string OverflowLimit;
  std::string MaximumMagnitude;

  // Number entry.
  std::string EntryDigits;
  std::string EntrySign;
  int16_t DecimalPointTyped = kFalse;
  int16_t EntryLeadingZero = kFalse;
  int16_t EntryContinued = kFalse;

  // Time and tape.
  double SimulatedTime = 0.0;  // milliseconds
  std::string TapeLine;        // 28 characters once start-up has set it
  int16_t TapeColumn = 0;
  int16_t LockShown = kFalse;

  // Mouse and click maps.
  MouseRegisterSet MouseRegisters;
  int16_t MouseRow = 0;
  int16_t MouseColumn = 0;
  platform::CheckedTable<std::string, 1, 25> ClickMap;
  platform::CheckedTable<std::string, 1, 25> KeypadClickMap;
  platform::CheckedTable<std::string, 0, 10> MenuItems;

  // Options, sound, cards.
  int16_t NoDebug = kFalse;
  int16_t SoundEnabled = kFalse;
  int16_t ExternalPrinter = kFalse;
  std::string PrinterPort;
  int16_t ItalianKeyboard = kFalse;
  int32_t SoundHandle = 0;
  int16_t CardNumber = 0;
  std::string KeypadDigits;
  std::string CardNumberText;
  std::string DialogTitle;
};
